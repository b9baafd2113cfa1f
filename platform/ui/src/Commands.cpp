// Commands.cpp -- accelerators, popup menus and the toolkit message box.
#include <ui/Commands.h>

#include <ui/Dialog.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <mutex>
#include <utility>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/textentry.h>

namespace ui {

void installAccelerators(wxWindow* window, std::vector<Accelerator> table)
{
    if (isReinitialisingDialog(window))
        return; // bound at the dialog's first opening
    window->Bind(wxEVT_CHAR_HOOK, [window, table = std::move(table)](wxKeyEvent& event) {
        // Keys without Ctrl or Alt belong to a text being edited (Delete deletes a character).
        const bool editing = dynamic_cast<wxTextEntry*>(wxWindow::FindFocus()) != nullptr;
        if (editing && !(event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT))) {
            event.Skip();
            return;
        }
        for (const Accelerator& a : table) {
            if (event.GetKeyCode() == a.key && event.GetModifiers() == a.modifiers) {
                sendCommand(window, a.command);
                return;
            }
        }
        event.Skip();
    });
}

void enableMenuItemByPosition(wxMenu& menu, std::size_t position, bool enable)
{
    if (wxMenuItem* item = menu.FindItemByPosition(position))
        item->Enable(enable);
}

namespace {

std::mutex& popupLock()
{
    static std::mutex lock;
    return lock;
}

PopupMenuHandler& popupHandler()
{
    static PopupMenuHandler handler;
    return handler;
}

} // namespace

PopupMenuHandler setPopupMenuHandler(PopupMenuHandler handler)
{
    std::lock_guard<std::mutex> guard(popupLock());
    return std::exchange(popupHandler(), std::move(handler));
}

void trackPopupMenu(wxWindow* owner, wxMenu& menu, wxPoint screenPoint)
{
    PopupMenuHandler handler;
    {
        std::lock_guard<std::mutex> guard(popupLock());
        handler = popupHandler();
    }
    if (!handler) {
        // The toolkit's menu sends the chosen command to the owner itself.
        owner->PopupMenu(&menu, owner->ScreenToClient(screenPoint));
        return;
    }
    const int command = handler(menu, screenPoint);
    wxMenuItem* item = command ? menu.FindItem(command) : nullptr;
    if (item && item->IsEnabled())
        sendCommand(owner, command);
}

void installWxMessageBoxes()
{
    setMessageBoxHandler([](std::string_view text, unsigned type) {
        long style = 0;
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            style = wxOK | wxCANCEL;
            break;
        case MB_YESNO:
            style = wxYES_NO;
            break;
        case MB_YESNOCANCEL:
            style = wxYES_NO | wxCANCEL;
            break;
        default:
            style = wxOK;
            break;
        }
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            style |= wxICON_ERROR;
            break;
        case MB_ICONQUESTION:
            style |= wxICON_QUESTION;
            break;
        case MB_ICONEXCLAMATION:
            style |= wxICON_WARNING;
            break;
        case MB_ICONASTERISK:
            style |= wxICON_INFORMATION;
            break;
        default:
            break;
        }
        if ((type & 0xF00) == MB_DEFBUTTON2 && (style & wxYES_NO))
            style |= wxNO_DEFAULT;
        wxMessageDialog dialog(nullptr, wxString::FromUTF8(text.data(), text.size()),
                               wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), style);
        switch (dialog.ShowModal()) {
        case wxID_YES:
            return IDYES;
        case wxID_NO:
            return IDNO;
        case wxID_CANCEL:
            return IDCANCEL;
        default:
            return IDOK;
        }
    });
}

} // namespace ui
