// AutomationMsgDlg.cpp -- the waiting-for-the-controlling-program notice.
#include <tavikui/AutomationMsgDlg.h>

#include <tavikui/ShellStrings.h>

#include <ui/DialogTemplate.h>

#include <algorithm>

#include <wx/textctrl.h>

namespace {

using ui::ControlKind;

// Shows a message that has to be answered in the controlling program, so the template has no
// buttons. SetText reduces the message to one line and stores it, and OnInitDialog copies it into
// the text box that replaces the placeholder. The text has to be set before that: a later call
// changes only the stored string, not the box.
const ui::DialogTemplate kAutomationMsgTemplate{
    CAutomationMsgDlg::IDD,
    tavik::kStr57344,
    260,
    92,
    {
        {ControlKind::Static, -1, "Please react on this message in the controlling software ...", 7, 7, 246,
         10},
        {ControlKind::Placeholder, CAutomationMsgDlg::IDC_MESSAGE, "", 7, 21, 246, 64},
    }};

} // namespace

CAutomationMsgDlg::CAutomationMsgDlg(wxWindow* parent) : CDialog(kAutomationMsgTemplate, parent) { }

std::string CAutomationMsgDlg::OneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\x10'; }, ' ');
    return text;
}

void CAutomationMsgDlg::SetText(const char* text)
{
    // A null pointer keeps the text stored before.
    if (text)
        m_csText = OneLine(text);
}

BOOL CAutomationMsgDlg::OnInitDialog()
{
    // A read-only box of several lines, so a long message wraps and can be scrolled.
    ui::replacePlaceholder(GetDlgItem(IDC_MESSAGE), [this](const wxPoint& pos, const wxSize& size) {
        return new wxTextCtrl(this, IDC_MESSAGE, wxString::FromUTF8(m_csText), pos, size,
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    });
    return CDialog::OnInitDialog();
}

void CAutomationMsgDlg::OnShowWindow(BOOL show, UINT)
{
    if (!show)
        return;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_MESSAGE))) {
        // Each showing starts at the top of a long message, with nothing selected.
        edit->SetSelection(0, 0);
        edit->ShowPosition(0);
    }
}
