// DipScan.h -- the scans of deep-minimum clipping that read every sample of a window: its clear
// minima, its minima under a level, and whether few minima lie deep.
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <span>

#include <tracekit/MaskOffsets.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug::detail {

// Minima are few among the scans, so four scans are compared at once and only those that pass
// are taken, one by one in scan order, which keeps every sum's terms and their order.

// Over from..to, which have neighbours either side in d: the sum and count of the minima clear of
// both neighbours by 1e-7, and the lowest sample below low by more than 1e-7, as a scan by scan
// walk takes it. Returns, in order, the scans whose sample + 1e-8 lies below both neighbours,
// listed at the start of room: the later counts of the window read only those. Every four scans
// store four entries and keep as many as are dips, so room must hold to - from + 5 entries; what
// it held before is never read.
inline std::span<const int> sumClearMinima(const double* d, int from, int to, double& sum, int& count,
                                           double& low, std::span<int> room)
{
    assert(to < from || room.size() >= static_cast<std::size_t>(to - from) + 5);
    int* const list = room.data();
    std::size_t n = 0;
    // A clear minimum is a loose one too (1e-8 added to the sample cannot reach a neighbour that
    // lies more than 1e-7 above it), so the clear ones are taken from the dips afterwards, in
    // scan order.
    auto one = [&](int i) {
        const double xi = d[i];
        if (xi + 1e-7 < low)
            low = xi;
        const double v = xi + 1e-8;
        if (v < d[i + 1] && v < d[i - 1])
            list[n++] = i;
    };
    int i = from;
#if defined(__SSE2__)
    // Dips fall where the noise puts them, about one scan in three, so a branch on each is
    // mispredicted often: a block's four marks pick its dips' offsets from a table instead.
    const __m128d tiny = _mm_set1_pd(1e-8);
    for (; i + 3 <= to; i += 4) {
        const __m128d x0 = _mm_loadu_pd(d + i), x1 = _mm_loadu_pd(d + i + 2);
        const __m128d bar = _mm_set1_pd(low);
        // A lower sample moves low, and each later scan is tested against the moved one. Adding
        // 1e-7 never rounds a sample below itself, so a sample that moves low lies below it: the
        // four are asked that alone, and the scan by scan test decides.
        const int lower = _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(x0, bar), _mm_cmplt_pd(x1, bar)));
        if (lower != 0) {
            for (int k = 0; k < 4; ++k)
                one(i + k);
            continue;
        }
        const __m128d a = _mm_loadu_pd(d + i - 1), b = _mm_loadu_pd(d + i + 1), c = _mm_loadu_pd(d + i + 3);
        const __m128d v0 = _mm_add_pd(x0, tiny), v1 = _mm_add_pd(x1, tiny);
        const int loose = _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(v0, b), _mm_cmplt_pd(v0, a))) |
                          _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(v1, c), _mm_cmplt_pd(v1, b))) << 2;
        tracekit::appendMaskOffsets(list, n, i, loose);
    }
#endif
    for (; i <= to; ++i)
        one(i);
    const std::span<const int> dips = room.first(n);
    for (const int k : dips) {
        const double xk = d[k];
        if (xk < d[k + 1] - 1e-7 && xk < d[k - 1] - 1e-7) {
            sum += xk;
            ++count;
        }
    }
    return dips;
}

// The sum and count of v = sample + 1e-8 over the listed dips whose v lies below mean. About half
// the dips do, at random, so a branch on each is mispredicted often: two dips at a time add their
// v masked to +0 where it is not below, still one by one in list order. The sum starts at +0 and
// so is never -0 (round to nearest gives -0 only for -0 plus -0), and adding +0 changes nothing.
inline void sumDipsBelow(const double* d, std::span<const int> dips, double mean, double& sum, int& count)
{
    assert(!(sum == 0.0 && std::signbit(sum)));
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128d limit = _mm_set1_pd(mean), tiny = _mm_set1_pd(1e-8);
    double total = sum;
    int n = 0;
    for (; k + 1 < dips.size(); k += 2) {
        const __m128d v = _mm_add_pd(_mm_loadh_pd(_mm_load_sd(d + dips[k]), d + dips[k + 1]), tiny);
        const __m128d below = _mm_cmplt_pd(v, limit);
        const __m128d kept = _mm_and_pd(v, below);
        total += _mm_cvtsd_f64(kept);
        total += _mm_cvtsd_f64(_mm_unpackhi_pd(kept, kept));
        const int bits = _mm_movemask_pd(below);
        n += (bits & 1) + (bits >> 1);
    }
    sum = total;
    count += n;
#endif
    for (; k < dips.size(); ++k) {
        const double v = d[dips[k]] + 1e-8;
        if (v < mean) {
            sum += v;
            ++count;
        }
    }
}

// Whether fewer than tooMany of the listed dips inside from..to have a v = sample + 1e-8 below
// level. The count stops once it reaches tooMany.
inline bool fewDipsBelow(const double* d, std::span<const int> dips, int from, int to, double level,
                         float tooMany)
{
    int rare = 0;
    for (std::size_t k = 0; k < dips.size() && tooMany > rare; ++k) {
        const int i = dips[k];
        if (i >= from && i <= to && d[i] + 1e-8 < level)
            ++rare;
    }
    return tooMany > rare;
}

} // namespace callplug::detail
