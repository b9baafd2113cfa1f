// Checksum.h -- folding blocks of a sample file into its XOR-of-words checksum.
#pragma once

#include <os/ByteOrder.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace sampleio {

/// XORs the little-endian 32-bit words of `block` into `sum`. Blocks are a multiple of 4 bytes and
/// start at a multiple of 4 in the file; a trailing part word is folded as if zero-padded.
inline void FoldChecksum(std::uint32_t& sum, std::span<const std::byte> block)
{
    std::size_t i = 0;
    for (; i + 4 <= block.size(); i += 4)
        sum ^= os::loadLE32(block, i);
    if (i < block.size()) {
        std::array<std::byte, 4> tail{};
        std::copy(block.begin() + static_cast<std::ptrdiff_t>(i), block.end(), tail.begin());
        sum ^= os::loadLE32(tail);
    }
}

} // namespace sampleio
