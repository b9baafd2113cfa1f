// ModalState.h -- windows told when the program enters and leaves a modal state (a modal dialog
// or message box of the toolkit or of ours), so floating tool windows can refuse input meanwhile.
#pragma once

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

} // namespace ui
