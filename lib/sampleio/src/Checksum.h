// Checksum.h -- folding blocks of a sample file into its XOR-of-words checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sampleio {

/// XORs the little-endian 32-bit words of `block` into `sum`. Blocks are a multiple of 4 bytes and
/// start at a multiple of 4 in the file; a trailing part word is folded as if zero-padded.
inline void FoldChecksum(std::uint32_t& sum, std::span<const std::byte> block)
{
    for (std::size_t i = 0; i < block.size(); i += 4) {
        std::uint32_t w = 0;
        for (std::size_t b = 0; b < 4 && i + b < block.size(); ++b)
            w |= std::to_integer<std::uint32_t>(block[i + b]) << (8 * b);
        sum ^= w;
    }
}

} // namespace sampleio
