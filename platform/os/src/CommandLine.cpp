// CommandLine.cpp -- the argument splitter shared by every component that starts a program.
#include <os/CommandLine.h>

namespace os {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

// Splits in two stages, because the program name follows simpler quoting rules than the arguments
// after it. An empty or blank line gives an empty vector.
std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && isBlank(line[i]))
        ++i;
    if (i == n)
        return args;

    // The program name: quotes group, nothing is escaped.
    {
        std::string program;
        bool inQuotes = false;
        // Backslashes are ordinary characters here, so "C:\my dir\x.exe" in quotes yields C:\my
        // dir\x.exe, even if a backslash stands right before the closing quote.
        for (; i < n && (inQuotes || !isBlank(line[i])); ++i) {
            if (line[i] == '"')
                inQuotes = !inQuotes;
            else
                program.push_back(line[i]);
        }
        args.push_back(std::move(program));
    }

    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i == n)
            break;
        // The argument is started before its text is looked at, so a bare pair of quotes still
        // yields an empty argument.
        std::string arg;
        bool inQuotes = false;
        while (i < n && (inQuotes || !isBlank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                // Backslashes are special only in front of a quote. Three and a quote give one
                // backslash and a literal quote; two and a quote give one backslash, and the quote
                // then opens or closes a section. Elsewhere they are all kept.
                if (i < n && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg.push_back('"');
                        ++i;
                    }
                    // An even count leaves the quote for the next turn, which opens or closes.
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                // Inside quotes, a doubled quote is one literal quote and the section stays open:
                // "a""b" gives a"b.
                if (inQuotes && i + 1 < n && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            arg.push_back(line[i]);
            ++i;
        }
        // An unclosed quote runs to the end of the line, and what it gathered still counts as an
        // argument.
        args.push_back(std::move(arg));
    }
    return args;
}

// Writes an argument so that splitCommandLine() reads it back unchanged anywhere after the program
// name. The outer quotes are unconditional, which keeps empty arguments and blanks intact.
std::string quoteArgument(std::string_view arg)
{
    std::string out = "\"";
    std::size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
        } else {
            // The run of backslashes has already been copied once, so adding as many again plus
            // one doubles it and escapes the quote. For a\"b that makes three backslashes before
            // the quote, which read back as one backslash and a literal quote.
            if (c == '"')
                out.append(slashes + 1, '\\');
            slashes = 0;
        }
        out.push_back(c);
    }
    // Backslashes before the closing quote would escape it.
    out.append(slashes, '\\');
    out.push_back('"');
    return out;
}

} // namespace os
