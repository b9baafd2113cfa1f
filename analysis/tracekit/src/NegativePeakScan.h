// NegativePeakScan.h -- the walks of negative-peak removal that read every sample: the absolute sum,
// the low minima and the search for the next deep scan.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include <tracekit/MaskOffsets.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tracekit::detail {

// The first and last non-zero samples of d[0..n-1] (lo > hi when all are zero). Runs of zeros are
// tested eight samples at a time.
inline void nonZeroRange(const double* d, int n, int& lo, int& hi)
{
    lo = 0;
    hi = n - 1;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    auto allZero = [&](int i) {
        const __m128d a =
            _mm_or_pd(_mm_cmpneq_pd(_mm_loadu_pd(d + i), zero), _mm_cmpneq_pd(_mm_loadu_pd(d + i + 2), zero));
        const __m128d b = _mm_or_pd(_mm_cmpneq_pd(_mm_loadu_pd(d + i + 4), zero),
                                    _mm_cmpneq_pd(_mm_loadu_pd(d + i + 6), zero));
        return _mm_movemask_pd(_mm_or_pd(a, b)) == 0;
    };
    while (lo + 7 <= hi && allZero(lo))
        lo += 8;
    while (hi - 7 >= lo && allZero(hi - 7))
        hi -= 8;
#endif
    while (lo <= hi && d[lo] == 0)
        ++lo;
    while (hi >= lo && d[hi] == 0)
        --hi;
}

// The sum of |d[i]| over 0..n-1 in index order. The blanked start of a trace and a zeroed end add
// +0 to a sum that is never -0, which changes nothing: only the samples between the first and the
// last non-zero one are added.
inline double absoluteSum(const double* d, int n)
{
    int lo = 0, hi = 0;
    nonZeroRange(d, n, lo, hi);
    double sum = 0.0;
    int i = lo;
#if defined(__SSE2__)
    // The absolute values are taken two at a time (clearing the sign bit, as fabs does); the sum
    // still adds them one by one in index order, so only the loads and masks are shared.
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    for (; i + 7 <= hi; i += 8)
        for (int k = 0; k < 8; k += 2) {
            const __m128d a = _mm_and_pd(_mm_loadu_pd(d + i + k), magnitude);
            sum += _mm_cvtsd_f64(a);
            sum += _mm_cvtsd_f64(_mm_unpackhi_pd(a, a));
        }
#endif
    for (; i <= hi; ++i)
        sum += std::fabs(d[i]);
    return sum;
}

// absoluteSum of four arrays of n samples each, into sum[0..3]. A single sum is a chain of dependent
// additions; four chains side by side overlap their latencies, two channels to a register. Each
// channel still adds its samples one by one in index order; over the scans where only another
// channel is non-zero it adds +0, which changes nothing, as above.
inline void absoluteSums(const double* const (&d)[4], int n, double (&sum)[4])
{
    int lo = n, hi = -1;
    for (const double* c : d) {
        int l = 0, h = 0;
        nonZeroRange(c, n, l, h);
        if (l <= h) {
            lo = std::min(lo, l);
            hi = std::max(hi, h);
        }
    }
    int i = lo;
#if defined(__SSE2__)
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    __m128d s01 = _mm_setzero_pd(), s23 = _mm_setzero_pd();
    for (; i + 1 <= hi; i += 2) {
        const __m128d a = _mm_and_pd(_mm_loadu_pd(d[0] + i), magnitude);
        const __m128d b = _mm_and_pd(_mm_loadu_pd(d[1] + i), magnitude);
        const __m128d c = _mm_and_pd(_mm_loadu_pd(d[2] + i), magnitude);
        const __m128d e = _mm_and_pd(_mm_loadu_pd(d[3] + i), magnitude);
        s01 = _mm_add_pd(s01, _mm_unpacklo_pd(a, b));
        s23 = _mm_add_pd(s23, _mm_unpacklo_pd(c, e));
        s01 = _mm_add_pd(s01, _mm_unpackhi_pd(a, b));
        s23 = _mm_add_pd(s23, _mm_unpackhi_pd(c, e));
    }
    alignas(16) double lanes[4];
    _mm_store_pd(lanes, s01);
    _mm_store_pd(lanes + 2, s23);
    for (int k = 0; k < 4; ++k)
        sum[k] = lanes[k];
#else
    for (double& s : sum)
        s = 0.0;
#endif
    for (; i <= hi; ++i)
        for (int k = 0; k < 4; ++k)
            sum[k] += std::fabs(d[k][i]);
}

// Adds to sum, in scan order, each sample of first..last below mean and below both neighbours, and
// counts them; every scan of first..last has both neighbours in d. Such minima are a fifth of the
// scans and fall where the noise puts them, so a branch on each, or on the end of each block's
// minima, is mispredicted often: eight scans are compared at once, their minima's scans are listed
// without a branch (each four scans store four entries from a table of offsets and keep as many as
// are minima), and the list is summed in one walk, in scan order.
inline void sumLowMinima(const double* d, int first, int last, double mean, double& sum, int& count)
{
    int i = first;
#if defined(__SSE2__)
    if (last - first >= 7) {
        // Every entry is written before it is read; the last block stores four past its minima.
        const auto list = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(last - first) + 5);
        std::size_t n = 0;
        const __m128d m = _mm_set1_pd(mean);
        auto minima = [&](__m128d x, __m128d before, __m128d after) {
            return _mm_movemask_pd(
                _mm_and_pd(_mm_cmplt_pd(x, m), _mm_and_pd(_mm_cmplt_pd(x, before), _mm_cmplt_pd(x, after))));
        };
        auto keep = [&](int at, int mask) { appendMaskOffsets(list.get(), n, at, mask); };
        for (; i + 7 <= last; i += 8) {
            // Each pair's neighbours before and after are the odd-offset pairs on either side of it.
            const double* p = d + i;
            const __m128d o0 = _mm_loadu_pd(p - 1), o1 = _mm_loadu_pd(p + 1), o2 = _mm_loadu_pd(p + 3),
                          o3 = _mm_loadu_pd(p + 5), o4 = _mm_loadu_pd(p + 7);
            keep(i, minima(_mm_loadu_pd(p), o0, o1) | minima(_mm_loadu_pd(p + 2), o1, o2) << 2);
            keep(i + 4, minima(_mm_loadu_pd(p + 4), o2, o3) | minima(_mm_loadu_pd(p + 6), o3, o4) << 2);
        }
        for (std::size_t k = 0; k < n; ++k)
            sum += d[list[k]];
        count += static_cast<int>(n);
    }
#endif
    for (; i <= last; ++i) {
        const double v = d[i];
        if (v < mean && v < d[i - 1] && v < d[i + 1]) {
            sum += v;
            ++count;
        }
    }
}

// The first scan from j on whose sample lies below deep, walked eight scans a test while j + 7 <=
// bound; the caller takes the remaining scans one by one. Deep scans are rare.
inline int skipAboveDeep(const double* d, int j, int bound, double deep)
{
#if defined(__SSE2__)
    const __m128d level = _mm_set1_pd(deep);
    for (; j + 7 <= bound; j += 8) {
        const __m128d a =
            _mm_or_pd(_mm_cmplt_pd(_mm_loadu_pd(d + j), level), _mm_cmplt_pd(_mm_loadu_pd(d + j + 2), level));
        const __m128d b = _mm_or_pd(_mm_cmplt_pd(_mm_loadu_pd(d + j + 4), level),
                                    _mm_cmplt_pd(_mm_loadu_pd(d + j + 6), level));
        if (_mm_movemask_pd(_mm_or_pd(a, b)) != 0)
            break;
    }
#else
    for (; j + 3 <= bound; j += 4) {
        int any = 0;
        for (int q = 0; q < 4; ++q)
            any |= static_cast<int>(d[j + q] < deep);
        if (any != 0)
            break;
    }
#endif
    return j;
}

} // namespace tracekit::detail
