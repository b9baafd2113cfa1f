// core/ByteSwap.h -- values held in a file's byte order (0x4949 Intel, 0x4D4D Motorola) turned to host order.
#pragma once

#include <os/ByteOrder.h>

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t TIFF_INTEL = 0x4949;
inline constexpr std::uint16_t TIFF_MOTOROLA = 0x4D4D;

/// The value unchanged for 0x4949, else with its two bytes exchanged.
constexpr std::uint16_t SwapSHORT(std::uint16_t value, std::uint16_t format)
{
    if (format == TIFF_INTEL)
        return value;
    std::array<std::byte, 2> b{};
    os::storeLE16(b, 0, value);
    return os::loadBE16(b);
}

/// The 32-bit twin: both halves swapped and exchanged unless the format is 0x4949.
constexpr std::uint32_t SwapLONG(std::uint32_t value, std::uint16_t format)
{
    if (format == TIFF_INTEL)
        return value;
    std::array<std::byte, 4> b{};
    os::storeLE32(b, 0, value);
    return os::loadBE32(b);
}
