// CChannelComboBox.cpp -- the channel selection box.
#include <shellwx/CChannelComboBox.h>

#include <ui/MDIFrame.h>
#include <ui/Message.h>

#include <wx/app.h>

// Turns a choice in the box into a command for the active MDI child window, or for the main window
// when no child is active.
CChannelComboBox::CChannelComboBox(wxWindow* parent, wxPoint position, wxSize size)
    : wxChoice(parent, kId, position, size)
{
    Bind(wxEVT_CHOICE, &CChannelComboBox::onChoice, this);
}

void CChannelComboBox::onChoice(wxCommandEvent&)
{
    OnSelChange();
}

void CChannelComboBox::OnSelChange()
{
    const int index = GetSelection();
    // With nothing selected the index is -1 and no command goes out; entry 2 sends
    // kFirstChannelCommand + 2.
    if (index < 0 || index > 3)
        return;
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxWindow* target = main;
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(main))
        if (CMDIChildWnd* child = frame->MDIGetActive())
            target = child;
    if (target)
        ui::sendCommand(target, kFirstChannelCommand + index);
}
