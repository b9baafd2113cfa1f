// DispXRuler.cpp -- the ruler bars and corner square of the display frame.
#include "display/DispXRuler.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <stdexcept>

namespace blotara {

DispXRuler::DispXRuler(wxWindow* parent, int x, int y, int width, int height)
{
    if (parent == nullptr)
        throw std::invalid_argument("a ruler bar needs a parent window");
    SetBackgroundColour(wxColour(192, 192, 192));
    if (!Create(parent, wxID_ANY, wxPoint(x, y), wxSize(width, height), wxBORDER_SIMPLE | wxCLIP_CHILDREN))
        throw std::runtime_error("the ruler bar window could not be made");
    Bind(wxEVT_PAINT, &DispXRuler::onPaint, this);
    Show();
    Refresh();
    Update();
}

void DispXRuler::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int l = 0, t = 0, r = size.x, b = size.y;
    if (r <= 0 || b <= 0)
        return;
    // Lit from the top left: white along the top and left, shadow inside the right and bottom.
    dc.SetPen(wxPen(*wxWHITE, 1));
    dc.DrawLine(l, t, r, t);
    dc.DrawLine(l, t, l, b);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1));
    dc.DrawLine(r - 1, b - 1, r - 1, t);
    dc.DrawLine(r - 1, b - 1, l, b - 1);
}

} // namespace blotara
