// Messages.cpp -- the main-window sender, the automation routing of messages and text formatting.
#include <platewise/Messages.h>

#include <ui/MessageBox.h>
#include <ui/StringTable.h>

#include <mutex>
#include <utility>

namespace platewise {

namespace {
std::mutex g_senderLock;
MainWindowSender g_sender;
int g_automation = 0;
} // namespace

MainWindowSender setMainWindowSender(MainWindowSender sender)
{
    std::lock_guard lock(g_senderLock);
    // Hands back the previous sender, so the caller can restore it later.
    return std::exchange(g_sender, std::move(sender));
}

LRESULT sendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    MainWindowSender sender;
    {
        // Only the copying is locked. The sender runs outside the lock, so it may install another
        // sender without blocking itself.
        std::lock_guard lock(g_senderLock);
        sender = g_sender;
    }
    return sender ? sender(message, wParam, lParam) : 0;
}

void setAutomation(int automation)
{
    g_automation = automation;
}

int isAutomation()
{
    return g_automation;
}

int showMessage(const char* text, unsigned type)
{
    if (!g_automation)
        return AfxMessageBox(text, type);
    // In automation nobody answers a box: the text goes to the main window, null as empty text,
    // and the result is 0.
    sendToMainWindow(kMsgAutomationText, WPARAM(type), LPARAM(text ? text : ""));
    return 0;
}

int MessageSuppression::show(const char* text, unsigned type)
{
    if (hasShown())
        return 0;
    // Marked before showing, so a repeat arriving while the box is open is already held back.
    setShown();
    return showMessage(text, type);
}

std::string formatText(std::string_view text, std::initializer_list<std::string_view> args)
{
    return ui::formatString(text, args);
}

} // namespace platewise
