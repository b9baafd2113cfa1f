// shellwx/CAboutDlg.h -- the About box of the image program.
#pragma once

#include <ui/Dialog.h>

class CAboutDlg : public CDialog {
    DECLARE_DYNAMIC(CAboutDlg)
public:
    explicit CAboutDlg(wxWindow* parent = nullptr);
    static constexpr int kVersionId = 1072;
    /// The program's name, version and build, as the box shows them.
    static constexpr const char* kVersionText = "Blotara Version 5.0 Build 050";
};
