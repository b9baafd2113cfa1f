// MagnifierMode.cpp -- mode 9: a lens that enlarges the picture under the mouse while the button
// is held; Ctrl freezes it where it is, + and - change its magnification.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"

namespace blotara {

class MagnifierMode final : public CanvasMode {
public:
    void press(DispXCanvas& c, UINT flags, CPoint p) const override { c.magnifierDown(flags, p); }
    void move(DispXCanvas& c, UINT flags, CPoint p) const override { c.magnifierMove(flags, p, false); }
    void release(DispXCanvas& c, UINT flags, CPoint p) const override { c.magnifierUp(flags, p); }
    void keyDown(DispXCanvas& c, UINT key, UINT repeat, UINT flags) const override
    {
        c.magnifierKey(key, repeat, flags);
    }
    void keyUp(DispXCanvas& c, UINT key, UINT, UINT) const override
    {
        if (key != VK_CONTROL || !c.m_frozen)
            return;
        // The lens thaws and the mouse goes back to where it was when Ctrl froze it.
        c.m_frozen = false;
        const wxPoint back = c.ScreenToClient(c.m_savedCursor);
        c.WarpPointer(back.x, back.y);
    }
    std::string statusText(const DispXCanvas& c) const override { return c.m_magText; }
};

const CanvasMode& magnifierMode()
{
    static const MagnifierMode mode;
    return mode;
}

} // namespace blotara
