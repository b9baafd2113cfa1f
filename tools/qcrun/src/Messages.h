// Messages.h -- printf-style messages on a reader's error stream.
#pragma once
#include <qcrun/Readers.h>

#include <cstdio>
#include <string>

namespace qcrun::detail {

template <typename... Args>
void say(const ReadContext& ctx, const char* format, Args... args)
{
    if (ctx.err == nullptr)
        return;
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0)
        return;
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(n));
    *ctx.err << text;
}

/// The product of the dye-letter weights of the first four characters: 1155 when they hold one
/// each of A, C, T and G.
inline int laneWeight(std::string_view letters)
{
    int product = 1;
    for (std::size_t i = 0; i < 4 && i < letters.size(); ++i) {
        switch (letters[i]) {
        case 'A':
            product *= 3;
            break;
        case 'C':
            product *= 5;
            break;
        case 'T':
            product *= 7;
            break;
        case 'G':
            product *= 11;
            break;
        default:
            break;
        }
    }
    return product;
}

inline constexpr int kOneOfEachDye = 3 * 5 * 7 * 11;

} // namespace qcrun::detail
