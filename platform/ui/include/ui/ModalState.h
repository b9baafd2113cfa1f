// ModalState.h -- windows told when the program enters and leaves a modal state (a modal dialog
// or message box of the toolkit or of ours), so floating tool windows can refuse input meanwhile.
#pragma once

#include <functional>

namespace ui {

/// A window that takes part in the program's modal states. While it exists it is told when the
/// outermost modal dialog starts (BeginModalState) and when it ends (EndModalState); nested
/// dialogs do not tell it again. A window made while a dialog is open is told only of the end.
class ModalStateWindow {
public:
    ModalStateWindow();
    ModalStateWindow(const ModalStateWindow&) = delete;
    ModalStateWindow& operator=(const ModalStateWindow&) = delete;
    virtual ~ModalStateWindow();

    virtual void BeginModalState() = 0;
    virtual void EndModalState() = 0;
};

/// Whether a modal dialog is open now.
bool inModalState();

/// Ends every modal dialog of the toolkit open now as its Cancel button would (each loop returns
/// wxID_CANCEL) and false when none was open. The loops return only when the event loop runs again.
bool cancelModalDialogs();

/// Runs `then` from the event loop once no modal dialog is open, cancelling those that are (and
/// those their callers open next) first. A window deleted while a dialog's loop runs on the stack
/// below it (a frame closed with a dialog it parents open) would have that loop, and the caller
/// that owns the dialog, return into freed memory: a program that closes on its own accord goes
/// through here.
void afterModalDialogs(std::function<void()> then);

} // namespace ui
