// SetAllCellsDlg.cpp -- the value dialog of the sample windows.
#include <cellform/SetAllCellsDlg.h>

namespace {

const ui::DialogTemplate kTemplate{
    26502,
    "Set All Selected Cells",
    187,
    54,
    {
        {ui::ControlKind::Static, IDC_STATIC, "Value:", 7, 10, 24, 8},
        {ui::ControlKind::Edit, 26555, "", 34, 7, 146, 14},
        {ui::ControlKind::DefaultButton, IDOK, "OK", 76, 33, 50, 14},
        {ui::ControlKind::Button, IDCANCEL, "Cancel", 130, 33, 50, 14},
    },
};

} // namespace

CSetAllCellsDlg::CSetAllCellsDlg(wxWindow* parent) : CDialog(kTemplate, parent) { }

BOOL CSetAllCellsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(26555)->SetFocus();
    // FALSE follows the MFC convention for a handler that has set the focus itself; TRUE would let
    // the framework choose the control.
    return FALSE;
}

void CSetAllCellsDlg::DoDataExchange(CDataExchange* dx)
{
    // The direction is held by dx, so this one line both fills the edit from m_value and reads it
    // back.
    DDX_Text(dx, 26555, m_value);
}
