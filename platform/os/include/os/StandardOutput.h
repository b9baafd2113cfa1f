// StandardOutput.h -- a console program's standard output checked like any file it writes: a write
// that fails (a full device, a closed pipe) ends the program with one line and status 1.
#pragma once

#include <string>
#include <string_view>

namespace os {

/// Writes `text` whole to standard output (descriptor 1). False when a write failed; the first
/// failure in the process writes "<program>: cannot write the standard output: <reason>" on
/// standard error, later ones write nothing more.
[[nodiscard]] bool writeStandardOutput(std::string_view program, std::string_view text) noexcept;

/// Flushes the C streams and std::cout, then tells whether everything a program wrote through them
/// (or through writeStandardOutput) reached standard output: false after the line above when a
/// write failed, then or earlier. A program calls it last and ends with status 1 on false.
[[nodiscard]] bool finishStandardOutput(std::string_view program) noexcept;

/// `name` with each control character (C0 and DEL) written as \n, \r, \t or \xHH, so that a file
/// name or a value from outside stays one line and moves no cursor in a message or log line.
std::string printableName(std::string_view name);

} // namespace os
