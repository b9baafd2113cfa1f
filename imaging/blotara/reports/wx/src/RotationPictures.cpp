// RotationPictures.cpp -- the direction buttons' pictures: a raised face with a dark "F" (up) or a
// sunken, darker face with a light "F" (down), turned and mirrored as the image would be.
#include "reportswx/RotationPictures.h"

#include <ui/BitmapButton.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <string>

namespace reports {

namespace {

// The letter in its upright position on a button face of one look.
wxImage upright(bool down)
{
    constexpr int n = kRotationPictureSize;
    wxBitmap bitmap(n, n, 24);
    {
        wxMemoryDC dc(bitmap);
        const wxColour face = down ? wxColour(96, 112, 150) : wxColour(226, 230, 238);
        const wxColour light = down ? wxColour(60, 70, 96) : wxColour(255, 255, 255);
        const wxColour shade = down ? wxColour(200, 206, 220) : wxColour(120, 126, 140);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(face));
        dc.DrawRectangle(0, 0, n, n);
        // A raised edge is light at the top left; a pressed one is dark there.
        dc.SetPen(wxPen(light, 2));
        dc.DrawLine(1, n - 2, 1, 1);
        dc.DrawLine(1, 1, n - 2, 1);
        dc.SetPen(wxPen(shade, 2));
        dc.DrawLine(n - 2, 1, n - 2, n - 2);
        dc.DrawLine(n - 2, n - 2, 1, n - 2);
        // The letter F: its stem and two arms, so every turn and mirror looks different.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(down ? wxColour(255, 255, 255) : wxColour(20, 30, 60)));
        dc.DrawRectangle(11, 7, 5, 22);
        dc.DrawRectangle(11, 7, 15, 5);
        dc.DrawRectangle(11, 16, 11, 4);
    }
    return bitmap.ConvertToImage();
}

// The image after `quarterTurns` clockwise turns, of its mirror when `mirrored`.
wxImage turned(const wxImage& image, int quarterTurns, bool mirrored)
{
    wxImage out = mirrored ? image.Mirror(true) : image.Copy();
    for (int i = 0; i < quarterTurns; ++i)
        out = out.Rotate90(true);
    return out;
}

} // namespace

void registerRotationPictures()
{
    const wxImage up = upright(false);
    const wxImage down = upright(true);
    for (std::size_t i = 0; i < kRotationButtonTexts.size(); ++i) {
        const int turns = static_cast<int>(i % 4);
        const bool mirrored = i >= 4;
        const std::string text(kRotationButtonTexts[i]);
        ui::setNamedBitmap(text + "U", wxBitmap(turned(up, turns, mirrored)));
        ui::setNamedBitmap(text + "D", wxBitmap(turned(down, turns, mirrored)));
    }
}

} // namespace reports
