// Base caller: the check that a lane order names each dye once, shared by every reader of lane
// orders (trace files' headers, the read checker's inputs).
#pragma once

#include <string_view>

namespace qkcore {

/// The product of the dye-letter weights (A 3, C 5, T 7, G 11, anything else 1) of the first four
/// characters.
constexpr int laneWeight(std::string_view letters)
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

/// The weight of a lane order that holds A, C, T and G once each: the weights are primes, so no
/// other four letters reach it.
inline constexpr int kOneOfEachDye = 3 * 5 * 7 * 11;

constexpr bool isOneOfEachDye(std::string_view letters)
{
    return laneWeight(letters) == kOneOfEachDye;
}

} // namespace qkcore
