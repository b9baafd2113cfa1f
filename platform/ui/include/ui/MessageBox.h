// MessageBox.h -- the message box as the suite's code calls it, with a handler a program or test can install.
#pragma once

#include <functional>
#include <string_view>

// Button sets, icons and modality bits of the message box type word.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;

inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_ICONMASK = 0xF0;

inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;
inline constexpr unsigned MB_TOPMOST = 0x40000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

/// Shows `text` with the buttons and icon of `type` and returns the button chosen (IDOK ...).
/// Without an installed handler the text goes to standard error as one line and the answer is IDOK.
/// A null `text` is shown as an empty text.
int AfxMessageBox(const char* text, unsigned type = MB_OK);

namespace ui {

/// The answer of the default button of a box of `type`: the MB_DEFBUTTONn of its button set, the
/// first button when it has fewer (IDOK for an unknown set).
int defaultAnswer(unsigned type);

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
