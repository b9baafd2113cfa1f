// DispXMagnifier.cpp -- the magnifier's lens window.
#include "display/DispXMagnifier.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <stdexcept>

namespace blotara {

// Shows a picture of the lens in a small borderless child window. The constructor throws when it
// lacks its canvas or parent or cannot create the window, and otherwise starts with a black bitmap
// of at least 1 by 1 pixel. ShowPicture converts new pixels, replaces the bitmap and moves the
// window to match, and onPaint just copies the bitmap.
DispXMagnifier::DispXMagnifier(DispXCanvas* owner, wxWindow* parent, int x, int y, int width, int height)
    : m_owner(owner), m_x(x), m_y(y), m_width(std::max(width, 1)), m_height(std::max(height, 1))
{
    if (owner == nullptr || parent == nullptr)
        throw std::invalid_argument("the magnifier needs its canvas and a parent window");
    // The lens paints every pixel itself, so the toolkit must not clear it first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!Create(parent, wxID_ANY, wxPoint(x, y), wxSize(m_width, m_height), wxBORDER_NONE | wxCLIP_CHILDREN))
        throw std::runtime_error("the magnifier window could not be made");
    m_picture = wxImage(m_width, m_height, true);
    m_bitmap = wxBitmap(m_picture);
    Bind(wxEVT_PAINT, &DispXMagnifier::onPaint, this);
    Show();
    Refresh(false);
    Update();
}

void DispXMagnifier::ShowPicture(const CanvasPicture& lens)
{
    // An empty lens leaves the old picture and place unchanged.
    if (lens.width <= 0 || lens.height <= 0)
        return;
    wxImage img(lens.width, lens.height, false);
    unsigned char* out = img.GetData();
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00FF8040 becomes 255, 128,
    // 64. The list must hold width times height pixels, since its length alone ends the loop.
    for (std::uint32_t px : lens.pixels) {
        *out++ = static_cast<unsigned char>(px >> 16);
        *out++ = static_cast<unsigned char>(px >> 8);
        *out++ = static_cast<unsigned char>(px);
    }
    m_picture = img;
    m_bitmap = wxBitmap(m_picture);
    m_x = lens.origin.x;
    m_y = lens.origin.y;
    m_width = lens.width;
    m_height = lens.height;
    SetSize(m_x, m_y, m_width, m_height);
    Refresh(false);
    Update();
}

void DispXMagnifier::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_bitmap.IsOk())
        dc.DrawBitmap(m_bitmap, 0, 0);
}

} // namespace blotara
