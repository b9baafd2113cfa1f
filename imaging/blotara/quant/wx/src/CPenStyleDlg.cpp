// CPenStyleDlg.cpp -- template 168, the colour button with its sample, and the size check of OK.
#include "quantwx/CPenStyleDlg.h"

#include "DialogItemInt.h"
#include "quantwx/ColourChooser.h"

#include <ui/MessageBox.h>

#include <wx/textctrl.h>

#include <string>
#include <utility>

// Lets the user choose a pen colour and a pen size from 1 to 9. The dialog opens on the values
// that penColor and penSize hold at that moment. A chosen colour goes into penColor at once and is
// shown in the sample, whereas penSize changes only when OK accepts the number. A refused size
// leaves the dialog open.
IMPLEMENT_DYNAMIC(CPenStyleDlg, CXModalDlg)

namespace {

using ui::ControlKind;

const ui::DialogTemplate& penStyleTemplate()
{
    static const ui::DialogTemplate tpl{168,
                                        "Pen Style",
                                        146,
                                        62,
                                        {
                                            {ControlKind::Button, IDC_PEN_COLOR, "&Color:", 7, 7, 40, 14},
                                            {ControlKind::Placeholder, IDC_PEN_SAMPLE, "", 52, 7, 36, 14},
                                            {ControlKind::Static, -1, "Si&ze:", 7, 31, 40, 10},
                                            {ControlKind::Edit, IDC_PEN_SIZE, "", 52, 29, 20, 13},
                                            {ControlKind::DefaultButton, IDOK, "&OK", 96, 7, 44, 14},
                                            {ControlKind::Button, IDCANCEL, "&Cancel", 96, 25, 44, 14},
                                            {ControlKind::Button, IDC_PEN_HELP, "&Help", 96, 43, 44, 14},
                                        }};
    return tpl;
}

} // namespace

CPenStyleDlg::CPenStyleDlg(wxWindow* parent) : CXModalDlg(penStyleTemplate(), parent) { }

// Passes on to the chooser shared by the whole process, so a replacement also serves
// CObjectAttributesDlg. The previous chooser is returned, which lets the caller put it back.
CPenStyleDlg::ColourChooser CPenStyleDlg::setColourChooser(ColourChooser replacement)
{
    return quantwx::setColourChooser(std::move(replacement));
}

BOOL CPenStyleDlg::OnInitDialog()
{
    CXModalDlg::OnInitDialog();
    if (wxWindow* help = GetDlgItem(IDC_PEN_HELP))
        help->Hide();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnColor(); }, ui::wxIdOf(IDC_PEN_COLOR));
    showSample();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_PEN_SIZE))) {
        // One character is enough for the range 1 to 9 that OnOK accepts.
        edit->SetMaxLength(1);
        edit->ChangeValue(std::to_string(penSize));
    }
    return TRUE;
}

void CPenStyleDlg::showSample()
{
    if (wxWindow* sample = GetDlgItem(IDC_PEN_SAMPLE)) {
        sample->SetBackgroundColour(wxColour(GetRValue(penColor), GetGValue(penColor), GetBValue(penColor)));
        sample->Show();
        sample->Refresh();
    }
}

void CPenStyleDlg::OnColor()
{
    const std::optional<COLORREF> chosen = quantwx::chooseColour(penColor);
    // Cancelling, or choosing the same colour again, leaves penColor and the sample as they are.
    if (!chosen || *chosen == penColor)
        return;
    penColor = *chosen;
    showSample();
}

void CPenStyleDlg::OnOK()
{
    const int size = quantwx::dialogItemInt(GetDlgItemText(IDC_PEN_SIZE));
    // Returning before EndDialog keeps the dialog open and penSize unchanged. The message gets 0
    // and 10, the nearest values outside the range.
    if (size < 1 || size > 9) {
        AfxMessageBox(quantwx::formatBounds(kBadSize, 0, 10).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    penSize = size;
    EndDialog(IDOK);
}
