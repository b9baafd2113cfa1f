// MaskOffsets.h -- listing the scans that pass a test four at a time: a four-bit compare mask picks
// its set bits' offsets from a table, so that where the passing scans fall costs no branch.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tracekit {

struct MaskOffsetTable {
    alignas(16) int offset[16][4]; ///< the set bits of each mask, lowest first, then unused
    int count[16]; ///< how many bits each mask has set
};

inline constexpr MaskOffsetTable kMaskOffsets = [] {
    MaskOffsetTable t{};
    for (int mask = 0; mask < 16; ++mask) {
        int k = 0;
        for (int bit = 0; bit < 4; ++bit)
            if (mask >> bit & 1)
                t.offset[mask][k++] = bit;
        t.count[mask] = k;
    }
    return t;
}();

#if defined(__SSE2__)
/// Appends at + b for each set bit b of mask (0..15), in order, at list[n], and advances n. Four
/// entries are always stored, so list must have room for n + 4.
inline void appendMaskOffsets(int* list, std::size_t& n, int at, int mask)
{
    const __m128i offsets = _mm_load_si128(reinterpret_cast<const __m128i*>(kMaskOffsets.offset[mask]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list + n), _mm_add_epi32(offsets, _mm_set1_epi32(at)));
    n += static_cast<std::size_t>(kMaskOffsets.count[mask]);
}
#endif

} // namespace tracekit
