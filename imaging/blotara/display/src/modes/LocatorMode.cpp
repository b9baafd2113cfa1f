// LocatorMode.cpp -- mode 2: a cross on the pixel under the mouse and that pixel's value.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"

namespace blotara {

class LocatorMode final : public CanvasMode {
public:
    void press(DispXCanvas& c, UINT flags, CPoint p) const override { c.locatorDown(flags, p); }
    void move(DispXCanvas& c, UINT flags, CPoint p) const override { c.locatorMove(flags, p); }
    void release(DispXCanvas& c, UINT flags, CPoint p) const override { c.locatorUp(flags, p); }
    void drawMarks(DispXCanvas& c, CDC& dc) const override
    {
        if (!c.m_tracking && IsSet(c.m_mark))
            c.drawCross(dc, c.m_mark);
    }
    std::string statusText(const DispXCanvas& c) const override { return c.m_valueText; }
};

const CanvasMode& locatorMode()
{
    static const LocatorMode mode;
    return mode;
}

} // namespace blotara
