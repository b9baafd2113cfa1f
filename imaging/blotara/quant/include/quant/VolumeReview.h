// quant/VolumeReview.h -- what the Volume Review pane shows of one object: whether it can be
// reviewed, the result it shows and the texts of its fifteen fields.
#pragma once

#include <string>
#include <vector>

class MDrawObject;
class VBlob;

namespace volumereview {

/// The pane's value fields (their control ids).
enum Field : int {
    ObjectName = 1024,
    Volume = 1025,
    Background = 1026,
    Average = 1027,
    StdDev = 1028,
    Sum = 1029,
    Median = 1030,
    Area = 1031,
    Perimeter = 1036,
    Centroid = 1037,
    WidthHeight = 1038,
    MaxValue = 1039,
    MinValue = 1040,
    SumAboveBg = 1042,
    PixelsAboveBg = 1043,
};

/// The fields in the order a refresh clears them.
const std::vector<Field>& clearOrder();

/// A visible rectangle, point set, polygon, ellipse, freehand curve, grid, group or region.
bool isReviewable(const MDrawObject* object);

/// The result the pane shows for a reviewable object, after giving it the user's default
/// background when it has none of its own: its blob, or for a grid or group the entry the user
/// last clicked. Null without a result, without a clicked entry, or for a result without a name.
VBlob* reviewResult(MDrawObject& object);

struct FieldText {
    Field field;
    std::string text;
};
/// The texts of every field from `blob`, in the order the pane writes them.
std::vector<FieldText> fieldTexts(const VBlob& blob);

} // namespace volumereview
