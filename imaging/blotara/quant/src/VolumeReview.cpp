// VolumeReview.cpp -- the Volume Review pane's choice of result and its field texts.
#include "quant/VolumeReview.h"

#include "quant/VBlobList.h"
#include "quant/VolumeReport.h"

#include <drawobj/MDrawObject.h>
#include <os/Numbers.h>

namespace volumereview {

const std::vector<Field>& clearOrder()
{
    // Holds the same fifteen fields as fieldTexts, but with Volume ahead of ObjectName, so the two
    // sequences must not be matched by index.
    static const std::vector<Field> order{Volume,   ObjectName, Area,     Perimeter,   Average,
                                          Sum,      StdDev,     Centroid, WidthHeight, MaxValue,
                                          MinValue, Background, Median,   SumAboveBg,  PixelsAboveBg};
    return order;
}

bool isReviewable(const MDrawObject* object)
{
    if (!object || !object->isVisible())
        return false;
    // A group passes on its type alone, without a look at its members, whereas isReportable counts
    // them.
    switch (object->getType()) {
    case 1002: // rectangle
    case 1003: // point set
    case 1005: // polygon
    case 1006: // ellipse
    case 1007: // freehand curve
    case 1008: // grid
    case 1010: // group
    case 1012: // region
        return true;
    default:
        return false;
    }
}

VBlob* reviewResult(MDrawObject& object)
{
    // The default background has to be set before getData, so that the result fetched is measured
    // with it.
    applyDefaultBackground(object);
    Notifier* data = object.getData();
    VBlob* blob = nullptr;
    // A list stands for many blobs, so the one last hit by the mouse is shown, and none before a
    // hit.
    if (auto* list = dynamic_cast<QntBlobList*>(data))
        blob = list->hitBlob;
    else
        blob = dynamic_cast<VBlob*>(data);
    // A blob without a name counts as no result.
    return blob && !blob->name.empty() ? blob : nullptr;
}

std::vector<FieldText> fieldTexts(const VBlob& b)
{
    // Left-justified numbers are padded on the right: volume 12.5 becomes "12.50" and eleven
    // blanks. Width and height are plain differences because right and bottom are exclusive, so
    // edges 10 and 40 show 30.
    return {
        {ObjectName, b.name},
        {Volume, os::format("%-16.2lf", b.volume)},
        {Area, os::format("%d", b.area)},
        {Perimeter, os::format("%d", b.perimeter)},
        {Average, os::format("%-10.3lf", b.average)},
        {Sum, os::format("%-16.2lf", b.sum)},
        {StdDev, os::format("%-10.3lf", b.stdDev)},
        {Centroid, os::format("(%8.2lf, %-8.2lf)", b.centroidX, b.centroidY)},
        {WidthHeight, os::format("(%5d, %-5d)", b.right - b.left, b.bottom - b.top)},
        {MaxValue, os::format("%-8.2lf (%5d, %-5d)", b.maxValue, b.maxPosition.x, b.maxPosition.y)},
        {MinValue, os::format("%-8.2lf (%5d, %-5d)", b.minValue, b.minPosition.x, b.minPosition.y)},
        {Background, os::format("%-10.3lf (%s)", b.background, b.backgroundType.c_str())},
        {Median, os::format("%-10.3lf ", b.median)},
        {SumAboveBg, os::format("%-10.3lf ", b.sumAboveBackground)},
        {PixelsAboveBg, os::format("%-10d ", static_cast<int>(b.pixelsAboveBackground))},
    };
}

} // namespace volumereview
