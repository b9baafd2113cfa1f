// CopyRegionMode.cpp -- mode 13: the region to copy to the clipboard, dragged out or taken from
// the draw object clicked.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"

namespace blotara {

class CopyRegionMode final : public CanvasMode {
public:
    void press(DispXCanvas& c, UINT flags, CPoint p) const override { c.copyDown(flags, p); }
    void move(DispXCanvas& c, UINT flags, CPoint p) const override { c.copyMove(flags, p); }
    void release(DispXCanvas& c, UINT flags, CPoint p) const override { c.copyUp(flags, p); }
    void drawMarks(DispXCanvas& c, CDC& dc) const override
    {
        if (IsSet(c.m_copy))
            c.drawSelection(dc, c.m_copy, true);
    }
    std::string statusText(const DispXCanvas& c) const override { return c.m_copyText; }
};

const CanvasMode& copyRegionMode()
{
    static const CopyRegionMode mode;
    return mode;
}

} // namespace blotara
