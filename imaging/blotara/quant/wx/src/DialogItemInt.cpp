// DialogItemInt.cpp -- reading the number of an edit and formatting the range messages.
#include "DialogItemInt.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace quantwx {

// Turns the text of an edit into an int by trimming blanks, skipping one plus sign that from_chars
// would reject, and requiring the parse to use up the rest, so "12a" and an empty text both give
// 0.
int dialogItemInt(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (begin < end && text[begin] == '+')
        ++begin;
    int value = 0;
    const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    if (error != std::errc() || stop != text.data() + end)
        return 0;
    return value;
}

std::string formatBounds(const char* pattern, int low, int high)
{
    char text[256];
    // Output longer than 255 characters is cut to fit.
    std::snprintf(text, sizeof text, pattern, low, high);
    return text;
}

} // namespace quantwx
