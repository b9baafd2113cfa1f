// shell/HomePage.h -- the maker's home page and the browser command line the registry names for
// web pages, used when the desktop cannot open the page itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace blotara {

/// The address Help > Home Page opens.
inline constexpr const char* kHomePageAddress = "http://www.vantorel.com/";

/// Copies the default value of `key` (at most 260 bytes, the rest dropped) into `value` and
/// returns 0, or returns the non-zero error of opening the key, `value` then left alone.
int QueryRegistryDefault(const std::string& key, std::string& value);

/// The command line that opens `address` in the browser the registry names for ".htm" files:
/// the open command of that file type, cut at its first quoted %1 (at the quote) or else at its
/// first bare %1, followed by one blank and the address. None when either key cannot be opened.
std::optional<std::string> BrowserCommandLine(const std::string& address);

/// The words of a command line as the window system starts it: blanks separate them, double
/// quotes group blanks into a word and are dropped.
std::vector<std::string> CommandLineWords(const std::string& line);

} // namespace blotara
