// CrossMode.cpp -- mode 10: a cross cursor; a double click opens the map window or shows and
// hides it.
#include "CanvasMode.h"

#include "display/DispXCanvas.h"

namespace blotara {

class CrossMode final : public CanvasMode {
public:
    void press(DispXCanvas& c, UINT, CPoint) const override { c.SetCursor(wxCursor(wxCURSOR_CROSS)); }
    void move(DispXCanvas& c, UINT, CPoint) const override { c.SetCursor(wxCursor(wxCURSOR_CROSS)); }
    void doubleClick(DispXCanvas& c, UINT, CPoint) const override
    {
        if (!c.GetMapWindow())
            c.OpenMapWindow();
        else
            c.ToggleMapWindow();
    }
    std::string statusText(const DispXCanvas& c) const override { return c.ZoomText(); }
};

const CanvasMode& crossMode()
{
    static const CrossMode mode;
    return mode;
}

} // namespace blotara
