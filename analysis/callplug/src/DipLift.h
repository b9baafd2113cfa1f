// DipLift.h -- shallow dips of one channel lifted as the caller kernel's walk lifts them, with the
// dips found a block of scans at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug::detail {

/// callkernel::smoothDips on the samples at x: each local minimum of start + 1..end - 1 below a
/// tenth of top becomes (left + right) * 0.475, left to right, so a lifted sample is the left
/// neighbour of the next.
inline void liftDips(double* x, int start, int end, double top)
{
    const double lim = 0.1 * top;
    const int last = end - 1;
    int i = start + 1;
#if defined(__SSE2__)
    // About every third scan is a dip, in no order a branch predictor can follow, so a block's
    // dips are marked first as if no sample of the block had been lifted. A lift only raises the
    // question for the scan after it: that scan lay above the dip before, so it carries no mark,
    // and it is asked against the lifted sample at once. Every other scan's left neighbour is as
    // the walk leaves it, and the block's first scan reads its neighbour after the lifts before.
    constexpr int kBlock = 64;
    // A NaN bar lifts nothing; any other bar may stand in the minimum with the left neighbour,
    // whose NaN it passes on (the vector minimum answers its second operand on a NaN).
    if (!(lim == lim))
        return;
    const __m128d bar = _mm_set1_pd(lim);
    for (; i + kBlock - 1 <= last; i += kBlock) {
        std::uint64_t marks = 0;
        __m128d left = _mm_loadu_pd(x + i - 1);
#if defined(__clang__)
#pragma clang loop unroll(full)
#endif
        for (int k = 0; k < kBlock; k += 4) {
            const __m128d v0 = _mm_loadu_pd(x + i + k), r0 = _mm_loadu_pd(x + i + k + 1);
            const __m128d v1 = _mm_loadu_pd(x + i + k + 2), r1 = _mm_loadu_pd(x + i + k + 3);
            const __m128d d0 = _mm_and_pd(_mm_cmplt_pd(v0, _mm_min_pd(bar, left)), _mm_cmplt_pd(v0, r0));
            const __m128d d1 = _mm_and_pd(_mm_cmplt_pd(v1, _mm_min_pd(bar, r0)), _mm_cmplt_pd(v1, r1));
            // One bit per scan: the low halves of the four lanes' masks.
            const __m128 both = _mm_shuffle_ps(_mm_castpd_ps(d0), _mm_castpd_ps(d1), _MM_SHUFFLE(2, 0, 2, 0));
            marks |= static_cast<std::uint64_t>(_mm_movemask_ps(both)) << k;
            left = r1;
        }
        const int blockLast = i + kBlock - 1;
        double spare = 0.0;
        double bars[2] = {-std::numeric_limits<double>::infinity(), 0.0};
        while (marks != 0) {
            int j = i + std::countr_zero(marks);
            marks &= marks - 1;
            double right = x[j + 1];
            double lifted = (x[j - 1] + right) * 0.475;
            x[j] = lifted;
            // The next scan can be a dip only below the lifted sample, which the noise decides, so
            // it is asked without a branch: its lift is always formed, and stored to it only when
            // it is a dip (to a spare slot when not). The last scan of a block compares its
            // neighbour with itself, which is never a dip, so that no read passes the block.
            const bool inside = j < blockLast;
            const double after = x[j + 1 + static_cast<int>(inside)];
            const bool dip = inside & (right < lifted) & (right < lim) & (right < after);
            const double next = (lifted + after) * 0.475;
            *(dip ? x + j + 1 : &spare) = next;
            // Only a lifted scan whose own right neighbour now lies below it asks further: one
            // test, against a bar no sample passes when the scan was not lifted.
            // Written as a select of the bar, the compiler split this test into a branch on the
            // dip (which the noise decides) and one on the sample; the bar read from a slot the
            // dip picks keeps it one branch, which holds while no chain of lifts goes on.
            bars[1] = next;
            if (!(after < bars[static_cast<int>(dip)]))
                continue;
            ++j;
            lifted = next;
            right = after;
            while (right < lifted && ++j <= blockLast && right < lim && right < x[j + 1]) {
                lifted = (lifted + x[j + 1]) * 0.475;
                x[j] = lifted;
                right = x[j + 1];
            }
        }
    }
#endif
    for (; i <= last; ++i)
        if (x[i] < lim && x[i] < x[i + 1] && x[i] < x[i - 1])
            x[i] = (x[i - 1] + x[i + 1]) * 0.475;
}

} // namespace callplug::detail
