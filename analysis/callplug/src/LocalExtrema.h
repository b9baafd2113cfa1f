// LocalExtrema.h -- the walks that take, in scan order, the scans a test marks: each sample above
// (or below) both its neighbours, or any other test of a scan and its neighbours.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug::detail {

// Calls take(i), in scan order, for each scan i of from..to that one(i) marks. Marked scans fall
// where the noise puts them, so a test of each scan is mispredicted often: sixteen scans are asked
// at once through pairs(i), the marks of scans i and i + 1 as two bits (the same test), and only
// the marked are then taken one by one. pairs must read no further than one(i) and one(i + 1) do.
template <class Pairs, class One, class Take>
inline void forEachMarked(int from, int to, Pairs pairs, One one, Take take)
{
    int i = from;
    for (; i + 15 <= to; i += 16) {
        unsigned bits = 0;
        for (int k = 0; k < 16; k += 2)
            bits |= static_cast<unsigned>(pairs(i + k)) << k;
        for (; bits != 0; bits &= bits - 1)
            take(i + __builtin_ctz(bits));
    }
    for (; i <= to; ++i)
        if (one(i))
            take(i);
}

// Calls take(i), in scan order, for each scan i of from..to whose sample lies above both
// neighbours (Above) or below both; every scan of from..to must have both neighbours in d.
template <bool Above, class Take>
inline void forEachStrictExtremum(const double* d, int from, int to, Take take)
{
    auto one = [d](int i) {
        return Above ? d[i] > d[i - 1] && d[i] > d[i + 1] : d[i] < d[i - 1] && d[i] < d[i + 1];
    };
#if defined(__SSE2__)
    auto pairs = [d](int i) {
        const __m128d x = _mm_loadu_pd(d + i), before = _mm_loadu_pd(d + i - 1),
                      after = _mm_loadu_pd(d + i + 1);
        const __m128d both = Above ? _mm_and_pd(_mm_cmpgt_pd(x, before), _mm_cmpgt_pd(x, after))
                                   : _mm_and_pd(_mm_cmplt_pd(x, before), _mm_cmplt_pd(x, after));
        return _mm_movemask_pd(both);
    };
    forEachMarked(from, to, pairs, one, take);
#else
    for (int i = from; i <= to; ++i)
        if (one(i))
            take(i);
#endif
}

// The first scan of from..to whose sample lies below both neighbours, or to + 1 when none does;
// every scan of from..to must have both neighbours in d. A walk over noise would branch on each
// scan, but most walks end within a few scans: four are asked at once, which costs about what the
// scan by scan tests do.
inline constexpr int kStrictMinBlock = 4;

inline int firstStrictMin(const double* d, int from, int to)
{
    int i = from;
#if defined(__SSE2__)
    for (; i + kStrictMinBlock - 1 <= to; i += kStrictMinBlock) {
        unsigned bits = 0;
        for (int k = 0; k < kStrictMinBlock; k += 2) {
            const __m128d x = _mm_loadu_pd(d + i + k);
            bits |= static_cast<unsigned>(
                        _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(x, _mm_loadu_pd(d + i + k - 1)),
                                                   _mm_cmplt_pd(x, _mm_loadu_pd(d + i + k + 1)))))
                    << k;
        }
        if (bits != 0)
            return i + __builtin_ctz(bits);
    }
#endif
    for (; i <= to; ++i)
        if (d[i] < d[i - 1] && d[i] < d[i + 1])
            return i;
    return to + 1;
}

// The last scan of from..to whose sample lies below both neighbours, or from - 1 when none does;
// every scan of from..to must have both neighbours in d.
inline int lastStrictMin(const double* d, int from, int to)
{
    int i = to;
#if defined(__SSE2__)
    for (; i - kStrictMinBlock + 1 >= from; i -= kStrictMinBlock) {
        const int base = i - kStrictMinBlock + 1;
        unsigned bits = 0;
        for (int k = 0; k < kStrictMinBlock; k += 2) {
            const __m128d x = _mm_loadu_pd(d + base + k);
            bits |= static_cast<unsigned>(
                        _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(x, _mm_loadu_pd(d + base + k - 1)),
                                                   _mm_cmplt_pd(x, _mm_loadu_pd(d + base + k + 1)))))
                    << k;
        }
        if (bits != 0)
            return base + 31 - __builtin_clz(bits);
    }
#endif
    for (; i >= from; --i)
        if (d[i] < d[i - 1] && d[i] < d[i + 1])
            return i;
    return from - 1;
}

// A peak's height: the fold h = std::max(h, d[i]) from h = +0 over the scans between two minima.
// It only ever takes a sample strictly above what it holds, so it ends on the largest sample above
// +0 or on +0 itself, never on a NaN or a -0: a value no order of the scans changes. The searches
// below fold the samples of each block of four they load, the lanes past the minimum masked to +0
// (which leaves any fold at or above +0 as it is), instead of walking the scans again.
namespace strict_min {
// The lanes of a block of four before (kBefore) or after (kAfter) lane k, as two pairs of lanes.
alignas(16) inline constexpr std::uint64_t kBefore[kStrictMinBlock][4] = {
    {0, 0, 0, 0}, {~0ull, 0, 0, 0}, {~0ull, ~0ull, 0, 0}, {~0ull, ~0ull, ~0ull, 0}};
alignas(16) inline constexpr std::uint64_t kAfter[kStrictMinBlock][4] = {
    {0, ~0ull, ~0ull, ~0ull}, {0, 0, ~0ull, ~0ull}, {0, 0, 0, ~0ull}, {0, 0, 0, 0}};

#if defined(__SSE2__)
inline __m128d lanes(const std::uint64_t* mask)
{
    return _mm_load_pd(reinterpret_cast<const double*>(mask));
}

inline double fold(__m128d h)
{
    return _mm_cvtsd_f64(_mm_max_sd(h, _mm_unpackhi_pd(h, h)));
}

// The minima of scans i..i + 3 as four bits, and the scans' samples in lo and hi.
inline unsigned block(const double* d, int i, __m128d& lo, __m128d& hi)
{
    lo = _mm_loadu_pd(d + i);
    hi = _mm_loadu_pd(d + i + 2);
    const __m128d mid = _mm_loadu_pd(d + i + 1);
    const __m128d loMin = _mm_and_pd(_mm_cmplt_pd(lo, _mm_loadu_pd(d + i - 1)), _mm_cmplt_pd(lo, mid));
    const __m128d hiMin = _mm_and_pd(_mm_cmplt_pd(hi, mid), _mm_cmplt_pd(hi, _mm_loadu_pd(d + i + 3)));
    return static_cast<unsigned>(_mm_movemask_pd(loMin)) | static_cast<unsigned>(_mm_movemask_pd(hiMin)) << 2;
}
#endif
} // namespace strict_min

// firstStrictMin(d, from, to), and in height the peak's height over from up to the scan before it.
inline int firstStrictMinAndHeight(const double* d, int from, int to, double& height)
{
    int i = from;
    height = 0.0;
#if defined(__SSE2__)
    __m128d h = _mm_setzero_pd();
    for (; i + kStrictMinBlock - 1 <= to; i += kStrictMinBlock) {
        __m128d lo, hi;
        const unsigned bits = strict_min::block(d, i, lo, hi);
        if (bits != 0) {
            const int k = __builtin_ctz(bits);
            h = _mm_max_pd(_mm_and_pd(lo, strict_min::lanes(strict_min::kBefore[k])), h);
            h = _mm_max_pd(_mm_and_pd(hi, strict_min::lanes(strict_min::kBefore[k] + 2)), h);
            height = strict_min::fold(h);
            return i + k;
        }
        h = _mm_max_pd(lo, h);
        h = _mm_max_pd(hi, h);
    }
    height = strict_min::fold(h);
#endif
    for (; i <= to; ++i) {
        if (d[i] < d[i - 1] && d[i] < d[i + 1])
            return i;
        height = std::max(height, d[i]);
    }
    return to + 1;
}

// lastStrictMin(d, from, to), and in height the peak's height from the scan after it up to to.
inline int lastStrictMinAndHeight(const double* d, int from, int to, double& height)
{
    int i = to;
    height = 0.0;
#if defined(__SSE2__)
    __m128d h = _mm_setzero_pd();
    for (; i - kStrictMinBlock + 1 >= from; i -= kStrictMinBlock) {
        const int base = i - kStrictMinBlock + 1;
        __m128d lo, hi;
        const unsigned bits = strict_min::block(d, base, lo, hi);
        if (bits != 0) {
            const int k = 31 - __builtin_clz(bits);
            h = _mm_max_pd(_mm_and_pd(lo, strict_min::lanes(strict_min::kAfter[k])), h);
            h = _mm_max_pd(_mm_and_pd(hi, strict_min::lanes(strict_min::kAfter[k] + 2)), h);
            height = strict_min::fold(h);
            return base + k;
        }
        h = _mm_max_pd(lo, h);
        h = _mm_max_pd(hi, h);
    }
    height = strict_min::fold(h);
#endif
    for (; i >= from; --i) {
        if (d[i] < d[i - 1] && d[i] < d[i + 1])
            return i;
        height = std::max(height, d[i]);
    }
    return from - 1;
}

template <class Take>
inline void forEachStrictMax(const double* d, int from, int to, Take take)
{
    forEachStrictExtremum<true>(d, from, to, take);
}

template <class Take>
inline void forEachStrictMin(const double* d, int from, int to, Take take)
{
    forEachStrictExtremum<false>(d, from, to, take);
}

} // namespace callplug::detail
