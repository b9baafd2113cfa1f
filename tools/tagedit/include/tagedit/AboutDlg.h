// AboutDlg.h -- CAboutDlg: the program's name, version and build.
#pragma once

#include <ui/Dialog.h>

// Holds its version texts as compile-time constants and does its own set-up in OnInitDialog.
class CAboutDlg : public CDialog {
    DECLARE_DYNAMIC(CAboutDlg)
public:
    static constexpr int kVersionId = 1072;
    static constexpr int kBuildId = 1073;
    static constexpr const char* kVersion = "3.1";
    // Repeats the 3.1 of kVersion as a separate literal, so a version change means editing both.
    static constexpr const char* kBuild = "(Build 3.1.0204.0400)";

    explicit CAboutDlg(wxWindow* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
};
