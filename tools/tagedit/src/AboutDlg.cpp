// AboutDlg.cpp -- the about box.
#include <tagedit/AboutDlg.h>

#include <ui/DialogTemplate.h>

IMPLEMENT_DYNAMIC(CAboutDlg, CDialog)

namespace {

constexpr int kVersionId = 1072;

const ui::DialogTemplate kTemplate{
    100,
    "About Tagedit",
    180,
    62,
    {
        {ui::ControlKind::Static, -1, "Tagedit", 10, 10, 110, 10},
        {ui::ControlKind::Static, kVersionId, "", 10, 24, 110, 10},
        {ui::ControlKind::Static, -1, "Sample header editor of the Corvex suite", 10, 38, 160, 10},
        {ui::ControlKind::DefaultButton, IDOK, "OK", 128, 8, 44, 14},
    },
};

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : CDialog(kTemplate, parent) { }

std::string CAboutDlg::VersionText()
{
    return std::string("Version ") + TAGEDIT_SUITE_VERSION;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kVersionId, VersionText());
    return TRUE;
}
