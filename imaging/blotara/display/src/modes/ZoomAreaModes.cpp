// ZoomAreaModes.cpp -- modes 6 and 7: zoom to a dragged area, and back to the area before it.
// Holding Ctrl switches between the two until it is let go.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"

#include <wx/utils.h>

namespace blotara {

class ZoomAreaMode final : public CanvasMode {
public:
    // The menu commands that choose the other mode of the pair.
    static constexpr int kChooseZoomArea = 180;
    static constexpr int kChoosePreviousArea = 190;

    explicit ZoomAreaMode(bool previous) : m_previous(previous) { }

    void press(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        if (m_previous)
            c.previousDown(flags, p);
        else
            c.areaDown(flags, p);
    }
    void move(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        if (m_previous)
            c.setCursor(kCursorPreviousArea);
        else
            c.areaMove(flags, p);
    }
    void release(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        if (m_previous)
            c.previousUp(flags, p);
        else
            c.areaUp(flags, p);
    }
    void keyDown(DispXCanvas& c, UINT, UINT repeat, UINT) const override
    {
        if (repeat > 1 || !wxGetKeyState(WXK_CONTROL) || c.m_ctrlSwitch)
            return;
        c.m_ctrlSwitch = true;
        c.setCursor(m_previous ? kCursorZoomArea : kCursorPreviousArea);
        c.HandleCommand(m_previous ? kChooseZoomArea : kChoosePreviousArea);
    }
    void keyUp(DispXCanvas& c, UINT, UINT, UINT) const override { c.m_ctrlSwitch = false; }
    std::string statusText(const DispXCanvas& c) const override { return c.m_zoomText; }

private:
    bool m_previous;
};

const CanvasMode& zoomAreaMode()
{
    static const ZoomAreaMode mode(false);
    return mode;
}

const CanvasMode& previousAreaMode()
{
    static const ZoomAreaMode mode(true);
    return mode;
}

} // namespace blotara
