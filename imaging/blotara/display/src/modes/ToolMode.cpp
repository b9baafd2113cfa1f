// ToolMode.cpp -- modes 11 and 12: the events go to the drawing tool attached to the canvas, in
// image pixels a tool may take up to the image's far edge.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"
#include "display/DisplayEvents.h"

namespace blotara {

class ToolMode final : public CanvasMode {
public:
    void press(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        c.m_toolButtonDown = true;
        if (c.m_attached)
            c.m_attached->lButtonDown(flags, c.toolPoint(p));
    }
    void move(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        if (c.GetDisplayMode() == kDisplayOverlay)
            c.SetCursor(wxCursor(wxCURSOR_ARROW));
        if (c.m_attached)
            c.m_attached->mouseMove(flags, c.toolPoint(p));
    }
    void release(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        // Only the release of a press the tool saw.
        if (!c.m_toolButtonDown)
            return;
        c.m_toolButtonDown = false;
        if (c.m_attached)
            c.m_attached->lButtonUp(flags, c.toolPoint(p));
    }
    void doubleClick(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        if (c.m_attached)
            c.m_attached->lButtonDblClk(flags, c.toolPoint(p));
    }
    void keyDown(DispXCanvas& c, UINT key, UINT repeat, UINT flags) const override
    {
        if (c.m_attached)
            c.m_attached->keyDown(key, repeat, flags);
    }
    void keyUp(DispXCanvas& c, UINT key, UINT repeat, UINT flags) const override
    {
        if (c.m_attached)
            c.m_attached->keyUp(key, repeat, flags);
    }
};

const CanvasMode& toolMode()
{
    static const ToolMode mode;
    return mode;
}

} // namespace blotara
