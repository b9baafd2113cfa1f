// MessageBox.h -- the message box as the suite's code calls it, with a handler a program or test can install.
#pragma once

#include <ui/MessageBoxTypes.h>

#include <functional>
#include <string_view>

/// Shows `text` with the buttons and icon of `type` and returns the button chosen (IDOK ...).
/// Without an installed handler the text goes to standard error as one line and the answer is IDOK.
/// A null `text` is shown as an empty text.
int AfxMessageBox(const char* text, unsigned type = MB_OK);

namespace ui {

/// The window API's message box with a caption of the caller's: `text` shown as AfxMessageBox
/// shows it, in a box titled `caption` where AfxMessageBox's boxes carry the program's name.
int messageBox(const char* text, const char* caption, unsigned type = MB_OK);
/// The caption of the box being shown on this thread (for the handler that shows it): empty for
/// AfxMessageBox's boxes.
std::string_view messageBoxCaption();

using MessageBoxHandler = std::function<int(std::string_view text, unsigned type)>;

/// Routes every later AfxMessageBox to `handler` (a window program shows a dialog, a test records
/// the text and scripts the answer); an empty handler restores the standard-error default.
/// Returns the handler that was installed before, so a caller can put it back. Thread-safe; the
/// handler itself is called without the internal lock held, so it may show further boxes.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);
/// Hears each AfxMessageBox open (true) and close (false) around whatever handler shows it, as
/// the application object hears every box of the framework; boxes of the window API
/// (messageBox) go past it. Returns the watcher it replaced; an empty one hears nothing.
using MessageBoxWatcher = std::function<void(bool showing)>;
MessageBoxWatcher setMessageBoxWatcher(MessageBoxWatcher watcher);

} // namespace ui
