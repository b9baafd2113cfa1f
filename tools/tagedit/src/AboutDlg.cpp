// AboutDlg.cpp -- the about box.
#include <tagedit/AboutDlg.h>

#include <ui/DialogTemplate.h>

// Shows a fixed about box whose template leaves two text fields empty; OnInitDialog fills them
// with the version and build constants of CAboutDlg.
IMPLEMENT_DYNAMIC(CAboutDlg, CDialog)

namespace {

const ui::DialogTemplate kAboutTemplate{
    100,
    "About Tagedit",
    180,
    62,
    {
        {ui::ControlKind::Static, -1, "Tagedit Version", 10, 10, 62, 10},
        {ui::ControlKind::Static, CAboutDlg::kVersionId, "", 72, 10, 40, 10},
        {ui::ControlKind::Static, CAboutDlg::kBuildId, "", 10, 24, 110, 10},
        {ui::ControlKind::Static, -1, "Sample header editor of the Corvex suite", 10, 38, 160, 10},
        {ui::ControlKind::DefaultButton, IDOK, "OK", 128, 8, 44, 14},
    },
};

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : CDialog(kAboutTemplate, parent) { }

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kVersionId, kVersion);
    SetDlgItemText(kBuildId, kBuild);
    // TRUE leaves the choice of the first focused control to the dialog, as this method sets no
    // focus itself.
    return TRUE;
}
