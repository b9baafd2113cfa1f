// Commands.cpp -- accelerators, popup menus and the toolkit message box.
#include <ui/Commands.h>

#include <ui/Dialog.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <mutex>
#include <vector>
#include <utility>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h> // declares the base the generic dialog derives from
#include <wx/generic/msgdlgg.h>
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

namespace {

// One button of a box: the toolkit's identifier, the answer it gives, its label when the toolkit's
// own does not say it.
struct BoxButton {
    int id;
    int answer;
    const char* label;
};

// The buttons of a box type in their order (the first is MB_DEFBUTTON1's).
std::vector<BoxButton> buttonsOf(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{wxID_OK, IDOK, nullptr}, {wxID_CANCEL, IDCANCEL, nullptr}};
    case MB_ABORTRETRYIGNORE:
        return {
            {wxID_YES, IDABORT, "&Abort"}, {wxID_NO, IDRETRY, "&Retry"}, {wxID_CANCEL, IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{wxID_YES, IDYES, nullptr}, {wxID_NO, IDNO, nullptr}, {wxID_CANCEL, IDCANCEL, nullptr}};
    case MB_YESNO:
        return {{wxID_YES, IDYES, nullptr}, {wxID_NO, IDNO, nullptr}};
    case MB_RETRYCANCEL:
        return {{wxID_OK, IDRETRY, "&Retry"}, {wxID_CANCEL, IDCANCEL, nullptr}};
    default:
        return {{wxID_OK, IDOK, nullptr}};
    }
}

long iconStyleOf(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return wxICON_ERROR;
    case MB_ICONQUESTION:
        return wxICON_QUESTION;
    case MB_ICONEXCLAMATION:
        return wxICON_WARNING;
    case MB_ICONASTERISK:
        return wxICON_INFORMATION;
    default:
        return 0;
    }
}

int showWxMessageBox(std::string_view text, unsigned type)
{
    const std::vector<BoxButton> buttons = buttonsOf(type);
    // No parent: a box may outlive the window that was in front when it opened (the main frame
    // closed while an instrument error waits), and a child would be deleted with it.
    long style = iconStyleOf(type) | wxDIALOG_NO_PARENT;
    for (const BoxButton& b : buttons)
        style |= b.id == wxID_OK ? wxOK : b.id == wxID_CANCEL ? wxCANCEL : b.id == wxID_YES ? wxYES : wxNO;
    // The toolkit's own dialog, not the desktop's: its text and buttons are windows of ours, so a
    // box can be read, checked and answered like every other dialog.
    const std::string_view caption = messageBoxCaption();
    wxGenericMessageDialog dialog(nullptr, wxString::FromUTF8(text.data(), text.size()),
                                  !caption.empty() ? wxString::FromUTF8(caption.data(), caption.size())
                                  : wxTheApp       ? wxTheApp->GetAppDisplayName()
                                                   : wxString(),
                                  style);
    const auto label = [&](int id) {
        for (const BoxButton& b : buttons)
            if (b.id == id && b.label)
                return wxMessageDialogBase::ButtonLabel(b.label);
        return wxMessageDialogBase::ButtonLabel(id);
    };
    if ((type & MB_TYPEMASK) == MB_ABORTRETRYIGNORE)
        dialog.SetYesNoCancelLabels(label(wxID_YES), label(wxID_NO), label(wxID_CANCEL));
    else if ((type & MB_TYPEMASK) == MB_RETRYCANCEL)
        dialog.SetOKCancelLabels(label(wxID_OK), label(wxID_CANCEL));
    // The default button is the one the caller named, so Enter never confirms what the caller
    // made the second choice (a question whose safe answer is Cancel); the generic dialog knows
    // only its own defaults, so it is set once the buttons exist.
    const std::size_t chosen = (type & 0xF00) >> 8;
    const int defaultId = buttons[chosen < buttons.size() ? chosen : 0].id;
    dialog.Bind(wxEVT_INIT_DIALOG, [&dialog, defaultId](wxInitDialogEvent& event) {
        event.Skip();
        if (auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(defaultId))) {
            button->SetDefault();
            button->SetFocus();
        }
    });
    const int result = dialog.ShowModal();
    for (const BoxButton& b : buttons)
        if (b.id == result)
            return b.answer;
    // Closed without a button: the box's Cancel where it has one, else its first answer.
    for (const BoxButton& b : buttons)
        if (b.id == wxID_CANCEL)
            return b.answer;
    return buttons.front().answer;
}

} // namespace

void installWxMessageBoxes()
{
    setMessageBoxHandler(showWxMessageBox);
}

} // namespace ui
