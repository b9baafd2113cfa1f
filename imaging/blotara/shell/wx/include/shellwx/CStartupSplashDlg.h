// shellwx/CStartupSplashDlg.h -- the picture shown while the program starts: a borderless window
// exactly as large as its picture, centred on the main window or the screen.
#pragma once

#include <wx/frame.h>

class CStartupSplashDlg : public wxFrame {
public:
    /// Mode 0: the start-up picture (408 x 272); mode 1: one pixel.
    CStartupSplashDlg(wxWindow* parent, int mode);

    int m_mode;

    /// The start-up picture, drawn once.
    static wxBitmap Picture();
};
