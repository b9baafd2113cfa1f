// MorvelDlg.cpp -- the dialog base: readout colours, closing, and the Enter key.
#include <morvel/MorvelDlg.h>

#include <morvel/HelpHost.h>
#include <morvel/ScannerSettings.h>

#include <wx/checkbox.h>
#include <wx/event.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

namespace {

// Every dialog's Help button has this id.
constexpr int kHelp = 1113;

const wxColour kReadoutText(255, 255, 0);
const wxColour kReadoutBack(0, 0, 0);

wxColour colourOf(morvel::ReadoutColour c)
{
    switch (c) {
    case morvel::ReadoutColour::Red:
        return wxColour(255, 0, 0);
    case morvel::ReadoutColour::Green:
        return wxColour(0, 255, 0);
    case morvel::ReadoutColour::Yellow:
        break;
    }
    return kReadoutText;
}

bool isStatic(ui::ControlKind kind)
{
    return kind == ui::ControlKind::Static || kind == ui::ControlKind::StaticRight ||
           kind == ui::ControlKind::StaticSunken;
}

} // namespace

CMorvelDlg::CMorvelDlg(const ui::DialogTemplate& tpl, CMorvelDoc* doc, std::function<void()> closed)
    : CDialog(tpl, nullptr), m_doc(doc), m_closed(std::move(closed))
{ }

bool CMorvelDlg::IsColoredCtrl(int id) const
{
    return id != -1 && !(id >= 1325 && id <= 1333) && id != 1335 && id != 1339 && id != 1340;
}

BOOL CMorvelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const ui::ControlTemplate& c : dialogTemplate().controls) {
        if (!isStatic(c.kind) || !IsColoredCtrl(c.id))
            continue;
        if (wxWindow* control = GetDlgItem(c.id)) {
            control->SetForegroundColour(kReadoutText);
            control->SetBackgroundColour(kReadoutBack);
        }
    }
    for (const ui::ControlTemplate& c : dialogTemplate().controls)
        if (c.kind == ui::ControlKind::Edit)
            showEditState(c.id);
    OnClick(kHelp, [this] { onHelp(); });
    // Enter closes a dialog that has no default button of its own, as Close does.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !GetDefaultItem())
            OnOK();
        else
            event.Skip();
    });
    return TRUE;
}

void CMorvelDlg::ShowFields(const std::vector<morvel::NodeField>& fields)
{
    for (const morvel::NodeField& f : fields) {
        wxWindow* control = GetDlgItem(f.id);
        if (!control)
            continue;
        if (control->GetLabel() != wxString::FromUTF8(f.text))
            SetDlgItemText(f.id, f.text);
        if (control->GetForegroundColour() != colourOf(f.colour)) {
            control->SetForegroundColour(colourOf(f.colour));
            control->Refresh();
        }
    }
}

void CMorvelDlg::OnFocusLoss(int id, std::function<void()> handler)
{
    wxWindow* control = GetDlgItem(id);
    if (!control)
        return;
    control->Bind(wxEVT_KILL_FOCUS, [this, id, handler = std::move(handler)](wxFocusEvent& event) {
        event.Skip();
        // Closing takes the focus from the field too: that is no edit to check.
        if (m_closing || !IsShown())
            return;
        // While a refused field is being given the focus back, the field that loses it to the
        // message or to that field is not being left by the user. Checking it would refuse it
        // too when the two fields' rule ties them (the autofocus travel), and the focus would
        // swing between them for ever.
        if (m_refusing && m_refusing != id)
            return;
        m_refusing = 0;
        handler();
    });
}

bool CMorvelDlg::ValidateNumber(int id, int& value, const NumberCheck& check)
{
    const int typed = GetNumber(id);
    if (auto refusal = check(typed)) {
        SetNumber(id, value);
        RefuseLater(id, *refusal);
        return false;
    }
    value = typed;
    SetNumber(id, value);
    return true;
}

void CMorvelDlg::RefuseLater(int id, const std::string& message)
{
    // A message box or a focus change from inside the focus event would fight the toolkit's own
    // focus handling: both follow once the event is done.
    m_refusing = id;
    CallAfter([this, id, message] {
        if (m_closing)
            return;
        AfxMessageBox(message.c_str());
        if (wxWindow* control = GetDlgItem(id))
            control->SetFocus();
    });
}

void CMorvelDlg::OnSpin(int id, std::function<void(int)> step)
{
    auto* spin = dynamic_cast<wxSpinButton*>(GetDlgItem(id));
    if (!spin)
        return;
    // The arrows always move, whatever the button's own position: it stays in the middle.
    spin->SetRange(-1000000, 1000000);
    spin->SetValue(0);
    auto handler = [this, spin, step](int delta, wxSpinEvent& event) {
        event.Veto();
        spin->SetValue(0);
        if (!m_closing)
            step(delta);
    };
    spin->Bind(wxEVT_SPIN_UP, [handler](wxSpinEvent& e) { handler(1, e); });
    spin->Bind(wxEVT_SPIN_DOWN, [handler](wxSpinEvent& e) { handler(-1, e); });
}

void CMorvelDlg::SetNumber(int id, int value)
{
    const std::string text = std::to_string(value);
    if (GetDlgItemText(id) != text)
        SetDlgItemText(id, text);
}

int CMorvelDlg::GetNumber(int id) const
{
    return morvel::FieldNumber(GetDlgItemText(id));
}

void CMorvelDlg::Enable(int id, bool enable)
{
    if (wxWindow* control = GetDlgItem(id)) {
        control->Enable(enable);
        showEditState(id);
    }
}

void CMorvelDlg::showEditState(int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id));
    if (!edit || !IsColoredCtrl(id))
        return;
    // A field that takes no typing only shows a value, as the readouts do.
    const bool readout = !edit->IsThisEnabled() || !edit->IsEditable();
    const bool textChanged = edit->SetForegroundColour(readout ? kReadoutText : wxNullColour);
    const bool backChanged = edit->SetBackgroundColour(readout ? kReadoutBack : wxNullColour);
    if (textChanged || backChanged)
        edit->Refresh();
}

void CMorvelDlg::onHelp()
{
    const int context = HelpContext();
    if (context == 0)
        return;
    if (auto* frame = dynamic_cast<morvel::HelpHost*>(GetParent()))
        frame->ShowHelp(context);
}

void CMorvelDlg::SetCheck(int id, bool checked)
{
    wxWindow* control = GetDlgItem(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
        box->SetValue(checked);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(control))
        radio->SetValue(checked);
}

bool CMorvelDlg::IsChecked(int id) const
{
    wxWindow* control = GetDlgItem(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
        return box->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(control))
        return radio->GetValue();
    return false;
}

void CMorvelDlg::OnClick(int id, std::function<void()> handler)
{
    wxWindow* control = GetDlgItem(id);
    if (!control)
        return;
    auto run = [this, handler](wxCommandEvent&) {
        if (!m_closing)
            handler();
    };
    if (dynamic_cast<wxCheckBox*>(control))
        control->Bind(wxEVT_CHECKBOX, run);
    else if (dynamic_cast<wxRadioButton*>(control))
        control->Bind(wxEVT_RADIOBUTTON, run);
    else
        control->Bind(wxEVT_BUTTON, run);
}

void CMorvelDlg::OnOK()
{
    close();
}

void CMorvelDlg::OnCancel()
{
    close();
}

void CMorvelDlg::close()
{
    if (m_closing)
        return;
    m_closing = true;
    if (m_closed)
        m_closed();
    Destroy();
}
