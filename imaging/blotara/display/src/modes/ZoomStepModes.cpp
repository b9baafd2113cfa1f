// ZoomStepModes.cpp -- modes 4 and 5: a click enlarges or reduces the zoom one step about the
// point; Ctrl turns the direction round. Only reducing tells the status its new zoom.
#include "CanvasMode.h"

#include "display/DisplayEvents.h"
#include "display/DispXCanvas.h"

#include <wx/utils.h>

namespace blotara {

class ZoomStepMode final : public CanvasMode {
public:
    explicit ZoomStepMode(int direction) : m_direction(direction) { }

    void press(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        c.zoomClick(flags, p, m_direction, reduces());
    }
    void move(DispXCanvas& c, UINT flags, CPoint) const override { showCursor(c, (flags & MK_CONTROL) != 0); }
    void release(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        showCursor(c, (flags & MK_CONTROL) != 0);
        if (reduces()) {
            c.m_zoomText = c.zoomPercent();
            c.report(0, p, kMessageButtonUp, c.m_zoomText);
        }
    }
    void keyDown(DispXCanvas& c, UINT, UINT, UINT) const override
    {
        showCursor(c, wxGetKeyState(WXK_CONTROL));
    }
    std::string statusText(const DispXCanvas& c) const override { return c.m_zoomText; }

private:
    bool reduces() const { return m_direction < 0; }
    void showCursor(DispXCanvas& c, bool ctrl) const
    {
        const bool enlarge = (m_direction > 0) != ctrl;
        c.setCursor(enlarge ? kCursorEnlarge : kCursorReduce);
    }

    int m_direction;
};

const CanvasMode& enlargeMode()
{
    static const ZoomStepMode mode(+1);
    return mode;
}

const CanvasMode& reduceMode()
{
    static const ZoomStepMode mode(-1);
    return mode;
}

} // namespace blotara
