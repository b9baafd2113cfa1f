// quant/ObjectAttributeRules.h -- what the Object Attributes pane decides without a window: whether
// a name typed for one object may be set (the channel rules of merged and separated names, names
// taken), a rotation that must keep the object inside the image, and the rows of its point list.
#pragma once

#include <ui/Types.h>

#include <string>
#include <string_view>
#include <vector>

class MDrawObject;
class MDrawObjectMgr;

namespace objectattr {

inline constexpr const char* kMergedRenameRefused = "Merged draw objects can only be renamed in overlay mode";
inline constexpr const char* kMergedName =
    "For merged dual channel names, the name must begin with a '(' and end with a ')'";
inline constexpr const char* kSeparatedName =
    "For separated dual channel names, the name can not begin with a '(' or end with a ')'";
inline constexpr const char* kNameTaken = "Name exists in the list! Please give another name.";
inline constexpr const char* kOutOfBoundary = "Object out of the boundary! No rotation performed.";
inline constexpr const char* kPointsCaption = "Points   X       Y";
inline constexpr const char* kElementsCaption = "Elements";

enum class NameOutcome {
    Refused, // show `message`, put `fieldText` in the name field, change nothing
    Keep, // nothing entered: the field shows the label's text again, the name stays
    Rename, // `name` becomes the object's name (it may equal the current one)
};

struct NameDecision {
    NameOutcome outcome = NameOutcome::Keep;
    const char* message = nullptr;
    bool beep = false;
    std::string fieldText;
    std::string name;
};

/// The name field's text `field` for the object now named `current` (its name label's text for
/// labelled objects, `labelText`), on `manager`: the program's manager applies its channel rules
/// and refuses a name another object holds; any other manager takes any name.
NameDecision decideName(const MDrawObjectMgr& manager, std::string_view field, const std::string& current,
                        const std::string& labelText);

/// Turns `object` by `degrees` (counter-clockwise on screen) about the centre of its bounding
/// rectangle. When it would leave `image` it is turned back and false is returned. The object's
/// visible flag is as before either way.
bool rotateWithin(MDrawObject& object, int degrees, const CRect& image);

/// The list under the points caption: a group's member names (`kElementsCaption`); a grid's four
/// corners (left top, right top, left bottom, right bottom); any other object's defining points in
/// image coordinates; rows "%4d %5d %5d" numbered from 1.
std::vector<std::string> pointRows(MDrawObject& object);
/// The caption of that list.
const char* pointCaption(const MDrawObject& object);

} // namespace objectattr
