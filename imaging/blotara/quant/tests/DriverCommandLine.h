// DriverCommandLine.h -- the command-line conventions the test drivers share: --help on standard
// output, an unknown option or a wrong count of operands named on standard error with status 2,
// and standard output checked before a driver ends.
#pragma once

#include <os/RegularFile.h>

#include <cctype>
#include <cstdio>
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
            std::string why;
            if (os::standardOutputWritten(&why))
                return 0;
            std::fprintf(stderr, "%s: cannot write the standard output: %s\n", name, why.c_str());
            return 1;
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
    return os::flushStandardOutput(name) ? 0 : 1;
}

} // namespace quantdriver
