// display/ModeText.h -- the arithmetic and texts of the canvas's mouse modes that need no window:
// the status texts of the measuring modes, the zoom-area fraction, the map's reduction and the
// zoom list of the print options.
#pragma once

#include "display/ZoomRules.h"

#include <ui/Types.h>

#include <string>
#include <vector>

namespace blotara {

/// Mode 1: "Pi(l, t)  Pf(r, b)    Area: |r-l|x|b-t| Pixels".
std::string SelectionText(int left, int top, int right, int bottom);
/// Mode 2: "P(x, y)  Value=v units", with Ctrl "... (raw)".
std::string ValueText(int x, int y, double value, long raw, const std::string& units, bool ctrl);
/// Mode 3: the distance in millimetres between two image points at the image's pixels per inch;
/// with Ctrl the whole pixels are added.
std::string DistanceText(CPoint start, CPoint end, double resolutionX, double resolutionY, bool ctrl);

/// The zoom an area drag asks for and whether it is taken.
struct AreaZoom {
    ZoomFraction zoom;
    bool accepted = false;
};

/// The zoom that makes the dragged area (anchor to current, image pixels) fill the visible image
/// rectangle (image pixels), never below the present zoom; the canvas stays within 32767 pixels.
AreaZoom ComputeAreaZoom(const CRect& visible, CPoint anchor, CPoint current, int canvasWidth,
                         int canvasHeight, double storedFactor, double physical);

/// An area drag counts when it spans at least 9 pixels both ways.
inline bool AreaBigEnough(CPoint anchor, CPoint current)
{
    const int dx = current.x - anchor.x;
    const int dy = current.y - anchor.y;
    return (dx < 0 ? -dx : dx) >= 9 && (dy < 0 ? -dy : dy) >= 9;
}

/// The overview map of an image: every `reduction`-th pixel, at most about two inches on a side.
struct MapGeometry {
    int reduction = 2;
    int width = 0;
    int height = 0;
};
MapGeometry ComputeMapGeometry(int imageWidth, int imageHeight, int pixelsPerInchX, int pixelsPerInchY);

/// The zoom list of the print options: seven fixed entries and the display's zoom, with the value
/// behind each, and the entry the display's zoom selects (-1 for none).
struct PrintZoomList {
    std::vector<std::string> texts;
    std::vector<double> values;
    int selected = -1;
};
PrintZoomList MakePrintZoomList(double displayZoom);

/// Where the magnifier window goes for a point (view client pixels) and the offset of the enlarged
/// picture inside it, so the point under the cursor stays under it also at the limits.
struct MagnifierPlace {
    int left = 0;
    int top = 0;
    int offsetX = 0;
    int offsetY = 0;
};
MagnifierPlace PlaceMagnifier(CPoint point, const CRect& limits, int width, int height, int magnification);
/// "Pi(l, t)  Pf(r, b)    Mag: xn": the lens's corners and the magnification.
std::string MagnifierText(int left, int top, int right, int bottom, int magnification);
/// The keypad's plus and minus: one step, kept within 1 to 8.
inline int StepMagnification(int n, int step)
{
    const int next = n + step;
    return next < 1 ? 1 : (next > 8 ? 8 : next);
}

/// What the canvas's menu shows of one of its items: check mark and enabled state.
struct MenuItemState {
    bool checked = false;
    bool enabled = true;
    bool operator==(const MenuItemState&) const = default;
};
/// The layouts of the display manager that shows a document: one overlay view, or one view per
/// channel side by side in a splitter that exists only for a document of several channels.
struct DisplayLayoutState {
    bool singleView = false; ///< the overlay view is the manager's single view (after activation)
    bool splitter = false; ///< the side-by-side splitter exists
    bool overlayView = false; ///< the overlay view exists
    bool singleViewActiveAndVisible = false;
    bool splitterVisible = false;
};
/// The window that holds the display's container: a display manager, a split window (a side-by-
/// side pane) or something else.
enum class DisplayHolder { Other, SplitWindow, Manager };

/// What the canvas knows when a menu is about to show.
struct CanvasMenuContext {
    int mode = 0;
    bool zoomAreasStacked = false;
    bool mapVisible = false;
    double zoomFactor = 1.0; ///< the stored factor the user sees, 1.0 = 100 %
    DisplayHolder holder = DisplayHolder::Other;
    DisplayLayoutState layout; ///< read under a display manager
};
/// The state of item `id` of the canvas's commands: the current mode's item checked (the previous
/// zoom area only with stacked areas), the stack's items greyed without stacked areas, the map
/// toggle checked while the map shows, the magnification item matching the zoom checked, and the
/// layout items (277 overlay, 278 side by side) as the manager or split window above shows them.
MenuItemState CanvasMenuItemState(int id, const CanvasMenuContext& context);

} // namespace blotara
