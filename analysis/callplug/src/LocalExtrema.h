// LocalExtrema.h -- the walks that take, in scan order, each sample above (or below) both its
// neighbours.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug::detail {

// Calls take(i), in scan order, for each scan i of from..to whose sample lies above both
// neighbours (Above) or below both; every scan of from..to must have both neighbours in d. Extrema
// fall where the noise puts them, so a test of each scan is mispredicted often: sixteen scans are
// compared at once and only the extrema are then taken one by one.
template <bool Above, class Take>
inline void forEachStrictExtremum(const double* d, int from, int to, Take take)
{
    auto beyond = [](double v, double w) { return Above ? v > w : v < w; };
    int i = from;
#if defined(__SSE2__)
    auto extremes = [](const double* p) {
        const __m128d x = _mm_loadu_pd(p), before = _mm_loadu_pd(p - 1), after = _mm_loadu_pd(p + 1);
        const __m128d both = Above ? _mm_and_pd(_mm_cmpgt_pd(x, before), _mm_cmpgt_pd(x, after))
                                   : _mm_and_pd(_mm_cmplt_pd(x, before), _mm_cmplt_pd(x, after));
        return _mm_movemask_pd(both);
    };
    for (; i + 15 <= to; i += 16) {
        unsigned bits = 0;
        for (int k = 0; k < 16; k += 2)
            bits |= static_cast<unsigned>(extremes(d + i + k)) << k;
        for (; bits != 0; bits &= bits - 1)
            take(i + __builtin_ctz(bits));
    }
#endif
    for (; i <= to; ++i)
        if (beyond(d[i], d[i - 1]) && beyond(d[i], d[i + 1]))
            take(i);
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
