// ToolImage.cpp -- tool pictures drawn on a memory device.
#include <ui/ToolImage.h>

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <memory>
#include <string>

namespace ui {

// Draws small tool pictures on a bitmap held by a memory device. A canvas starts out filled with
// the button face colour, is drawn on through dc() and is finished by image(), after which its
// device has no bitmap to draw on. letterToolImage goes through these steps for a coloured box
// with letters.
struct ToolImageCanvas::Impl {
    // Has to stay before dc, which is built on it and has to be destroyed first.
    wxBitmap bitmap{kToolImageWidth, kToolImageHeight};
    wxMemoryDC dc{bitmap};
};

ToolImageCanvas::ToolImageCanvas() : m_impl(std::make_unique<Impl>())
{
    m_impl->dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    m_impl->dc.Clear();
}

ToolImageCanvas::~ToolImageCanvas() = default;

wxDC& ToolImageCanvas::dc()
{
    return m_impl->dc;
}

wxBitmap ToolImageCanvas::image()
{
    // A bitmap still selected into a memory device must not be used elsewhere, so it is let go
    // before it is handed out.
    m_impl->dc.SelectObject(wxNullBitmap);
    return m_impl->bitmap;
}

wxBitmap letterToolImage(std::string_view letters, const wxColour& colour)
{
    ToolImageCanvas canvas;
    wxDC& dc = canvas.dc();
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(wxPen(colour.ChangeLightness(60)));
    dc.DrawRoundedRectangle(0, 0, kToolImageWidth, kToolImageHeight, 2);
    const wxString text = wxString::FromUTF8(std::string(letters));
    // Two letters take a smaller face than one, never one under 6 points.
    wxSize extent;
    // Tries 8, 7 and 6 points and stops at the first that leaves a pixel free on each side. Text
    // too wide even at 6 points is drawn at that size, running over both sides equally.
    for (int points = 8; points >= 6; --points) {
        dc.SetFont(wxFont(wxFontInfo(points).Bold()));
        extent = dc.GetTextExtent(text);
        if (extent.x <= kToolImageWidth - 2)
            break;
    }
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(text, (kToolImageWidth - extent.x) / 2, (kToolImageHeight - extent.y) / 2);
    return canvas.image();
}

} // namespace ui
