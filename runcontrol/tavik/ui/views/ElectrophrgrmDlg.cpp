// ElectrophrgrmDlg.cpp -- the "Electropherogram Attributes" dialog.
#include <tavikui/ElectrophrgrmDlg.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <utility>

#include <wx/checkbox.h>

namespace {

using ui::ControlKind;

// Edits a display range, either automatic or with a fixed maximum and minimum, and stores it in an
// ini file. The dialog works on copies and writes them back to the range only after OK. Two flags
// steer the exchange: one marks a checkbox change still to be handled, the other records whether
// the last full check of the limits passed. Switching autoscale on checks the limits and blanks
// the edits; switching it off brings the kept numbers back.
const ui::DialogTemplate kElectropherogram{
    CElectrophrgrmDlg::IDD,
    "Electropherogram Attributes",
    170,
    84,
    {
        {ControlKind::CheckBox, CElectrophrgrmDlg::IDC_AUTOSCALE, "&Autoscale:", 10, 8, 70, 10},
        {ControlKind::Static, -1, "Maximum:", 10, 27, 50, 9},
        {ControlKind::Edit, CElectrophrgrmDlg::IDC_MAXIMUM, "", 64, 25, 50, 13},
        {ControlKind::Static, -1, "Minimum:", 10, 45, 50, 9},
        {ControlKind::Edit, CElectrophrgrmDlg::IDC_MINIMUM, "", 64, 43, 50, 13},
        {ControlKind::DefaultButton, IDOK, "OK", 30, 64, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 90, 64, 50, 14},
    }};

} // namespace

CElectrophrgrmDlg::CElectrophrgrmDlg(std::string iniFile, wxWindow* parent)
    : CDialog(kElectropherogram, parent), m_iniFile(std::move(iniFile))
{
    m_range.Load(m_iniFile);
}

BOOL CElectrophrgrmDlg::OnInitDialog()
{
    m_nMaxWork = int(m_range.m_nMaximum);
    m_nMinWork = int(m_range.m_nMinimum);
    m_bAutoscaleCheck = m_range.m_bAutoscale ? 1 : 0;
    m_bAccepted = TRUE;
    m_bJustToggled = FALSE;
    // Every edit is filled once, then emptied again when autoscale disables them.
    CDataExchange fill(this, FALSE);
    // The fields are filled directly because DoDataExchange returns before the two limits when
    // autoscale is on.
    DDX_Check(&fill, IDC_AUTOSCALE, m_bAutoscaleCheck);
    DDX_Text(&fill, IDC_MINIMUM, m_nMinWork);
    DDX_Text(&fill, IDC_MAXIMUM, m_nMaxWork);
    enableEdits(!m_bAutoscaleCheck);
    if (wxWindow* box = GetDlgItem(IDC_AUTOSCALE))
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAutoscale(); });
    return TRUE;
}

void CElectrophrgrmDlg::enableEdits(BOOL enable)
{
    for (int id : {IDC_MAXIMUM, IDC_MINIMUM}) {
        wxWindow* edit = GetDlgItem(id);
        if (!edit)
            continue;
        edit->Enable(enable != FALSE);
        // Only the text goes; the work values stay in the members. Enabling does not restore the
        // text, so the caller has to fill the edits.
        if (!enable)
            ui::setWindowText(edit, "");
    }
}

void CElectrophrgrmDlg::DoDataExchange(CDataExchange* dx)
{
    if (!m_bJustToggled)
        DDX_Check(dx, IDC_AUTOSCALE, m_bAutoscaleCheck);
    // With autoscale already on, the edits are blank and there is nothing to read. The work values
    // and m_bAccepted keep what they had.
    if (m_bAutoscaleCheck && !m_bJustToggled)
        return;
    // Stays false unless every check below passes. The toggle mark is used up here too, even when
    // a check fails.
    m_bAccepted = FALSE;
    m_bJustToggled = FALSE;
    DDX_Text(dx, IDC_MINIMUM, m_nMinWork);
    DDV_MinMaxUInt(dx, IDC_MINIMUM, m_nMinWork, 0, 65535);
    DDX_Text(dx, IDC_MAXIMUM, m_nMaxWork);
    DDV_MinMaxUInt(dx, IDC_MAXIMUM, m_nMaxWork, 0, 65535);
    if (dx->failed() || !dx->m_bSaveAndValidate)
        return;
    // Equal limits are refused as well: 500 and 500 fail, 501 and 500 pass.
    if (m_nMaxWork <= m_nMinWork) {
        AfxMessageBox(kRangeOrderMessage, MB_OK | MB_ICONEXCLAMATION);
        if (wxWindow* edit = GetDlgItem(IDC_MAXIMUM))
            edit->SetFocus();
        dx->Fail();
        return;
    }
    m_bAccepted = TRUE;
}

void CElectrophrgrmDlg::OnAutoscale()
{
    auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_AUTOSCALE));
    if (!box)
        return;
    m_bJustToggled = TRUE;
    // The box's state is taken here: the exchange skips it while the toggle is pending.
    m_bAutoscaleCheck = box->GetValue() ? 1 : 0;
    if (m_bAutoscaleCheck) {
        // The typed limits must pass before the edits are emptied, since the members are then
        // their only copy. On failure the box is unticked again; SetValue sends no checkbox event,
        // so this handler is not re-entered.
        if (UpdateData(TRUE)) {
            enableEdits(FALSE);
        } else {
            box->SetValue(false);
            m_bAutoscaleCheck = 0;
        }
        return;
    }
    // A direct fill leaves m_bAccepted and the toggle mark alone, which going through
    // DoDataExchange would reset.
    CDataExchange fill(this, FALSE);
    DDX_Text(&fill, IDC_MINIMUM, m_nMinWork);
    DDX_Text(&fill, IDC_MAXIMUM, m_nMaxWork);
    enableEdits(TRUE);
}

void CElectrophrgrmDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
    // An exchange with autoscale on can succeed without checking the limits, so the flag from the
    // last full check decides whether anything is stored.
    if (!m_bAccepted)
        return;
    m_range.m_nMaximum = unsigned(m_nMaxWork);
    m_range.m_nMinimum = unsigned(m_nMinWork);
    m_range.m_bAutoscale = m_bAutoscaleCheck ? TRUE : FALSE;
    m_range.Save(m_iniFile);
}
