// ConsoleMessageBox.h -- message boxes of a console program: asked on the terminal when someone can
// answer, else printed, logged and answered at once.
#pragma once

#include <ui/MessageBox.h>

#include <cstdio>
#include <functional>
#include <string_view>

namespace ui {

struct ConsoleMessageBoxOptions {
    /// Whether a person can answer now (a terminal, and the program not run unattended); asked at
    /// every box. Unset means never.
    std::function<bool()> interactive;
    /// Receives the text of every box answered without asking.
    std::function<void(std::string_view text)> log;
    std::FILE* in = stdin;
    std::FILE* out = stderr;
};

/// The answer of a box nobody can be asked: OK for a box with only OK, otherwise the button that
/// does not go on (No, Cancel, Abort).
int unattendedAnswer(unsigned type);

/// A handler for setMessageBoxHandler. Interactive: prints the text and the buttons' initials and
/// reads a line; a line that names no button, or the end of the input, gives unattendedAnswer.
/// Otherwise: prints the text, hands it to `log` and answers unattendedAnswer.
MessageBoxHandler consoleMessageBoxHandler(ConsoleMessageBoxOptions options);

} // namespace ui
