// PanMode.cpp -- mode 8: the image dragged by a hand.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"

namespace blotara {

// Hands press, move and release to the canvas's pan methods and leaves no marks of its own in the
// picture, so drawMarks stays the empty default. The status shows the canvas's zoom text.
class PanMode final : public CanvasMode {
public:
    void press(DispXCanvas& c, UINT flags, CPoint p) const override { c.panDown(flags, p); }
    void move(DispXCanvas& c, UINT flags, CPoint p) const override { c.panMove(flags, p); }
    void release(DispXCanvas& c, UINT flags, CPoint p) const override { c.panUp(flags, p); }
    std::string statusText(const DispXCanvas& c) const override { return c.m_zoomText; }
};

const CanvasMode& panMode()
{
    static const PanMode mode;
    return mode;
}

} // namespace blotara
