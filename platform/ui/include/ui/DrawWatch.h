// DrawWatch.h -- what window tests watch of the drawing besides its texts (ui/DC.h): the lines
// drawn for good, and the window an off-screen picture is drawn for.
#pragma once

#include <functional>
#include <vector>

#include <ui/Types.h>

namespace ui {

/// A line of three or more points drawn for good (a plotted curve, not a rubber band or a
/// frame's side), in device pixels, and the window it was drawn on (null as for texts).
struct DrawnLine {
    std::vector<CPoint> points;
    const void* window = nullptr;
};
/// Tells `watcher` of every such line drawn through any device context from now on; an empty
/// function stops the watching. One watcher at a time.
void setLineWatcher(std::function<void(const DrawnLine&)> watcher);

/// Whether the segment a-b passes through the inside of r (device pixels, r normalised): what a
/// plotted line must keep out of a label's capitals.
bool segmentCrosses(CPoint a, CPoint b, const CRect& r);

/// While it lives, what is drawn on a device of no window (an off-screen picture) is told to the
/// watchers as drawn on `window`: a view's picture that the view shows at its client origin.
class DrawingFor {
public:
    explicit DrawingFor(const void* window);
    ~DrawingFor();
    DrawingFor(const DrawingFor&) = delete;
    DrawingFor& operator=(const DrawingFor&) = delete;

private:
    const void* m_previous;
};

} // namespace ui
