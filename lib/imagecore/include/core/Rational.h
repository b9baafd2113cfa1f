// core/Rational.h -- a TIFF RATIONAL: two unsigned 32-bit numbers, 0xFFFFFFFF in either standing for absent.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t TIFF_ABSENT32 = 0xFFFFFFFF;

struct Rational {
    std::uint32_t numerator = TIFF_ABSENT32;
    std::uint32_t denominator = TIFF_ABSENT32;
    bool present() const { return numerator != TIFF_ABSENT32 && denominator != TIFF_ABSENT32; }
};
