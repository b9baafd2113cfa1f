// CanvasMode.cpp -- the behaviour without a mode and the table from mode numbers to modes.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"

#include <array>

namespace blotara {

void CanvasMode::press(DispXCanvas& canvas, UINT, CPoint) const
{
    canvas.SetCursor(wxCursor(wxCURSOR_ARROW));
}

void CanvasMode::move(DispXCanvas& canvas, UINT, CPoint) const
{
    canvas.SetCursor(wxCursor(wxCURSOR_ARROW));
}

void CanvasMode::release(DispXCanvas& canvas, UINT, CPoint) const
{
    canvas.ReleaseCapture();
}

const CanvasMode& CanvasModeFor(int mode)
{
    static const CanvasMode none;
    static const std::array<const CanvasMode*, kModeCopyRegion + 1> table{
        &none,         &selectMode(),   &locatorMode(),      &distanceMode(),  &enlargeMode(),
        &reduceMode(), &zoomAreaMode(), &previousAreaMode(), &panMode(),       &magnifierMode(),
        &crossMode(),  &toolMode(),     &toolMode(),         &copyRegionMode()};
    if (mode < 0 || mode >= static_cast<int>(table.size()))
        return none;
    return *table[static_cast<std::size_t>(mode)];
}

} // namespace blotara
