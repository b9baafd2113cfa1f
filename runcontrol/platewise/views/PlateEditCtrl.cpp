// PlateEditCtrl.cpp -- the key handling of the plate-ID field.
#include <platewise/PlateEditCtrl.h>

#include <ui/Message.h>

// Watches an existing text control and, at each key release, lets m_entry decide whether the plate
// ID is complete. If so, the shortened text is written back and m_nMsg goes to the parent. The
// bindings are removed when another control is attached or this object ends, and the pointer is
// dropped if the control is destroyed first.
BOOL CPlateEditCtrl::SubclassDlgItem(UINT id, wxWindow* parent)
{
    return parent ? Attach(dynamic_cast<wxTextCtrl*>(parent->FindWindow(int(id)))) : FALSE;
}

CPlateEditCtrl::~CPlateEditCtrl()
{
    detach();
}

BOOL CPlateEditCtrl::Attach(wxTextCtrl* edit)
{
    if (!edit)
        return FALSE;
    detach();
    m_pEdit = edit;
    edit->Bind(wxEVT_KEY_UP, &CPlateEditCtrl::onKeyUp, this);
    edit->Bind(wxEVT_DESTROY, &CPlateEditCtrl::onDestroy, this);
    return TRUE;
}

void CPlateEditCtrl::detach()
{
    if (!m_pEdit)
        return;
    m_pEdit->Unbind(wxEVT_KEY_UP, &CPlateEditCtrl::onKeyUp, this);
    m_pEdit->Unbind(wxEVT_DESTROY, &CPlateEditCtrl::onDestroy, this);
    m_pEdit = nullptr;
}

void CPlateEditCtrl::onDestroy(wxWindowDestroyEvent& e)
{
    // Destroy events of child windows travel up to their parents, so the origin is compared first.
    if (e.GetEventObject() == m_pEdit)
        m_pEdit = nullptr;
    e.Skip();
}

void CPlateEditCtrl::onKeyUp(wxKeyEvent& e)
{
    e.Skip();
    wxTextCtrl* edit = m_pEdit;
    if (!edit)
        return;
    std::string text = edit->GetValue().ToStdString();
    const int key = e.GetKeyCode();
    const bool enterOrEscape = key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE;
    const std::string before = text;
    if (!m_entry.onKeyUp(enterOrEscape, text))
        return;
    if (text != before) {
        // ChangeValue, unlike SetValue, sends no text event.
        edit->ChangeValue(text);
        edit->SetInsertionPointEnd();
    }
    // Stays set while the parent handles the message and the focus moves on.
    m_bSending = TRUE;
    wxWindow* parent = edit->GetParent();
    const LRESULT handled = ui::sendMessage(parent, m_nMsg, 0, 0);
    // Nothing here answers the dialog's "next control" message itself: the field moves on.
    if (m_nMsg == kNextDialogControl && !handled)
        edit->Navigate();
    m_bSending = FALSE;
}
