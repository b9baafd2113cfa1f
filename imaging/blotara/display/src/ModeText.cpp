// ModeText.cpp -- texts and arithmetic of the canvas's mouse modes.
#include "display/ModeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace blotara {
namespace {

// Writes the status texts and works out the numbers behind area zoom, the overview map, the
// magnifier, the print zoom list and the menu marks. The functions here keep no state between
// calls and work from their arguments. Zoom factors become fractions through ZoomToFraction(),
// which may return nothing, so its callers test the result. Texts pass through fixed buffers, so a
// long one is cut off, at 255 characters here and at 127 in MagnifierText().
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

} // namespace

std::string SelectionText(int left, int top, int right, int bottom)
{
    return format("Pi(%d, %d)  Pf(%d, %d)    Area: %dx%d Pixels", left, top, right, bottom,
                  std::abs(right - left), std::abs(bottom - top));
}

std::string ValueText(int x, int y, double value, long raw, const std::string& units, bool ctrl)
{
    if (ctrl)
        return format("P(%d, %d)  Value=%.2lf %s  (%ld)", x, y, value, units.c_str(), raw);
    return format("P(%d, %d)  Value=%.2lf %s", x, y, value, units.c_str());
}

std::string DistanceText(CPoint start, CPoint end, double resolutionX, double resolutionY, bool ctrl)
{
    const double dx = static_cast<double>(end.x) - start.x;
    const double dy = static_cast<double>(end.y) - start.y;
    const long pixels = static_cast<long>(std::sqrt(dx * dx + dy * dy));
    // Each axis is scaled by its own resolution before the two are joined, as they may differ. The
    // factor is 1 / 25.4, so at 254 pixels per inch 100 pixels make 10 mm. Both resolutions must
    // be non-zero.
    const double mx = std::fabs(dx) / (resolutionX * 0.03937007874015748);
    const double my = std::fabs(dy) / (resolutionY * 0.03937007874015748);
    const double mm = std::sqrt(mx * mx + my * my);
    if (ctrl)
        return format("Pi(%d, %d)  Pf(%d, %d)    Dist=%.2lf mm  (%ld Pixels)", start.x, start.y, end.x, end.y,
                      mm, pixels);
    return format("Pi(%d, %d)  Pf(%d, %d)    Dist=%.2lf mm", start.x, start.y, end.x, end.y, mm);
}

AreaZoom ComputeAreaZoom(const CRect& visible, CPoint anchor, CPoint current, int canvasWidth,
                         int canvasHeight, double storedFactor, double physical)
{
    // A click without a drag has no extent; counting it as 1 keeps the divisions below defined.
    const auto atLeast1 = [](long long v) { return static_cast<double>(v <= 1 ? 1 : v); };
    const double aw = atLeast1(std::llabs(static_cast<long long>(current.x) - anchor.x));
    const double ah = atLeast1(std::llabs(static_cast<long long>(current.y) - anchor.y));
    const double vw = atLeast1(std::llabs(static_cast<long long>(visible.right) - visible.left));
    const double vh = atLeast1(std::llabs(static_cast<long long>(visible.bottom) - visible.top));
    double rx = vw / aw;
    if (rx < 1.0)
        rx = 1.0 / rx;
    double ry = vh / ah;
    if (ry < 1.0)
        ry = 1.0 / ry;
    // The smaller ratio lets the whole dragged area fit: an 800 by 600 view and a 200 by 100 drag
    // give 4 and 6, so f is 4.
    double f = std::min(rx, ry);
    if (canvasWidth > 0 && canvasWidth * f >= kMaxCanvasSide)
        f = static_cast<double>(kMaxCanvasSide / canvasWidth);
    if (canvasHeight > 0 && canvasHeight * f >= kMaxCanvasSide)
        f = static_cast<double>(kMaxCanvasSide / canvasHeight);
    // zCanvas includes the physical scale and yields the fraction; z leaves it out and is what the
    // limits are compared with.
    const double zCanvas = storedFactor * physical * f;
    const double z = zCanvas / physical;
    AreaZoom result;
    std::optional<ZoomFraction> fraction;
    if (z >= storedFactor && z <= kMaxZoom) {
        fraction = ZoomToFraction(zCanvas, kZoomTolerance);
        result.accepted = true;
    } else if (z > kMaxZoom) {
        fraction = ZoomToFraction(physical * kMaxZoom, kZoomTolerance);
        result.accepted = true;
    } else {
        fraction = ZoomToFraction(storedFactor * physical, kZoomTolerance);
    }
    // A factor no fraction can stand for (a canvas at the side limit gives f = 0) zooms nowhere.
    if (!fraction) {
        result.accepted = false;
        fraction = ZoomToFraction(storedFactor * physical, kZoomTolerance);
    }
    if (fraction)
        result.zoom = *fraction;
    return result;
}

MapGeometry ComputeMapGeometry(int imageWidth, int imageHeight, int pixelsPerInchX, int pixelsPerInchY)
{
    // Two inches of screen; 160 pixels while the screen's resolution is unknown, so that a large
    // image never gets a map larger than the view.
    int largest = 160;
    if (pixelsPerInchX > 0)
        largest = static_cast<int>(2.0 * pixelsPerInchX);
    // When both resolutions are known, the vertical one decides.
    if (pixelsPerInchY > 0)
        largest = static_cast<int>(2.0 * pixelsPerInchY);
    MapGeometry g;
    // An image of 4000 by 3000 at 96 pixels per inch gives 4000 / 192 = 20, so a map of 200 by
    // 150. The division truncates, which is why the map can come out a little over the target
    // size.
    g.reduction = std::max(imageWidth, imageHeight) / std::max(largest, 1);
    if (g.reduction < 2)
        g.reduction = 2;
    g.width = std::max(imageWidth, 0) / g.reduction;
    g.height = std::max(imageHeight, 0) / g.reduction;
    return g;
}

PrintZoomList MakePrintZoomList(double displayZoom)
{
    PrintZoomList list;
    list.texts = {"800%", "400%", "200%", "100%", "50%", "33%", "25%"};
    list.values = {8.0, 4.0, 2.0, 1.0, 0.5, 0.33, 0.25};
    const std::string current = format("%.0lf%%", displayZoom * 100.0);
    list.texts.push_back(current);
    list.values.push_back(displayZoom);
    // The list search starts after the first entry and wraps around; an entry matches when it
    // begins with the text, letter case ignored.
    const int n = static_cast<int>(list.texts.size());
    // The current zoom was appended, so a match exists, but an equal entry at index 1 to 6 is met
    // first: 0.333 reads as 33% and selects the 0.33 entry. Index 0 is tried last, so at 800% the
    // appended entry wins.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        const std::string& entry = list.texts[static_cast<std::size_t>(i)];
        if (strncasecmp(entry.c_str(), current.c_str(), current.size()) == 0) {
            list.selected = i;
            break;
        }
    }
    return list;
}

MagnifierPlace PlaceMagnifier(CPoint point, const CRect& limits, int width, int height, int magnification)
{
    MagnifierPlace m;
    const int n = magnification;
    const auto axis = [n](int p, int lo, int hi, int size, int& place, int& offset) {
        place = p - size / 2;
        // Keeps the pixel at p in place when contents starting at place are scaled n times: p =
        // 300, size 100 and n = 2 give place 250 and offset -50, and 50 * 2 - 50 is 50 again.
        offset = (1 - n) * size / 2;
        if (place < lo) {
            place = lo;
            // The same rule at an edge: lo = 0, p = 20 and n = 2 give offset -20, and 20 * 2 - 20
            // is 20.
            offset = (lo - p) * (n - 1);
        } else if (place + size > hi) {
            place = hi - size;
            offset = (place - p) * (n - 1);
        }
    };
    axis(point.x, limits.left, limits.right, width, m.left, m.offsetX);
    axis(point.y, limits.top, limits.bottom, height, m.top, m.offsetY);
    return m;
}

std::string MagnifierText(int left, int top, int right, int bottom, int magnification)
{
    char text[128];
    std::snprintf(text, sizeof text, "Pi(%d, %d)  Pf(%d, %d)    Mag: x%d", left, top, right, bottom,
                  magnification);
    return text;
}

MenuItemState CanvasMenuItemState(int id, const CanvasMenuContext& context)
{
    MenuItemState state;
    if (id == 190 || id == 200)
        state.enabled = context.zoomAreasStacked;
    // The ids do not follow the mode numbers, so a new mode needs its own pair here to be checked.
    static constexpr struct {
        int mode;
        int id;
    } modeItems[] = {{0, 100}, {1, 110}, {2, 120}, {3, 130}, {4, 140},   {5, 150},
                     {6, 180}, {7, 190}, {8, 160}, {9, 170}, {13, 10073}};
    for (const auto& m : modeItems)
        if (m.id == id && m.mode == context.mode && (m.mode != 7 || context.zoomAreasStacked))
            state.checked = true;
    if (id == 251)
        state.checked = context.mapVisible;
    if ((id == 277 || id == 278) && context.holder != DisplayHolder::Other) {
        const DisplayLayoutState& l = context.layout;
        // Inside a split window 278 is the checked item; elsewhere, with both views present, the
        // state of the single view decides.
        if (context.holder == DisplayHolder::SplitWindow)
            state.checked = id == 278;
        else if (l.singleView && l.splitter)
            state.checked = l.singleViewActiveAndVisible ? id == 277 : (id == 278 && l.splitterVisible);
        else if (!l.splitter && l.overlayView)
            state.enabled = false; // one channel: there is no other layout
    }
    // The id picks its value by id - 256, from 8.0 at 256 to 0.25 at 266, so range and table must
    // change together.
    if (id >= 256 && id <= 266) {
        static constexpr double values[] = {8.0, 7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.5, 0.3, 0.25};
        if (const auto f = ZoomToFraction(context.zoomFactor, 1e-7)) {
            // Compared in whole ten-thousandths: scaling back by 0.0001 would make 0.3 read as
            // 0.30000000000000004 and the 30 % item would never be checked.
            const double shown = std::trunc(f->value() * 10000.0);
            state.checked = shown == std::round(values[id - 256] * 10000.0);
        }
    }
    return state;
}

} // namespace blotara
