// Messages.h -- how Platewise talks to the user and to the run-control program's main window
// without a window toolkit: the main window is reached through a sender the program installs.
#pragma once

#include <ui/Types.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platewise {

// Messages sent, synchronously, to the main window. They carry pointers valid only during the call,
// which is why they are never posted.
inline constexpr UINT kMsgAutomationText = 0x433; ///< wParam message-box type, lParam the text
inline constexpr UINT kMsgPlateRemoved = 0x434;
inline constexpr UINT kMsgLeaveEditMode = 0x435;
inline constexpr UINT kMsgFileError = 0x436; ///< wParam the text of a plate-file read error

using MainWindowSender = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
/// Installs what delivers messages to the main window (the program's frame); returns the one it
/// replaces. Without one, messages go nowhere and answer 0.
MainWindowSender setMainWindowSender(MainWindowSender sender);
LRESULT sendToMainWindow(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

/// The process-wide automation flag of the plate catalog.
void setAutomation(int automation);
int isAutomation();

/// Outside automation a message box with `type` and its answer; in automation the text goes to
/// the main window as kMsgAutomationText and the answer is 0, which matches no button.
int showMessage(const char* text, unsigned type);

/// Suppression while a value is being modified: a message is shown only while none has been shown
/// since the modification began. The flags belong to the plate catalog box.
struct MessageSuppression {
    int modifying = 0;
    int shown = 0;
    void setModifying(int b)
    {
        modifying = b;
        shown = 0;
    }
    void setShown()
    {
        if (modifying)
            shown = 1;
    }
    int hasShown() const { return modifying && shown; }
    /// Shows the text unless suppressed (answer 0 then) and notes that it was shown.
    int show(const char* text, unsigned type);
};

/// A string-table text with "%1", "%2", "%3" replaced by the arguments in order.
std::string formatText(std::string_view text, std::initializer_list<std::string_view> args);

} // namespace platewise
