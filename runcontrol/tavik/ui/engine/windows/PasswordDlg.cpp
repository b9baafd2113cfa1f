// PasswordDlg.cpp -- the run-control password prompt.
#include <tavikcore/EngineStrings.h>
#include <tavikcore/Password.h>
#include <tavikui/PasswordDlg.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <wx/textctrl.h>

namespace {

using ui::ControlKind;

// Asks for the run-control password and closes with IDOK only when CheckRunControlPassword accepts
// it. OnOK pulls the field into m_csPassword through DoDataExchange, and a wrong entry leaves the
// dialog open for another try.
const ui::DialogTemplate kPassword{
    CPasswordDlg::IDD,
    "Enter Password:",
    160,
    46,
    {
        {ControlKind::Placeholder, CPasswordDlg::IDC_PASSWORD, "", 7, 7, 146, 13},
        {ControlKind::DefaultButton, IDOK, "OK", 22, 26, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 88, 26, 50, 14},
    }};

} // namespace

CPasswordDlg::CPasswordDlg(wxWindow* parent) : CDialog(kPassword, parent) { }

BOOL CPasswordDlg::OnInitDialog()
{
    // The template has no password field of its own: the placeholder's place takes one.
    ui::replacePlaceholder(GetDlgItem(IDC_PASSWORD), [this](const wxPoint& pos, const wxSize& size) {
        return new wxTextCtrl(this, IDC_PASSWORD, wxString(), pos, size, wxTE_PASSWORD);
    });
    // Called after the swap, so the real field is in place when the base class sets the dialog up.
    CDialog::OnInitDialog();
    if (wxWindow* edit = GetDlgItem(IDC_PASSWORD))
        edit->SetFocus();
    // FALSE tells the framework that the focus has already been set.
    return FALSE;
}

void CPasswordDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_PASSWORD, m_csPassword);
}

void CPasswordDlg::OnOK()
{
    // The check below reads m_csPassword, which is current only after this transfer.
    if (!UpdateData(TRUE))
        return;
    if (tavik::CheckRunControlPassword(m_csPassword)) {
        EndDialog(IDOK);
        return;
    }
    AfxMessageBox(tavik::kStr137, MB_OK);
    // Member and field are both emptied, so the next try starts from nothing.
    m_csPassword.clear();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_PASSWORD))) {
        edit->Clear();
        edit->SetFocus();
    }
}
