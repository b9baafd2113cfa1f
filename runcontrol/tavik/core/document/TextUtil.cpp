// TextUtil.cpp -- the small text operations the configuration readers share.
#include <tavikcore/TextUtil.h>

#include <os/TextCase.h>

#include <algorithm>

namespace tavik {

namespace {
// Trims, compares and splits short texts for the configuration readers. Inputs are views and
// results are new strings, so nothing returned depends on the caller's buffer. Case handling is
// left to the os helpers, and the two splitters differ in how they treat empty pieces.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

std::string trim(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

std::string upper(std::string_view text)
{
    return os::upperAscii(text);
}

std::string lower(std::string_view text)
{
    return os::lowerAscii(text);
}

bool iequals(std::string_view a, std::string_view b)
{
    return os::equalNoCase(a, b);
}

bool istartsWith(std::string_view text, std::string_view prefix)
{
    // The length test comes first; a text shorter than the prefix cannot match.
    return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

// Any run of separators counts as one, and those at the ends vanish: "a,,b," split at "," gives
// "a" and "b". Empty text gives an empty list.
std::vector<std::string> splitTokens(std::string_view text, std::string_view separators)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separators.find(text[i]) != std::string_view::npos)
            ++i;
        std::size_t start = i;
        while (i < text.size() && separators.find(text[i]) == std::string_view::npos)
            ++i;
        if (i > start)
            out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

// Empty pieces are kept, so positions stay meaningful: "a\\b" gives "a", "" and "b", and empty
// text gives one empty piece.
std::vector<std::string> splitList(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find('\\', start);
        out.emplace_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}

} // namespace tavik
