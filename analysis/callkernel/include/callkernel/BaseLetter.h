// BaseLetter.h -- the letter of a called base from its peaks' trace codes: the channel's letter
// for one peak, the ambiguity letter for two or three.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace callkernel {

/// Where the generations part: a trace code inside 0..3 but past the end of a base order shorter
/// than four letters. The older one keeps its order in a four-slot buffer padded with '\0' and
/// reads that padding as the letter; the newer one has no letter for it.
struct BaseOrderLetters {
    /// A code past the order's end reads as '\0' (older), else as 'N'.
    bool fourSlotPadding = false;
};

/// The ambiguity letter of two distinct base letters, 'N' for anything else.
constexpr char pairLetter(char a, char b)
{
    if (a > b)
        std::swap(a, b);
    struct Pair {
        char a, b, code;
    };
    constexpr Pair pairs[] = {{'A', 'C', 'M'}, {'A', 'G', 'R'}, {'A', 'T', 'W'},
                              {'C', 'G', 'S'}, {'C', 'T', 'Y'}, {'G', 'T', 'K'}};
    for (const Pair& p : pairs)
        if (p.a == a && p.b == b)
            return p.code;
    return 'N';
}

/// The ambiguity letter of a pair's letter and a third base letter, 'N' for anything else.
constexpr char tripleLetter(char pair, char third)
{
    struct Triple {
        char pair, third, code;
    };
    constexpr Triple triples[] = {{'K', 'A', 'D'}, {'K', 'C', 'B'}, {'M', 'G', 'V'}, {'M', 'T', 'H'},
                                  {'R', 'C', 'V'}, {'R', 'T', 'D'}, {'S', 'A', 'V'}, {'S', 'T', 'B'},
                                  {'W', 'C', 'H'}, {'W', 'G', 'D'}, {'Y', 'A', 'H'}, {'Y', 'G', 'B'}};
    for (const Triple& t : triples)
        if (t.pair == pair && t.third == third)
            return t.code;
    return 'N';
}

/// The letter baseOrder gives channel code; 'N' for a code outside 0..3 (4 marks a null peak).
constexpr char channelLetter(int code, std::string_view baseOrder, BaseOrderLetters gen = {})
{
    if (code < 0 || code > 3)
        return 'N';
    const auto c = static_cast<std::size_t>(code);
    if (c < baseOrder.size())
        return baseOrder[c];
    return gen.fourSlotPadding ? '\0' : 'N';
}

/// The letter of a base whose peaks have the trace codes codes, main peak first: the channel's
/// letter for one peak, the ambiguity letter for two or three, 'N' for none or more than three.
constexpr char baseLetter(std::span<const int> codes, std::string_view baseOrder, BaseOrderLetters gen = {})
{
    auto letter = [&](std::size_t i) { return channelLetter(codes[i], baseOrder, gen); };
    switch (codes.size()) {
    case 1:
        return letter(0);
    case 2:
        return pairLetter(letter(0), letter(1));
    case 3:
        return tripleLetter(pairLetter(letter(0), letter(1)), letter(2));
    default:
        return 'N';
    }
}

} // namespace callkernel
