// MorvelHelp.h -- where the monitor's help book lies and which of its pages belongs to a dialog's
// help context.
#pragma once

#include <filesystem>
#include <string>

namespace morvel {

/// The book's file name; it lies beside the program.
inline constexpr const char* kHelpBookName = "morvel.htb";

/// Where the book is looked for: beside the running program.
std::filesystem::path HelpBookPath();
/// The page about a help context (a dialog's template number); empty for a context the book
/// has no page for.
std::string HelpPageOf(int context);

} // namespace morvel
