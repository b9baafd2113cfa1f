// CStartupSplashDlg.cpp -- the start-up picture: a gel of blue lanes under the program's name.
#include <shellwx/CStartupSplashDlg.h>

#include <wx/dcmemory.h>
#include <wx/statbmp.h>

namespace {

// Draws the start-up picture in code and shows it in a borderless frame without a task bar entry.
// The constructor asks Picture for the bitmap in mode 0 and uses a single-pixel one in any other
// mode, then sizes itself to the bitmap and centres.
constexpr int kPictureWidth = 408;
constexpr int kPictureHeight = 272;

} // namespace

wxBitmap CStartupSplashDlg::Picture()
{
    wxBitmap bitmap(kPictureWidth, kPictureHeight, 24);
    wxMemoryDC dc(bitmap);
    dc.GradientFillLinear(wxRect(0, 0, kPictureWidth, kPictureHeight), wxColour(14, 30, 64),
                          wxColour(40, 82, 140), wxSOUTH);
    // A small gel: eight lanes with bands at staggered heights.
    const wxRect gel(236, 36, 148, 200);
    dc.SetPen(wxPen(wxColour(200, 215, 235), 1));
    dc.SetBrush(wxBrush(wxColour(232, 238, 246)));
    dc.DrawRectangle(gel);
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int lane = 0; lane < 8; ++lane) {
        for (int band = 0; band < 5; ++band) {
            // Bands are 36 apart, shifted by 0 to 16, so those in one lane cannot touch. Lane 7,
            // band 4 gives 93 % 17 = 8 and y = 36 + 18 + 144 + 8 = 206, inside the gel's lower
            // edge at 236.
            const int y = gel.y + 18 + band * 36 + ((lane * 7 + band * 11) % 17);
            // Four steps from 40 to 130. At 130 the colour is 130, 160, 215, so every component
            // stays within 255.
            const int shade = 40 + ((lane + band) % 4) * 30;
            dc.SetBrush(wxBrush(wxColour(shade, shade + 30, 150 + shade / 2)));
            // The last lane starts at 236 + 8 + 119 = 363 and ends at 376, short of the gel's
            // right edge at 384.
            dc.DrawRoundedRectangle(gel.x + 8 + lane * 17, y, 13, 5, 2);
        }
    }
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFontInfo(30).Family(wxFONTFAMILY_SWISS).Bold());
    dc.DrawText("Blotara", 24, 70);
    dc.SetFont(wxFontInfo(11).Family(wxFONTFAMILY_SWISS));
    dc.DrawText("Gel image quantitation", 26, 122);
    dc.SetTextForeground(wxColour(190, 205, 230));
    dc.SetFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS));
    dc.DrawText("Version 5.0", 26, 228);
    // The bitmap is taken out of the drawing context before it is handed out, since a bitmap still
    // selected there should not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

CStartupSplashDlg::CStartupSplashDlg(wxWindow* parent, int mode)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT),
      m_mode(mode)
{
    wxBitmap picture = mode == 0 ? Picture() : wxBitmap(1, 1, 24);
    auto* shown = new wxStaticBitmap(this, 1009, picture, wxPoint(0, 0), picture.GetSize());
    shown->Disable();
    SetClientSize(picture.GetSize());
    // Centred on the main window once it shows, on the screen while it does not yet.
    if (parent && parent->IsShown())
        CentreOnParent();
    else
        CentreOnScreen();
}
