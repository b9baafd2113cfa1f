// LocalExtrema.h -- the walks that take, in scan order, the scans a test marks: each sample above
// (or below) both its neighbours, or any other test of a scan and its neighbours.
#pragma once

#include <algorithm>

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

// The fold h = std::max(h, d[i]) over from..to from h = +0, which is how high a peak between two
// minima stands. It only ever takes a sample strictly above what it holds, so it ends on the
// largest sample above +0 or on +0 itself, never on a NaN or a -0: a value no order of the scans
// changes. Two lanes fold alternate scans, which halves the chain of dependent maxima.
inline double heightOver(const double* d, int from, int to)
{
    int i = from;
    double h = 0.0;
#if defined(__SSE2__)
    __m128d lanes = _mm_setzero_pd();
    for (; i + 1 <= to; i += 2)
        lanes = _mm_max_pd(_mm_loadu_pd(d + i), lanes);
    h = _mm_cvtsd_f64(_mm_max_sd(lanes, _mm_unpackhi_pd(lanes, lanes)));
#endif
    for (; i <= to; ++i)
        h = std::max(h, d[i]);
    return h;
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
