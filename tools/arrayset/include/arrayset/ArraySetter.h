// arrayset/ArraySetter.h -- sets how many capillary arrays the instrument has: the INSTALLED
// ARRAYS line of the product INI file, after the installation, its revision and the instrument
// type were checked. The console is an interface so the dialogue can be driven without a terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arrayset {

/// The longest line taken at the prompt, in characters.
inline constexpr std::size_t kLongestLine = 4096;

class Console {
public:
    virtual ~Console() = default;
    virtual void write(std::string_view text) = 0;
    /// Drops keys typed before the prompt (a terminal only; piped input keeps every line).
    virtual void discardTypeAhead() = 0;
    /// One line without its line end; nullopt at the end of input. A line longer than kLongestLine
    /// comes back with kLongestLine + 1 characters and the rest of it unread.
    virtual std::optional<std::string> readLine() = 0;
    /// Waits for one key (nothing at the end of input).
    virtual void waitForKey() = 0;
};

/// Whether a revision text such as "2.4", "2.10" or "3.0" is at least `major`.`minor`, its parts
/// compared as numbers. Text without a leading number is no revision.
bool RevisionAtLeast(std::string_view revision, long major, long minor);

/// The section's lines with INSTALLED ARRAYS set to `count`: the line whose first tab-separated
/// field names it (in any case) is replaced, or the line is put first; other lines stay.
std::vector<std::string> SetInstalledArrays(const std::vector<std::string>& lines, int count);

/// The whole program: returns its exit status (0 after a write, 1 otherwise).
int RunArrayset(Console& console);

} // namespace arrayset
