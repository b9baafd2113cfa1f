// CanvasMode.cpp -- the table from mode numbers to modes. What a canvas does without a mode is
// the canvas's own (DispXCanvas.cpp), so this file stays below the canvas.
#include "CanvasMode.h"

#include "display/MouseMode.h"

#include <array>

namespace blotara {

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
