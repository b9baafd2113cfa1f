// regwalk/Regwalk.h -- lists the values of one registry key, one line per value with its type,
// name and data, optionally replacing a piece of the string data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace regwalk {

/// The usage text, printed for a bad command line.
std::string UsageText();

/// `text` with the first occurrence of `find` (found without regard to case) replaced by
/// `replacement`; unchanged when `find` is empty or absent.
std::string ReplaceFirstNoCase(std::string_view text, std::string_view find, std::string_view replacement);

/// The whole program on its arguments (without the program name): appends what it prints to
/// `out` and returns the exit status (0 when every value was listed, 1 otherwise); the line that
/// says why it stopped (a key that cannot be opened, a value too long to list) goes to `error`.
int RunRegwalk(const std::vector<std::string>& args, std::string& out, std::string* error = nullptr);

} // namespace regwalk
