// display/MouseMode.h -- the numbers of a view's mouse modes, which the view keeps, the canvas
// runs and the commands choose.
#pragma once

namespace blotara {

/// Mouse modes of a view.
enum MouseMode : int {
    kModeNone = 0,
    kModeSelect = 1,
    kModeLocator = 2,
    kModeDistance = 3,
    kModeEnlarge = 4,
    kModeReduce = 5,
    kModeZoomArea = 6,
    kModePreviousArea = 7,
    kModePan = 8,
    kModeMagnifier = 9,
    kModeCross = 10,
    kModeTool = 11,
    kModeTool2 = 12,
    kModeCopyRegion = 13
};

} // namespace blotara
