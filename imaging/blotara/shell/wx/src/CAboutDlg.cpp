// CAboutDlg.cpp -- the About box: program name, version and build, and a short notice.
#include <shellwx/CAboutDlg.h>

#include <ui/DialogTemplate.h>

IMPLEMENT_DYNAMIC(CAboutDlg, CDialog)

namespace {

const ui::DialogTemplate kAboutTemplate{
    100,
    "About Blotara",
    210,
    70,
    {
        {ui::ControlKind::Static, CAboutDlg::kVersionId, CAboutDlg::kVersionText, 10, 10, 140, 10},
        {ui::ControlKind::Static, -1, "Quantitation of gel and blot images.", 10, 26, 140, 10},
        {ui::ControlKind::Static, -1, "All rights reserved.", 10, 40, 140, 10},
        {ui::ControlKind::DefaultButton, IDOK, "OK", 158, 8, 44, 14},
    },
};

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : CDialog(kAboutTemplate, parent) { }
