// AboutDlg.h -- CAboutDlg: the program's name and the suite's version.
#pragma once

#include <ui/Dialog.h>

#include <string>

class CAboutDlg : public CDialog {
    DECLARE_DYNAMIC(CAboutDlg)
public:
    explicit CAboutDlg(wxWindow* parent = nullptr);

    /// "Version " and the suite's version.
    static std::string VersionText();

protected:
    BOOL OnInitDialog() override;
};
