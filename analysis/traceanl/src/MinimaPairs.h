// MinimaPairs.h -- the walks that pack a stretch's local minima, two minimum tests to one
// comparison.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace traceanl {

/// Hands pair(k, x[k], x[k + 1], minima) the scans k = from, from + 2, ... in order, four scans per
/// step while a whole step fits in [from, last]. Bit 0 of minima is set when x[k] is below both
/// its neighbours, bit 1 when x[k + 1] is (false for NaNs, as `<` is). The samples from - 1 to
/// last + 1 must exist. Returns the first scan not handed over, for the caller's scalar walk to go
/// on from (from itself without SSE2).
template <class Pair>
int forMinimaInPairs(const double* x, int from, int last, Pair&& pair)
{
    int k = from;
#if defined(__SSE2__)
    auto below = [](__m128d v, __m128d l, __m128d r) {
        return _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(v, l), _mm_cmplt_pd(v, r)));
    };
    for (; k + 3 <= last; k += 4) {
        const __m128d l = _mm_loadu_pd(x + k - 1);
        const __m128d v0 = _mm_loadu_pd(x + k);
        const __m128d mid = _mm_loadu_pd(x + k + 1);
        const __m128d v1 = _mm_loadu_pd(x + k + 2);
        const __m128d r = _mm_loadu_pd(x + k + 3);
        pair(k, _mm_cvtsd_f64(v0), _mm_cvtsd_f64(_mm_unpackhi_pd(v0, v0)), below(v0, l, mid));
        pair(k + 2, _mm_cvtsd_f64(v1), _mm_cvtsd_f64(_mm_unpackhi_pd(v1, v1)), below(v1, mid, r));
    }
#else
    (void)x;
    (void)last;
    (void)pair;
#endif
    return k;
}

} // namespace traceanl
