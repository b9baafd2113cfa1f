// DriverCommandLine.h -- the command-line conventions the test drivers share: --help on standard
// output, an unknown option or a wrong count of operands named on standard error with status 2,
// and standard output checked before a driver ends.
#pragma once

#include <os/RegularFile.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <string>
#include <string_view>

namespace quantdriver {

/// Reads the driver's command line. `usage` is the one usage line (without "usage: " and the end
/// of line), `help` what --help prints after it. Returns the status to end with at once, or -1
/// when the `least` to `most` operands are there and the driver goes on. A word beginning with "-"
/// and a letter, or with "--", is an option; "-5" is an operand (a negative number).
inline int readCommandLine(const char* name, std::string_view usage, std::string_view help, int argc,
                           char** argv, int least, int most)
{
    for (int a = 1; a < argc; ++a) {
        const std::string_view word = argv[a];
        if (word == "--help") {
            std::printf("usage: %.*s\n%.*s", static_cast<int>(usage.size()), usage.data(),
                        static_cast<int>(help.size()), help.data());
            return os::endProgram(name, 0);
        }
        if (word.size() > 1 && word[0] == '-' &&
            (word[1] == '-' || std::isalpha(static_cast<unsigned char>(word[1])))) {
            std::fprintf(stderr, "%s: unknown option %s (try %s --help)\n", name,
                         os::printableText(word).c_str(), name);
            return 2;
        }
    }
    const int operands = argc - 1;
    if (operands < least || operands > most) {
        std::fprintf(stderr, "usage: %.*s\n", static_cast<int>(usage.size()), usage.data());
        return 2;
    }
    return -1;
}

/// The status a driver ends with after printing its results: 0, or 1 with one line on standard
/// error when they did not all get out (a full disk, a closed pipe).
inline int finishStandardOutput(const char* name)
{
    return os::endProgram(name, 0);
}

/// `word` read whole as a whole number from `least` to `most`; nullopt for anything else ("zz",
/// "7x", "", a number out of the range).
inline std::optional<long> wholeNumber(std::string_view word, long least, long most)
{
    long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || value < least ||
        value > most)
        return std::nullopt;
    return value;
}

/// `word` read whole as a finite decimal number; nullopt for anything else.
inline std::optional<double> decimalNumber(std::string_view word)
{
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) ||
        end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

/// A number of the command line that was refused: "<name>: <what> must be <rule>, not <word>" and
/// the usage line on standard error; returns status 2.
inline int refuseNumber(const char* name, std::string_view usage, std::string_view what,
                        std::string_view rule, std::string_view word)
{
    std::fprintf(stderr, "%s: %.*s must be %.*s, not '%s'\nusage: %.*s\n", name,
                 static_cast<int>(what.size()), what.data(), static_cast<int>(rule.size()), rule.data(),
                 os::printableText(word).c_str(), static_cast<int>(usage.size()), usage.data());
    return 2;
}

} // namespace quantdriver
