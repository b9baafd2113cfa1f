// MorvelDlg.cpp -- the dialog base: readout colours, closing, and the Enter key.
#include <morvel/MorvelDlg.h>

#include <wx/event.h>

namespace {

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
