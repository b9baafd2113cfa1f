// StateText.cpp -- bounded readers for the state texts.
#include "StateText.h"

#include <cctype>
#include <cstring>
#include <string>

#include <os/Numbers.h>

namespace capscan::state {

// Parses numbers and labelled lines from a stdio stream, one character at a time. On success the
// number readers put back the character that ended the number, so a following skipLine still finds
// the newline of the same line. A line such as "8 = Number of scan kept" is therefore read with
// readInt and then skipLine. A failed call does not rewind the stream.
bool readInt(std::FILE* f, int* value)
{
    // Read the digits ourselves so that an overlong number cannot overflow.
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    if (c == EOF)
        return false;
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = std::fgetc(f);
    }
    if (c == EOF || !std::isdigit(c))
        return false;
    long long v = 0;
    while (c != EOF && std::isdigit(c)) {
        v = v * 10 + (c - '0');
        // Checked after each digit, so v stays far inside long long and the result fits an int.
        if (v > 1000000000LL)
            return false;
        c = std::fgetc(f);
    }
    if (c != EOF)
        std::ungetc(c, f);
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

bool readFloat(std::FILE* f, float* value)
{
    // Collected by hand and converted in the "C" locale, whatever locale the process runs in.
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    std::string token;
    while (c != EOF && token.size() < 64 && (std::isdigit(c) || std::strchr("+-.eE", c))) {
        token.push_back(static_cast<char>(c));
        c = std::fgetc(f);
    }
    if (c != EOF)
        std::ungetc(c, f);
    if (token.empty())
        return false;
    char* end = nullptr;
    const double v = os::strtod(token.c_str(), &end);
    // An end that has not moved means nothing was converted, as for the token "e".
    if (end == token.c_str())
        return false;
    *value = static_cast<float>(v);
    return true;
}

bool skipLine(std::FILE* f)
{
    int c;
    while ((c = std::fgetc(f)) != EOF)
        if (c == '\n')
            return true;
    return false;
}

bool skipWordLine(std::FILE* f, const char* word)
{
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    // Only the beginning of the text is compared: "Cap" also accepts "Capillaries".
    for (const char* w = word; *w; ++w) {
        if (c != *w)
            return false;
        c = std::fgetc(f);
    }
    // The word may end its line; skipLine would then swallow the following one.
    if (c == '\n')
        return true;
    if (c == EOF)
        return false;
    return skipLine(f);
}

} // namespace capscan::state
