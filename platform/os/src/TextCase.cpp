// TextCase.cpp -- ASCII case folding.
#include "os/TextCase.h"

#include <algorithm>

namespace os {

// Folds and compares text byte by byte through the single-character upperAscii and lowerAscii;
// both comparisons fold to lower case.
std::string upperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = upperAscii(c);
    return out;
}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool lessNoCase(std::string_view a, std::string_view b)
{
    // Bytes compare as unsigned, so those from 0x80 up sort after ASCII even where char is signed.
    // "_" (0x5F) sorts before "A", which folds to 0x61.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
    });
}

} // namespace os
