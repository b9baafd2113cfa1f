// SelectMode.cpp -- mode 1: a region of the image dragged out as a rubber band; a double click
// takes the whole image.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"
#include "display/ModeText.h"

#include <ui/WxDC.h>

#include <algorithm>

namespace blotara {

// Passes the drag to the canvas and, on a double click, sets the selection to the whole image
// itself. Both ways use the canvas's m_sel, which drawMarks reads to redraw the band.
class SelectMode final : public CanvasMode {
public:
    void press(DispXCanvas& c, UINT flags, CPoint p) const override { c.selectDown(flags, p); }
    void move(DispXCanvas& c, UINT flags, CPoint p) const override { c.selectMove(flags, p); }
    void release(DispXCanvas& c, UINT flags, CPoint p) const override { c.selectUp(flags, p); }
    void doubleClick(DispXCanvas& c, UINT flags, CPoint p) const override
    {
        if (!c.m_image)
            return;
        // The old band must be drawn while m_sel still holds its corners, since the next
        // assignment overwrites them.
        if (IsSet(c.m_sel))
            c.drawSelection(*c.markDC(), c.m_sel, false);
        // Right and bottom are the last pixels, so 640 by 480 gives 639 and 479; an empty side
        // stays at 0.
        c.m_sel = CRect(0, 0, std::max(c.m_info.width - 1, 0), std::max(c.m_info.height - 1, 0));
        c.m_selText = SelectionText(c.m_sel.left, c.m_sel.top, c.m_sel.right, c.m_sel.bottom);
        c.report(flags, p, 0, c.m_selText);
        c.drawSelection(*c.markDC(), c.m_sel, false);
        c.showMarks();
    }
    void drawMarks(DispXCanvas& c, CDC& dc) const override
    {
        if (!c.m_dragging && IsSet(c.m_sel))
            c.drawSelection(dc, c.m_sel, false);
    }
    std::string statusText(const DispXCanvas& c) const override { return c.m_selText; }
};

const CanvasMode& selectMode()
{
    static const SelectMode mode;
    return mode;
}

} // namespace blotara
