// shell/SelectionGraphs.h -- the selected draw objects of one channel image as graph series: a line
// profile per selected line or polyline, a region histogram per selected area object, and the
// selection tests that enable Create Graph and Create Histogram.
#pragma once

#include <drawobj/MDrawObjectMgr.h>
#include <ui/Types.h>

#include <span>

class CBlotaraGraphDoc;
class CBlotaraHistogramDoc;
class DiscardImage;
class Img;
class MDrawObject;
class QntCoordinator;

namespace blotara {

/// Numbers of the graph and histogram document titles, program-wide: each routine call advances
/// its own by one (also a call that fails), so the first graph of a run is "Line Graph 1".
extern int g_nLineGraphCount;
extern int g_nHistogramCount;

/// Draw object type codes the graphs look at.
enum : int {
    kObjectLine = 1001,
    kObjectRectangle = 1002,
    kObjectPolyline = 1004,
    kObjectPolygon = 1005,
    kObjectEllipse = 1006,
    kObjectGrid = 1008,
    kObjectGroup = 1010,
    kObjectText = 1011,
    kObjectRegion = 1012,
};

/// Any object, or any member of a selected group at any depth, is a line or a polyline.
BOOL SelectionHasProfileObjects(std::span<MDrawObject* const> selection);
/// At least one rectangle, polygon, ellipse or region, and no line, polyline, grid, group or
/// text; other types change nothing.
BOOL SelectionHasAreaObjects(std::span<MDrawObject* const> selection);

/// Titles `doc` "Line Graph n" and appends a line profile per line and polyline of `selection`
/// (a group's members in its place, titling the document again), sampled from `image` through its
/// raw-data cache over a band of 2w + 1 pixels (w: the object's line width). FALSE for an empty
/// selection, a line whose ends are one pixel, a polyline whose vertices all are, or a profile
/// that cannot be sampled; the profiles appended before stay in the document.
BOOL AddLineProfiles(std::span<MDrawObject* const> selection, CBlotaraGraphDoc& doc, DiscardImage& cache,
                     Img& image);

/// Titles `doc` "Histogram n" and appends the histogram of the stored values inside every object
/// of `selection` but groups, counted by `coordinator` in `image`: one point per value from the
/// lowest to the highest one present, x in the image's measured units (FileTag 128 scales by
/// ScalePixel, 2 squares and scales). FALSE for an empty selection, no coordinator, a count that
/// fails, "All histogram values are zero." and "Unable to create histogram.".
BOOL AddHistograms(std::span<MDrawObject* const> selection, CBlotaraHistogramDoc& doc, Img& image,
                   QntCoordinator* coordinator);

} // namespace blotara
