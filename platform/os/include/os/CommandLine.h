// CommandLine.h -- one command line split into an argument vector by the rules programs written
// for the other platform expect, so a line stored in a script or setting starts the same program
// with the same arguments here. No shell ever sees the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

/// Splits `line` into arguments. Blanks and tabs separate arguments outside double quotes.
/// The first argument (the program) ends at the first blank or tab outside quotes; its quotes
/// only group and its backslashes are kept as they are, so "C:\dir\" names a folder.
/// Every later argument follows the quoting rules:
///   - 2n backslashes before a double quote give n backslashes, and the quote opens or closes a
///     quoted part; 2n+1 backslashes before a double quote give n backslashes and a literal quote;
///   - backslashes not before a double quote are kept as they are;
///   - inside a quoted part, two double quotes give one literal quote and the part stays open;
///   - "" outside a quoted part is an empty argument.
/// An unclosed quote runs to the end of the line. A line of only blanks gives no argument.
std::vector<std::string> splitCommandLine(std::string_view line);

/// `arg` in double quotes, its quotes and the backslashes before them escaped, so that
/// splitCommandLine gives it back whole as one argument after the first, whatever it holds.
std::string quoteArgument(std::string_view arg);

} // namespace os
