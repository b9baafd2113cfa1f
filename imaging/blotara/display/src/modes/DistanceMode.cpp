// DistanceMode.cpp -- mode 3: a line dragged between two pixels and its length.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"

namespace blotara {

// Passes the mouse events to the canvas, which holds the line's two ends and its text, and redraws
// the finished line from them.
class DistanceMode final : public CanvasMode {
public:
    void press(DispXCanvas& c, UINT flags, CPoint p) const override { c.distanceDown(flags, p); }
    void move(DispXCanvas& c, UINT flags, CPoint p) const override { c.distanceMove(flags, p); }
    void release(DispXCanvas& c, UINT flags, CPoint p) const override { c.distanceUp(flags, p); }
    void drawMarks(DispXCanvas& c, CDC& dc) const override
    {
        // During tracking the line is left out here, and a line with either end still unset is not
        // drawn.
        if (!c.m_tracking && IsSet(c.m_start) && IsSet(c.m_end))
            c.drawDistance(dc, c.m_start, c.m_end);
    }
    std::string statusText(const DispXCanvas& c) const override { return c.m_distText; }
};

const CanvasMode& distanceMode()
{
    static const DistanceMode mode;
    return mode;
}

} // namespace blotara
