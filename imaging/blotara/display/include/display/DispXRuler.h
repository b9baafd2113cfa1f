// display/DispXRuler.h -- the display frame's two ruler bars and its corner square: plain bordered
// child windows with a raised edge. The frame's layout keeps them at size 0, so the view fills it.
#pragma once

#include <wx/window.h>

namespace blotara {

class DispXRuler : public wxWindow {
public:
    /// Makes and shows the bar at (x, y) of `parent`; throws std::invalid_argument without a
    /// parent and std::runtime_error when the window cannot be made.
    DispXRuler(wxWindow* parent, int x, int y, int width, int height);

private:
    void onPaint(wxPaintEvent&);
};

/// The square where the two bars meet; it looks like a bar.
class DispXSquare : public DispXRuler {
public:
    DispXSquare(wxWindow* parent, int x, int y, int width, int height)
        : DispXRuler(parent, x, y, width, height)
    { }
};

} // namespace blotara
