// DispXPrintOptionsDlg.cpp -- the Print Options dialog.
#include "display/DispXPrintOptionsDlg.h"

#include "display/ModeText.h"

#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

namespace blotara {
namespace {

using ui::ControlKind;

// Lets the user choose centring and scaling for printing. The template lays out the controls,
// OnInitDialog fills them from the caller's record, and OnOK writes the choices back before the
// dialog closes. The dialog holds a reference to the record, which therefore has to outlive it,
// and leaving with Cancel does not write to it. runPrintOptionsDialog wraps this in one modal call
// and returns its result.
const ui::DialogTemplate kPrintOptions{
    0,
    "Print Options",
    186,
    104,
    {
        {ControlKind::GroupBox, -1, "Center", 7, 4, 80, 64},
        {ControlKind::CheckBox, IDC_PRINT_CENTRE_VERTICALLY, "&Vertically", 14, 20, 68, 14},
        {ControlKind::CheckBox, IDC_PRINT_CENTRE_HORIZONTALLY, "&Horizontally", 14, 42, 68, 14},
        {ControlKind::GroupBox, -1, "Scaling", 94, 4, 86, 64},
        {ControlKind::RadioFirst, IDC_PRINT_SCALE_TO_FIT, "Scale to &Fit Page", 100, 16, 76, 14},
        {ControlKind::Radio, IDC_PRINT_MAGNIFICATION, "&Magnification", 100, 32, 76, 14},
        {ControlKind::DropList, IDC_PRINT_ZOOM_LIST, "", 112, 48, 60, 14},
        {ControlKind::DefaultButton, IDOK, "OK", 40, 80, 50, 16},
        {ControlKind::Button, IDCANCEL, "Cancel", 100, 80, 50, 16},
    }};

} // namespace

DispXPrintOptionsDlg::DispXPrintOptionsDlg(wxWindow* owner, PrintOptionsRecord& record)
    : CDialog(kPrintOptions, owner), m_record(record)
{ }

BOOL DispXPrintOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* v = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PRINT_CENTRE_VERTICALLY)))
        v->SetValue(m_record.centreVertically != 0);
    if (auto* h = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PRINT_CENTRE_HORIZONTALLY)))
        h->SetValue(m_record.centreHorizontally != 0);
    if (auto* fit = dynamic_cast<wxRadioButton*>(GetDlgItem(IDC_PRINT_SCALE_TO_FIT)))
        fit->SetValue(m_record.scaleToFitPage == 1);
    if (auto* mag = dynamic_cast<wxRadioButton*>(GetDlgItem(IDC_PRINT_MAGNIFICATION)))
        mag->SetValue(m_record.scaleToFitPage != 1);
    const PrintZoomList list = MakePrintZoomList(m_record.zoomFactor);
    // The values stand in the same order as the texts added to the list, which lets OnOK use the
    // selected index to look up the number.
    m_values = list.values;
    if (auto* zoom = dynamic_cast<wxChoice*>(GetDlgItem(IDC_PRINT_ZOOM_LIST))) {
        for (const std::string& t : list.texts)
            zoom->Append(wxString::FromUTF8(t));
        zoom->SetSelection(list.selected);
        // Choosing a magnification means printing at it.
        zoom->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
            if (auto* mag = dynamic_cast<wxRadioButton*>(GetDlgItem(IDC_PRINT_MAGNIFICATION)))
                mag->SetValue(true);
        });
    }
    if (wxWindow* ok = GetDlgItem(IDOK))
        ok->SetFocus();
    // FALSE tells the dialog code that the focus has already been set, here to OK, and must not be
    // moved to the first control.
    return FALSE;
}

void DispXPrintOptionsDlg::OnOK()
{
    // A control that cannot be found leaves its field in the record as it was.
    if (auto* v = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PRINT_CENTRE_VERTICALLY)))
        m_record.centreVertically = v->GetValue() ? 1 : 0;
    if (auto* h = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PRINT_CENTRE_HORIZONTALLY)))
        m_record.centreHorizontally = h->GetValue() ? 1 : 0;
    if (auto* fit = dynamic_cast<wxRadioButton*>(GetDlgItem(IDC_PRINT_SCALE_TO_FIT)))
        m_record.scaleToFitPage = fit->GetValue() ? 1 : 0;
    // This value stands when nothing is selected or the index lies outside the list. The result
    // goes into magnification, while the list was built from zoomFactor.
    m_record.magnification = 1.0F;
    if (auto* zoom = dynamic_cast<wxChoice*>(GetDlgItem(IDC_PRINT_ZOOM_LIST))) {
        const int i = zoom->GetSelection();
        if (i >= 0 && static_cast<std::size_t>(i) < m_values.size())
            m_record.magnification = static_cast<float>(m_values[static_cast<std::size_t>(i)]);
    }
    CDialog::OnOK();
}

int runPrintOptionsDialog(wxWindow* owner, PrintOptionsRecord& record)
{
    DispXPrintOptionsDlg dlg(owner, record);
    // The caller tells OK from Cancel by this result, and the record has changed only after OK.
    return dlg.DoModal();
}

} // namespace blotara
