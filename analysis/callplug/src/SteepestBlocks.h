// SteepestBlocks.h -- the lower-hull point search of the baseline's anchors, over samples that stay
// as they are while the anchors are sought.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug::detail {

// The anchor searches of one baseline pass read each scan about twice, from two origins. The lowest
// sample of each block of 8 scans, taken once, bounds every slope of that block from below, so a
// block whose bound lies above the bar is passed over whole: none of its slopes could move the bar.
// The bound is exact, not an estimate: a subtraction and a division rounded to nearest never give a
// smaller result for a larger numerator or (for a numerator of no sign below zero) a larger divisor.
class SteepestBlocks {
public:
    static constexpr int kBlock = 16;

    // Searches over from..to of x, which must lie inside x and stay unchanged while searched.
    SteepestBlocks(std::span<const double> x, int from, int to)
        : m_x(x.data()), m_from(from), m_blocks((std::max(to - from + 1, 0) + kBlock - 1) / kBlock),
          m_low(std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(m_blocks)))
    {
        const double* y = m_x + from;
        const int whole = std::max(to - from + 1, 0) / kBlock;
        for (int j = 0; j < whole; ++j, y += kBlock) {
            // Any order of the comparisons gives the block's lowest value, which is all the bound
            // needs.
#if defined(__SSE2__)
            __m128d c = _mm_loadu_pd(y);
            for (int k = 2; k < kBlock; k += 2)
                c = _mm_min_pd(c, _mm_loadu_pd(y + k));
            _mm_store_sd(&m_low[static_cast<std::size_t>(j)], _mm_min_sd(c, _mm_unpackhi_pd(c, c)));
#else
            m_low[static_cast<std::size_t>(j)] = *std::min_element(y, y + kBlock);
#endif
        }
        // The last block may be cut short at to.
        if (whole < m_blocks)
            m_low[static_cast<std::size_t>(whole)] = *std::min_element(y, m_x + to + 1);
    }

    // The scan getSteepestPnt(x, a, b) gives, for from <= a and b <= to.
    [[nodiscard]] int find(int a, int b) const
    {
        if (a == b)
            return b;
        if (a + 2 > b)
            return a + 1;
        const double* y = m_x;
        const double from = y[a];
        int best = a + 1;
        // The slightly lowered bar lets a later point on the same line take over, so that a
        // straight run ends at its far end.
        double bar = (y[a + 1] - from) * 0.99999999;
        auto take = [&](double slope, int q) {
            if (slope <= bar) [[unlikely]] {
                bar = slope * 0.99999999;
                best = q;
            }
        };
        // A part of one block is passed over as a whole block is, by its block's lowest sample,
        // which lies at or below every sample of the part.
        auto part = [&](int q0, int q1) {
            const double rise = m_low[static_cast<std::size_t>((q0 - m_from) / kBlock)] - from;
            const double bound = rise / static_cast<double>(rise >= 0 ? q1 - a : q0 - a);
            if (bound > bar)
                return;
            for (int q = q0; q <= q1; ++q)
                take((y[q] - from) / (q - a), q);
        };
        int q = a + 2;
        const int blocked = m_from + (q - m_from + kBlock - 1) / kBlock * kBlock;
        if (q < blocked) {
            part(q, std::min(blocked - 1, b));
            q = blocked;
        }
        if (q + kBlock - 1 <= b) {
            // The runs of the block's first and last scans, carried as doubles: whole numbers this
            // small are exact, and adding a block's length gives the next block's as the conversion would.
            double first = q - a, last = q + kBlock - 1 - a;
            const double* low = m_low.get() + (q - m_from) / kBlock;
            for (; q + kBlock - 1 <= b; q += kBlock, first += kBlock, last += kBlock, ++low) {
                const double rise = *low - from;
                // A rise of no sign below zero is least steep over the longest run, a fall over
                // the shortest.
                const double bound = rise / (rise >= 0 ? last : first);
                if (bound > bar) [[likely]]
                    continue;
                // The slopes are then asked together whether any reaches the bar, as the search
                // without blocks does; few blocks hold one.
                double slope[kBlock];
                for (int k = 0; k < kBlock; ++k)
                    slope[k] = (y[q + k] - from) / (first + k);
                int any = 0;
                for (int k = 0; k < kBlock; ++k)
                    any |= static_cast<int>(slope[k] <= bar);
                if (any == 0)
                    continue;
                for (int k = 0; k < kBlock; ++k)
                    take(slope[k], q + k);
            }
        }
        if (q <= b)
            part(q, b);
        return best;
    }

private:
    const double* m_x;
    int m_from;
    int m_blocks;
    std::unique_ptr<double[]> m_low;
};

} // namespace callplug::detail
