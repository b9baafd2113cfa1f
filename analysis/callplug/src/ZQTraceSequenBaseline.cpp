// ZQTraceSequenBaseline.cpp -- one-channel operations behind baseline subtraction: lower-hull baseline,
// end marking, start and end detectors, noise and width estimates, artefact repairs.
#include <callplug/ZQTraceSequen.h>

#include "DipScan.h"
#include "LocalExtrema.h"
#include "ScanCount.h"
#include "SteepestBlocks.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug {

namespace {

using detail::kLargest;

using detail::trunc;

// y[k] = the largest minus the smallest of x[max(S + k - h, S)..min(S + k + h, E)], as getMaxData and
// getMinData give them, for the k that fill asks for. The range is cut into blocks of 2h + 1 scans,
// each with its running extremes from either end; a window of at most 2h + 1 scans covers the tail
// of one block and the head of the next, or one block from its first scan or to its last, so each
// window takes its extremes from two stored values instead of reading its scans. A block's
// extremes are taken when a window first needs them, so ranges never asked for cost nothing. Only
// values are read, so which of equal samples is the extreme does not matter.
class SlidingRanges {
public:
    SlidingRanges(const double* x, int S, int E, int h)
        : m_v(x + S), m_n(E - S + 1), m_h(h), m_B(2 * h + 1),
          // Every entry is written before it is read, so the storage is not cleared first.
          m_store(std::make_unique_for_overwrite<double[]>(4 * static_cast<std::size_t>(m_n))),
          m_built(static_cast<std::size_t>((m_n + m_B - 1) / m_B), false)
    { }

    // y[k] for k0 <= k < k1, each k below y.size().
    void fill(int k0, int k1, std::span<double> y)
    {
        if (k0 >= k1)
            return;
        const int h = m_h, n = m_n, B = m_B;
        for (int b = std::max(k0 - h, 0) / B; b <= std::min(k1 - 1 + h, n - 1) / B; ++b)
            build(b);
        const double* const headMax = m_store.get();
        const double* const headMin = headMax + n;
        const double* const tailMax = headMin + n;
        const double* const tailMin = tailMax + n;
        const int L = static_cast<int>(y.size());
        // A window cut at the range's start begins a block.
        const int left = std::min(h, L);
        for (int k = k0; k < std::min(left, k1); ++k) {
            const int b = std::min(k + h, n - 1);
            y[k] = headMax[b] - headMin[b];
        }
        // A whole window either is one block, whose extremes both ends hold, or spans two.
        const int whole = std::max(left, std::min(L, n - h));
        for (int k = std::max(k0, left); k < std::min(whole, k1); ++k)
            y[k] = std::max(tailMax[k - h], headMax[k + h]) - std::min(tailMin[k - h], headMin[k + h]);
        // A window cut at the range's end: the end closes the last block.
        for (int k = std::max(k0, whole); k < k1; ++k) {
            const int a = k - h, b = n - 1;
            if (a / B == b / B)
                y[k] = tailMax[a] - tailMin[a];
            else
                y[k] = std::max(tailMax[a], headMax[b]) - std::min(tailMin[a], headMin[b]);
        }
    }

private:
    void build(int block)
    {
        if (m_built[static_cast<std::size_t>(block)])
            return;
        m_built[static_cast<std::size_t>(block)] = true;
        const double* const v = m_v;
        double* const headMax = m_store.get();
        double* const headMin = headMax + m_n;
        double* const tailMax = headMin + m_n;
        double* const tailMin = tailMax + m_n;
        const int b0 = block * m_B, b1 = std::min(b0 + m_B, m_n) - 1;
        double hiRun = v[b0], loRun = v[b0];
        headMax[b0] = hiRun;
        headMin[b0] = loRun;
        for (int r = b0 + 1; r <= b1; ++r) {
            hiRun = std::max(hiRun, v[r]);
            loRun = std::min(loRun, v[r]);
            headMax[r] = hiRun;
            headMin[r] = loRun;
        }
        hiRun = loRun = v[b1];
        tailMax[b1] = hiRun;
        tailMin[b1] = loRun;
        for (int r = b1 - 1; r >= b0; --r) {
            hiRun = std::max(hiRun, v[r]);
            loRun = std::min(loRun, v[r]);
            tailMax[r] = hiRun;
            tailMin[r] = loRun;
        }
    }

    const double* m_v;
    int m_n, m_h, m_B;
    std::unique_ptr<double[]> m_store;
    std::vector<bool> m_built;
};

#ifndef NDEBUG
// The same ranges read window by window, to hold the blocked form to in debug builds.
bool slidingRangesAgree(const double* x, int S, int E, int h, int k0, int k1, std::span<const double> y)
{
    for (int k = k0; k < k1; ++k) {
        const int a = std::max(S + k - h, S), b = std::min(S + k + h, E);
        double top = x[a], bottom = x[a];
        for (int i = a + 1; i <= b; ++i) {
            top = std::max(top, x[i]);
            bottom = std::min(bottom, x[i]);
        }
        if (!(y[k] == top - bottom))
            return false;
    }
    return true;
}
#endif

// Subtracts from x[p..q-1] the line through (p, xp) and (q, xq), each scan's term formed as
// xp + (i - p) * (xq - xp) / (q - p). The distance i - p is carried as a double, which holds these
// whole numbers exactly, so no scan converts it, and two scans go side by side.
void subtractLine(double* x, int p, int q, double xp, double xq)
{
    double* y = x + p;
    const int n = q - p;
    const double rise = xq - xp, span = n;
    int k = 0;
#if defined(__SSE2__)
    const __m128d vp = _mm_set1_pd(xp), vr = _mm_set1_pd(rise), vs = _mm_set1_pd(span),
                  two = _mm_set1_pd(2.0);
    __m128d run = _mm_set_pd(1.0, 0.0);
    for (; k + 1 < n; k += 2) {
        const __m128d line = _mm_add_pd(vp, _mm_div_pd(_mm_mul_pd(run, vr), vs));
        _mm_storeu_pd(y + k, _mm_sub_pd(_mm_loadu_pd(y + k), line));
        run = _mm_add_pd(run, two);
    }
#endif
    for (; k < n; ++k)
        y[k] -= xp + k * rise / span;
}

} // namespace

bool ZQTraceSequen::isStrictMin(int i) const
{
    return at(i) < at(i - 1) && at(i) < at(i + 1);
}

bool ZQTraceSequen::isStrictMax(int i) const
{
    return at(i) > at(i - 1) && at(i) > at(i + 1);
}

bool ZQTraceSequen::rangeOk() const
{
    return m_signalStartPnt >= 0 && m_signalStartPnt <= m_signalEndPnt && m_signalEndPnt < getNumData();
}

int ZQTraceSequen::getBaselineWindow(int w, int limit, int p) const
{
    const int S = m_signalStartPnt;
    if (p >= limit)
        return w;
    return trunc(((p - S) * 0.499999f / (limit - S) + 0.500001f) * w + 0.5);
}

bool ZQTraceSequen::deBaseline(int m, int limit, bool flag)
{
    if (!rangeOk())
        return false;
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int w = flag ? m : trunc(5 * m_sampleRate) * m;
    // An empty window would never move the anchor search on.
    if (w < 1 || 2 * w > E - S + 1)
        return false;
    clipDeepMinima(w);
    ZQdbAry& x = m_samples;
    // A search over a few blocks costs more through their bounds than read scan by scan (the
    // smoothed copy's end detection sets an anchor every 20 scans or so), and no search is longer
    // than w, so the blocks are taken only when some search can use them. The samples stay as they
    // are until every anchor is found.
    constexpr int kShortSearch = 64;
    std::optional<detail::SteepestBlocks> blocks;
    if (w >= kShortSearch)
        blocks.emplace(std::span<const double>(x.getDataAddress(0), getNumData()), S, E);
    auto steepest = [&](int a, int b) {
        const int q = !blocks || b - a < kShortSearch ? getSteepestPnt(a, b) : blocks->find(a, b);
        assert(q == getSteepestPnt(a, b));
        return q;
    };
    std::vector<int> anchors{S};
    const int a1 = steepest(S, std::min(S + getBaselineWindow(w, limit, S) / 2, E));
    anchors.push_back(a1);
    int window = getBaselineWindow(w, limit, a1);
    anchors.push_back(steepest(a1, std::min(a1 + window, E)));
    while (E - anchors.back() > window) {
        const int a = anchors.back();
        anchors.push_back(steepest(a, a + window));
        window = getBaselineWindow(w, limit, a);
    }
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const int p = anchors[k], q = anchors[k + 1];
        if (q <= p)
            continue;
        subtractLine(x.getDataAddress(0), p, q, x[p], x[q]);
    }
    const int a = anchors.back();
    const double low = x.getMinData(a, E);
    for (int i = a; i <= E; ++i)
        x[i] -= low;
    return true;
}

void ZQTraceSequen::clipDeepMinima(int w)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    if (w < 1 || !rangeOk())
        return;
    const int k = (E - S + 1) / w;
    ZQdbAry& x = m_samples;
    const double* d = x.getDataAddress(0);
    const int last = getNumData() - 1;
#ifndef NDEBUG
    // The neighbours as at() reads them, held inside the array only at its two ends.
    auto before = [&](int i) { return d[i > 0 ? i - 1 : 0]; };
    auto after = [&](int i) { return d[i < last ? i + 1 : last]; };
#endif
    // Each window lists its dips in its first pass for its two counts. No window is longer than
    // the range, and every entry is written before it is read.
    const std::size_t room = static_cast<std::size_t>(E - S) + 6;
    const auto dipRoom = std::make_unique_for_overwrite<int[]>(room);
    int start = S;
    for (int j = 0; j < k; ++j) {
        const int end = j == k - 1 ? E : std::min(start + w, E);
        double low = x[start], sum1 = 0.0;
        int n1 = 0;
        // At the array's ends the neighbour read is the scan itself, so the first scan of the
        // array and its last are neither dips nor clear minima: the first adds nothing (low starts
        // at it), and the last can only lower low, after every other scan.
        const int from = std::max(start, 1), to = std::min(end, last - 1);
        const std::span<const int> dips =
            detail::sumClearMinima(d, from, to, sum1, n1, low, std::span<int>(dipRoom.get(), room));
        if (end > to && d[end] + 1e-7 < low)
            low = d[end];
#ifndef NDEBUG
        {
            // The blocked walk against the scan by scan one: the same sums, lows and dips.
            double sumCheck = 0.0, lowCheck = x[start];
            int nCheck = 0;
            std::vector<int> dipsCheck;
            for (int i = start; i <= end; ++i) {
                const double xi = d[i];
                if (xi < after(i) - 1e-7 && xi < before(i) - 1e-7) {
                    sumCheck += xi;
                    ++nCheck;
                }
                if (xi + 1e-7 < lowCheck)
                    lowCheck = xi;
                if (xi + 1e-8 < before(i) && xi + 1e-8 < after(i))
                    dipsCheck.push_back(i);
            }
            assert(std::memcmp(&sumCheck, &sum1, sizeof sum1) == 0 && nCheck == n1 &&
                   std::memcmp(&lowCheck, &low, sizeof low) == 0 && std::ranges::equal(dipsCheck, dips));
        }
#endif
        const int thisStart = start;
        start = end;
        if (n1 == 0)
            continue;
        const double mean1 = sum1 / n1;
        double sum2 = 0.0;
        int counted = 0;
        detail::sumDipsBelow(d, dips, mean1, sum2, counted);
        if (counted == 0)
            continue;
        double level = sum2 / counted;
        level = level - (level - low) * 0.40000001;
        // Only a few deep samples are artefacts; many are the signal's own valleys. The count stops
        // once they are too many to be artefacts.
        const float tooMany = 0.050001f * counted;
        if (detail::fewDipsBelow(d, dips, thisStart + 1, end - 1, level, tooMany))
            for (int i = thisStart; i <= end; ++i)
                if (x[i] < level)
                    x[i] = level;
    }
}

void ZQTraceSequen::subtractLowerHull(int a, int b)
{
    a = std::max(a, 0);
    b = std::min(b, getNumData() - 1);
    ZQdbAry& x = m_samples;
    int p = a;
    while (p < b) {
        const int q = getSteepestPnt(p, b);
        if (q <= p)
            return;
        subtractLine(x.getDataAddress(0), p, q, x[p], x[q]);
        p = q;
    }
}

void ZQTraceSequen::extendBoundaries(int& a, int& b, double level) const
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    bool stopped = false;
    for (int i = a; i > S; --i) {
        const bool prevNotLower = i == a || at(i + 1) >= at(i);
        if (at(i) < at(i - 1) && prevNotLower && at(i) < level) {
            a = i;
            stopped = true;
            break;
        }
    }
    if (!stopped)
        a = S;
    stopped = false;
    for (int i = b; i < E; ++i) {
        const bool prevNotLower = i == b || at(i - 1) >= at(i);
        if (at(i) < at(i + 1) && prevNotLower && at(i) < level) {
            b = i;
            stopped = true;
            break;
        }
    }
    if (!stopped)
        b = E;
}

bool ZQTraceSequen::detectEventFromEnd(int& a, int& b, double level, int direction) const
{
    if (a >= b)
        return false;
    if (direction > 0) {
        int p = a;
        for (int i = a; i <= b; ++i)
            if (at(i) > level) {
                p = i;
                break;
            }
        int q = b;
        for (int i = p + 1; i <= b; ++i)
            if (at(i) < level) {
                q = i;
                break;
            }
        a = p;
        b = q;
    } else {
        int p = b;
        for (int i = b; i >= a; --i)
            if (at(i) > level) {
                p = i;
                break;
            }
        int q = a;
        for (int i = p - 1; i >= a; --i)
            if (at(i) < level) {
                q = i;
                break;
            }
        a = q;
        b = p;
    }
    extendBoundaries(a, b, kLargest);
    return true;
}

void ZQTraceSequen::markTheEnds(double fraction, bool withStart)
{
    if (!rangeOk())
        return;
    const ZQdbAry& x = m_samples;
    int S = m_signalStartPnt;
    const int E = m_signalEndPnt;
    const int L = E - S + 1;
    const int K = std::min(50, trunc(L * 0.008f));
    double noisePeak = 0.0;
    if (K > 0) {
        // The range lies inside the samples, so the neighbours are read as they are; only the K-th
        // smallest maximum is wanted, not their order.
        std::vector<double> maxima;
        const double* d = x.getDataAddress(0);
        detail::forEachStrictMax(d, S + 1, E - 2, [&](int i) { maxima.push_back(d[i]); });
        if (!maxima.empty()) {
            const auto kth =
                maxima.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(K, maxima.size()) - 1);
            std::nth_element(maxima.begin(), kth, maxima.end());
            noisePeak = *kth;
        }
    }
    const double w80 = 80 * m_sampleRate;
    if (withStart) {
        const int p35 = S + trunc((E - S) * fraction);
        const double level = 0.25 * std::max(0.0, p35 - 1 >= S ? x.getMaxData(S, p35 - 1) : 0.0);
        int a = S, b = E;
        if (detectEventFromEnd(a, b, level, 1)) {
            for (;;) {
                m_signalStartPnt = b;
                if (m_signalStartPnt >= p35)
                    break;
                const double level2 = 0.25 * x.getMaxData(b, p35 - 1);
                int last = b;
                for (int t = 0; t < 2; ++t) {
                    int a2 = last + 1, b2 = E;
                    if (!detectEventFromEnd(a2, b2, level2, 1))
                        break;
                    last = b2;
                }
                if (last - m_signalStartPnt < 2 * w80)
                    break;
                a = m_signalStartPnt;
                b = last;
                if (!detectEventFromEnd(a, b, level2, 1))
                    break;
            }
        }
    }
    S = m_signalStartPnt;
    const int L2 = E - S;
    const int from = S + trunc(0.600001 * L2);
    const int lo = S + trunc(0.400001 * L2);
    const double endLevel =
        std::min(2.5 * noisePeak, 0.4000001 * (lo <= from ? x.getMaxData(lo, from) : 0.0));
    int last = from, below = 0;
    for (int i = from + 1; i <= E; ++i) {
        if (x[i] >= endLevel) {
            last = i;
            below = 0;
        } else if (++below > w80) {
            break;
        }
    }
    int a = S, b = last;
    if (detectEventFromEnd(a, b, endLevel, -1))
        m_signalEndPnt = a;
}

int ZQTraceSequen::deAnomalousHighPk(int from, int to, std::vector<AnomalousPeak>& list) const
{
    double h[5] = {0, 0, 0, 0, 0};
    int p[5] = {from - 1, from - 1, from - 1, from - 1, from - 1};
    if (at(from) > at(from + 1)) {
        h[0] = at(from);
        p[0] = from;
    }
    if (at(to) > at(to - 1)) {
        h[1] = at(to);
        p[1] = to;
    }
    if (h[0] < h[1]) {
        std::swap(h[0], h[1]);
        p[0] = to;
        p[1] = from;
    }
    int used = 0;
    // The scans read here lie inside the samples whenever from..to does, as the callers' ranges do.
    const double* x = from >= 0 && to < getNumData() ? m_samples.getDataAddress(0) : nullptr;
    // The lowest of the five: a maximum goes in before the first slot below it, and a negative end
    // sample can sit above a zero slot, so the fifth is not always the lowest.
    auto lowestOfFive = [&] { return std::min({h[0], h[1], h[2], h[3], h[4]}); };
    // Takes a maximum v at scan i into the five, before the first slot below it.
    auto take = [&](int i, double v) {
        for (int q = 0; q < 5; ++q)
            if (h[q] < v) {
                for (int r = 4; r > q; --r) {
                    h[r] = h[r - 1];
                    p[r] = p[r - 1];
                }
                h[q] = v;
                p[q] = i;
                used = std::max(used, q);
                break;
            }
    };
    auto consider = [&](int i) {
        const double v = x ? x[i] : at(i);
        if (!(lowestOfFive() < v))
            return;
        if (!(x ? v >= x[i - 1] && v >= x[i + 1] : v >= at(i - 1) && v >= at(i + 1)))
            return;
        take(i, v);
    };
    int i = from + 1;
    // Once five maxima are held, few scans rise above the lowest: sixteen scans at a time are first
    // asked whether any does, and a block where none does changes nothing. A block where one does
    // is taken scan by scan, as the lowest may rise inside it. (Eight a block asked more often;
    // thirty-two took more blocks scan by scan.)
    if (x)
        for (; i + 15 <= to - 1; i += 16) {
#if defined(__SSE2__)
            const __m128d bar = _mm_set1_pd(lowestOfFive());
            auto above = [&](int j) {
                return _mm_or_pd(_mm_cmplt_pd(bar, _mm_loadu_pd(x + j)),
                                 _mm_cmplt_pd(bar, _mm_loadu_pd(x + j + 2)));
            };
            const int any = _mm_movemask_pd(
                _mm_or_pd(_mm_or_pd(above(i), above(i + 4)), _mm_or_pd(above(i + 8), above(i + 12))));
#else
            const double bar = lowestOfFive();
            int any = 0;
            for (int k = 0; k < 16; ++k)
                any |= static_cast<int>(bar < x[i + k]);
#endif
            if (any == 0)
                continue;
            // The lowest of the five never falls (an insertion drops the fifth for a larger
            // sample), and the fifth is never below it, so a scan not above the lowest now is
            // not above the fifth at any later point of the block. The fifth itself may fall: a
            // negative end sample enters the five below the zeros that fill them and is later
            // pushed into fifth place. Whether a scan is a maximum does not depend on the five,
            // so the block is asked that too, and only the scans that pass both are taken, in
            // scan order, without a branch on each scan (the noise sets which pass).
            const double lowest = lowestOfFive();
            unsigned marked = 0;
#if defined(__SSE2__)
            const __m128d least = _mm_set1_pd(lowest);
            for (int k = 0; k < 16; k += 2) {
                const __m128d v = _mm_loadu_pd(x + i + k);
                const __m128d peak = _mm_and_pd(_mm_cmple_pd(_mm_loadu_pd(x + i + k - 1), v),
                                                _mm_cmple_pd(_mm_loadu_pd(x + i + k + 1), v));
                marked |= static_cast<unsigned>(_mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(least, v), peak)))
                          << k;
            }
#else
            for (int k = 0; k < 16; ++k) {
                const double v = x[i + k];
                marked |= static_cast<unsigned>(lowest < v && v >= x[i + k - 1] && v >= x[i + k + 1]) << k;
            }
#endif
#ifndef NDEBUG
            const unsigned all = marked;
#endif
            for (; marked != 0; marked &= marked - 1) {
                const int j = i + std::countr_zero(marked);
                take(j, x[j]);
            }
#ifndef NDEBUG
            // A passed-over scan would not have been taken even against the fifth as it ends.
            for (int k = 0; k < 16; ++k) {
                const double v = x[i + k];
                assert((all >> k & 1u) != 0 || !(lowestOfFive() < v) ||
                       !(v >= x[i + k - 1] && v >= x[i + k + 1]));
            }
#endif
        }
    for (; i <= to - 1; ++i)
        consider(i);
    const int K = used + 1;
    int cut = 0;
    for (int q = K - 2; q >= 0; --q)
        if (1.8 * h[q + 1] < h[q] && h[q + 1] > 0) {
            cut = q + 1;
            break;
        }
    if (h[K - 1] > 0)
        while (cut < K - 1 && h[cut] > 3.0 * h[K - 1])
            ++cut;
    if (cut < 1)
        return 0;
    const double level = h[cut - 1] * 0.5555555555555556;
    int listed = 0;
    for (int q = 0; q < cut; ++q)
        if (h[q] >= h[cut - 1]) {
            list.push_back({std::max(p[q] - 1, from), std::min(p[q] + 1, to), level});
            ++listed;
        }
    return listed;
}

double ZQTraceSequen::findNoiseLevel(int from)
{
    const int E = m_signalEndPnt;
    const int n = E - from + 1;
    if (n < 2 || from < 0 || E >= getNumData())
        return -1.0;
    const int K = n < 250 ? n / 10 : 25;
    const ZQdbAry& x = m_samples;
    const double* d = x.getDataAddress(0);
    const double low = x.getMinData(from, E), high = x.getMaxData(from, E);
    const double mid = low + (high - low) * 0.500000001;
    double noise = mid;
    // A midpoint of 0 has no bins (every count would divide 0 by 0); below 0 no sample reaches it,
    // so no bin counts and the first rise is taken.
    if (K >= 2 && mid != 0) {
        // Noise fills a few bins, so one count after another often goes to the same bin and would
        // wait on the one before through memory: alternate scans count into two tables, added up
        // afterwards.
        std::vector<int> count(static_cast<std::size_t>(2 * K), 0);
        auto add = [&](int* table, int i) {
            const double v = std::max(d[i], 0.0);
            // 0 <= v <= mid makes the bin a number from 0 to K, so it needs no clamping.
            if (v <= mid)
                ++table[std::min(static_cast<int>((1 - v / mid) * K), K - 1)];
        };
        int* const even = count.data();
        int* const odd = even + K;
        int i = from + 1;
        for (; i + 1 <= E - 1; i += 2) {
            add(even, i);
            add(odd, i + 1);
        }
        if (i <= E - 1)
            add(even, i);
        for (int j = 0; j < K; ++j)
            even[j] += odd[j];
        int k = 1;
        for (int j = 2; j < K; ++j)
            if (count[j] - count[j - 1] > count[k] - count[k - 1])
                k = j;
        noise = (1 - static_cast<double>(k) / K) * mid;
    }
    m_noiseLevel = noise;
    return noise;
}

void ZQTraceSequen::findPlateauRegion(int& a, int& b) const
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    a = S;
    b = E;
    if (E - S < 10 || !rangeOk())
        return;
    const int p30 = S + trunc(0.30001f * (E - S));
    const int p60 = S + trunc(0.60001f * (E - S));
    double sum = 0.0;
    int n = 0;
    // With both neighbours of p30..p60 inside the samples, they are read as they are.
    if (p30 >= 1 && p60 + 1 < getNumData()) {
        const double* d = m_samples.getDataAddress(0);
        detail::forEachStrictMin(d, p30, p60, [&](int i) {
            sum += d[i];
            ++n;
        });
    } else {
        for (int i = p30; i <= p60; ++i)
            if (isStrictMin(i)) {
                sum += at(i);
                ++n;
            }
    }
    if (n == 0)
        return;
    const double m = sum / n, lo = 0.700001 * m, hi = 1.500001 * m;
    const int w = trunc(3.0001 * m_sampleRate);
    int excursions = 0;
    for (int i = S; i < p30; ++i) {
        if (i > S && isStrictMin(i) && at(i) > lo)
            break;
        if (at(i) > hi) {
            bool sustained = true;
            for (int k = 1; k <= w - 1 && sustained; ++k)
                sustained = at(i + k) >= hi;
            if (sustained || ++excursions > 10)
                break;
        } else {
            a = i;
        }
    }
    excursions = 0;
    for (int i = E; i > p60; --i) {
        if (i < E && isStrictMin(i) && at(i) > lo)
            break;
        if (at(i) > hi) {
            bool sustained = true;
            for (int k = 1; k <= w - 1 && sustained; ++k)
                sustained = at(i - k) >= hi;
            if (sustained || ++excursions > 10)
                break;
        } else {
            b = i;
        }
    }
}

double ZQTraceSequen::getLocalRange(int i, int w) const
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int a = std::max(i - w, S), b = std::min(i + w, E);
    if (a > b)
        return 0.0;
    return m_samples.getMaxData(a, b) - m_samples.getMinData(a, b);
}

int ZQTraceSequen::detectSignalStart() const
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int L = E - S;
    if (L < 500 || !rangeOk())
        return S;
    const int h = trunc(2.000001 * m_sampleRate + 0.5);
    // Either way every range is written before it is read, so the storage is not cleared first.
    const auto ranges = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(L));
    const std::span<double> y(ranges.get(), static_cast<std::size_t>(L));
    const int mid = trunc(L * 0.50001f);
    const double* x = m_samples.getDataAddress(0);
    std::optional<SlidingRanges> sliding;
    // The ranges from k0 up to k1, each read whole in debug builds.
    auto fill = [&](int k0, int k1) {
        sliding->fill(k0, k1, y);
        assert(slidingRangesAgree(x, S, E, h, k0, k1, y));
    };
    if (h >= 0) {
        sliding.emplace(x, S, E, h);
        fill(mid, L);
    } else {
        for (int k = 0; k < L; ++k)
            y[k] = getLocalRange(S + k, h);
    }
    double sum1 = 0.0;
    int n1 = 0;
    detail::forEachStrictMax(y.data(), mid + 1, L - 2, [&](int k) {
        sum1 += y[k];
        ++n1;
    });
    if (n1 == 0)
        return S;
    const double m1 = sum1 / n1;
    double sum2 = 0.0;
    int n2 = 0;
    detail::forEachStrictMax(y.data(), mid + 1, L - 2, [&](int k) {
        if (y[k] > 1.50000001 * m1) {
            sum2 += y[k];
            ++n2;
        }
    });
    if (n2 == 0)
        return S;
    const double m2 = sum2 / n2;
    // The first half is read only up to its first range above the bar (and back from there), so
    // its ranges are taken a stretch at a time until one holds it.
    constexpr int kStretch = 256;
    int k0 = 0, filled = h >= 0 ? 0 : mid;
    for (int k = 0; k <= mid && k < L; ++k) {
        if (k == filled && k < mid) {
            filled = std::min(k + kStretch, mid);
            fill(k, filled);
        }
        if (y[k] > 0.700001 * m2) {
            k0 = k;
            break;
        }
    }
    for (int k = k0 - 1; k >= 0; --k)
        if (y[k] < 0.200001 * m2) {
            k0 = k;
            break;
        }
    if (k0 > h)
        k0 -= h;
    return S + k0;
}

void ZQTraceSequen::smoothByRegion(int passes)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    if (!rangeOk())
        return;
    const struct {
        int first, last, window;
    } regions[] = {{7000, 12999, 3}, {13000, 34999, 5}, {35000, E, 7}};
    for (const auto& r : regions) {
        const int a = std::max(r.first, S), b = std::min(r.last, E);
        if (a <= b)
            smoothing(a, b, r.window, passes);
    }
}

void ZQTraceSequen::getMeanExcursionWidth(int from, int to, double level, int& count, double& width) const
{
    count = 0;
    auto walk = [&](auto at) {
        int i = from;
        while (i <= to && at(i) >= level)
            ++i;
        double sum = 0.0, up = 0.0;
        bool above = false;
        for (++i; i <= to; ++i) {
            const double prev = at(i - 1), cur = at(i);
            if (!above && cur >= level && prev < level) {
                up = (i - 1) + (level - prev) / (cur - prev);
                above = true;
            } else if (above && cur < level) {
                sum += (i - 1) + (prev - level) / (prev - cur) - up;
                ++count;
                above = false;
            }
        }
        if (count >= 1)
            width = sum / count;
    };
    // A range inside the samples is read as it is; the clamped reader stays for other ranges.
    if (from >= 0 && to < getNumData())
        walk([x = m_samples.getDataAddress(0)](int i) { return x[i]; });
    else
        walk([this](int i) { return at(i); });
}

int ZQTraceSequen::findTailEnd() const
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int w = trunc(300 * m_sampleRate);
    if (w < 1 || E - 6 * w < S || !rangeOk())
        return E;
    double m = kLargest;
    for (int k = 6; k >= 2; --k)
        m = std::min(m, m_samples.getMaxData(E - k * w, E - k * w + w - 1));
    int p = -1;
    for (int i = E; i >= E - w + 1; --i)
        if (at(i) > 0.500001 * m) {
            p = i;
            break;
        }
    if (p < 0 || p == E)
        return E;
    for (int i = p; i <= E - 1; ++i)
        if (at(i) < at(i + 1))
            return i;
    return E;
}

bool ZQTraceSequen::findEndingHump(int minLen, int& a, int& b) const
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int p70 = S + trunc((E - S) * 0.700001f);
    double sum = 0.0;
    int n = 0;
    if (p70 >= 1 && E < getNumData()) {
        // Every neighbour lies inside the samples: they are read as they are.
        const double* x = m_samples.getDataAddress(0);
        detail::forEachStrictMax(x, p70, E - 1, [&](int i) {
            sum += x[i];
            ++n;
        });
    } else {
        for (int i = p70; i <= E - 1; ++i)
            if (isStrictMax(i)) {
                sum += at(i);
                ++n;
            }
    }
    if (n == 0)
        return false;
    return findWidestRun(p70, E, 0.500001 * (sum / n), minLen, a, b);
}

bool ZQTraceSequen::findWidestRun(int from, int to, double level, int minLen, int& a, int& b) const
{
    int best = 0, bestStart = 0, runStart = -1;
    auto walk = [&](auto at) {
        for (int i = from; i <= to; ++i) {
            if (at(i) > level) {
                if (runStart < 0)
                    runStart = i;
            } else if (runStart >= 0) {
                if (i - runStart > best) {
                    best = i - runStart;
                    bestStart = runStart;
                }
                runStart = -1;
            }
        }
    };
    // A range inside the samples is read as it is; the clamped reader stays for other ranges.
    if (from >= 0 && to < getNumData())
        walk([x = m_samples.getDataAddress(0)](int i) { return x[i]; });
    else
        walk([this](int i) { return at(i); });
    if (best == 0 || best < minLen)
        return false;
    a = bestStart;
    b = a + best - 1;
    return true;
}

int ZQTraceSequen::findDecayEnd() const
{
    const int E = m_signalEndPnt;
    const int a = trunc(0.300001f * E);
    const int seg = (E - a) / 10;
    if (seg < 300 || E >= getNumData())
        return E;
    double mean[10];
    for (int k = 0; k < 10; ++k) {
        const int first = a + k * seg, last = k == 9 ? E : a + (k + 1) * seg - 1;
        // a >= 0 and E inside the samples: every segment is read as it is.
        double sum = 0.0;
        for (int i = first; i <= last; ++i)
            sum += m_samples[i];
        mean[k] = sum / (last - first + 1);
    }
    if (std::pow(mean[9] / mean[0], 1.0 / 9) > 0.790001)
        return E;
    int res = E;
    for (int k = 9; k >= 1; --k) {
        if (mean[k] / mean[k - 1] < 0.870001)
            break;
        res = a + k * seg;
    }
    return res;
}

bool ZQTraceSequen::findLongestRunAbove(int from, int to, double level, int& a, int& b) const
{
    int best = -1, bestA = 0, bestB = 0;
    auto walk = [&](auto at) {
        int i = from;
        while (i < to && at(i) < level)
            ++i;
        if (i >= to)
            return false;
        int runStart = -1;
        for (; i <= to; ++i) {
            if (at(i) >= level) {
                // A run starts one scan before its first sample at or above the level, before
                // `from` too when that sample is the first; never before the samples.
                if (runStart < 0)
                    runStart = std::max(i - 1, 0);
            } else if (runStart >= 0) {
                if (i - 1 - runStart > best) {
                    best = i - 1 - runStart;
                    bestA = runStart;
                    bestB = i - 1;
                }
                runStart = -1;
            }
        }
        if (runStart >= 0 && to - runStart > best) {
            bestA = runStart;
            bestB = to;
            best = to - runStart;
        }
        return true;
    };
    // A range inside the samples is read as it is; the clamped reader stays for other ranges.
    const bool walked = from >= 0 && to < getNumData()
                            ? walk([x = m_samples.getDataAddress(0)](int i) { return x[i]; })
                            : walk([this](int i) { return at(i); });
    if (!walked || best < 0)
        return false;
    a = bestA;
    b = bestB;
    return true;
}

bool ZQTraceSequen::detectBigTail(int from, int to, int minLen, int block, double factor, int& a,
                                  int& b) const
{
    if (block < 1 || from < 0 || to >= getNumData() || from > to)
        return false;
    const int nb = (to - from + 1) / block;
    if (nb < 10)
        return false;
    std::vector<double> sum(static_cast<std::size_t>(nb), 0.0);
    for (int k = 0; k < nb; ++k)
        for (int i = from + k * block; i < from + (k + 1) * block; ++i)
            sum[k] += m_samples[i];
    int rise = 0;
    double riseValue = sum[1] - sum[0];
    for (int k = 1; k <= nb - 2; ++k)
        if (sum[k + 1] - sum[k] > riseValue) {
            riseValue = sum[k + 1] - sum[k];
            rise = k;
        }
    int fall = 0;
    double fallValue = riseValue;
    for (int k = rise + minLen / block; k <= nb - 2; ++k)
        if (sum[k + 1] - sum[k] < fallValue) {
            fallValue = sum[k + 1] - sum[k];
            fall = k;
        }
    if (!(rise < fall && fall < nb - 1))
        return false;
    auto meanOfMinima = [&](int lo, int hi, double& mean) {
        double total = 0.0;
        int n = 0;
        // from - 1 < lo and hi < to, with from..to inside the samples: read as they are.
        const double* d = m_samples.getDataAddress(0);
        detail::forEachStrictMin(d, lo, hi, [&](int i) {
            total += d[i];
            ++n;
        });
        if (n == 0)
            return false;
        mean = total / n;
        return true;
    };
    double m0 = 0.0, m1 = 0.0;
    if (!meanOfMinima(from + 1, from + (rise - 1) * block - 1, m0))
        return false;
    int lo = from + (rise + 2) * block, hi = from + (fall - 2) * block;
    if (!(lo < hi) || !meanOfMinima(lo, hi, m1) || m1 < factor * m0)
        return false;
    const double level = std::max(0.500001 * m1, factor * m0);
    while (at(lo) > level && lo > from)
        --lo;
    while (at(hi) > level && hi < to)
        ++hi;
    a = lo;
    b = hi;
    return b - a + 1 >= minLen;
}

void ZQTraceSequen::fixScar()
{
    if (!rangeOk())
        return;
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    ZQdbAry& x = m_samples;
    const double level = 0.5000001 * x.getMaxData(S, E);
    auto onLine = [&](int i, int k, double s, int dir) {
        const double dev = (x[i + dir * k] - x[i] - k * s) / s;
        return dev >= -0.01 && dev <= 0.01;
    };
    // The farthest scan of the straight flank on side dir, or -1 when the flank is not straight
    // for five scans or runs into the range end.
    auto flank = [&](int i, double s, int dir) {
        const int bound = dir < 0 ? S : E;
        int k = 2;
        for (;; ++k) {
            const int j = i + dir * k;
            if (j == bound || (dir < 0 ? j < bound : j > bound))
                return -1;
            if (!onLine(i, k, s, dir))
                break;
        }
        return k <= 5 ? -1 : i + dir * (k - 1);
    };
    auto candidate = [&](int i) { return x[i] > 0 && x[i] <= level && x[i] < x[i - 1] && x[i] < x[i + 1]; };
    const int end = E - 5;
    // Candidates fall where the noise puts them, so a test of each scan is mispredicted often:
    // sixteen scans are asked at once, and the block's answer serves every later search inside it.
    // A repair writes only inside its flanks and the search resumes six scans past them, where
    // no answer read a written sample.
    int base = end;
    unsigned held = 0;
    auto nextCandidate = [&](int i) {
#if defined(__SSE2__)
        if (i >= base && i < base + 16) {
            const unsigned rest = held & (~0U << (i - base));
            if (rest != 0)
                return base + __builtin_ctz(rest);
            i = base + 16;
        }
        const double* d = x.getDataAddress(0);
        const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(level);
        for (; i + 15 < end; i += 16) {
            unsigned bits = 0;
            for (int k = 0; k < 16; k += 2) {
                const double* p = d + i + k;
                const __m128d v = _mm_loadu_pd(p);
                const __m128d inside = _mm_and_pd(_mm_cmpgt_pd(v, zero), _mm_cmple_pd(v, top));
                const __m128d dip =
                    _mm_and_pd(_mm_cmplt_pd(v, _mm_loadu_pd(p - 1)), _mm_cmplt_pd(v, _mm_loadu_pd(p + 1)));
                bits |= static_cast<unsigned>(_mm_movemask_pd(_mm_and_pd(inside, dip))) << k;
            }
            base = i;
            held = bits;
            if (bits != 0)
                return i + __builtin_ctz(bits);
        }
#endif
        while (i < end && !candidate(i))
            ++i;
        return i;
    };
    int i = S + 5;
    for (;;) {
#ifndef NDEBUG
        // The first candidate from i on, read scan by scan from the samples as they are now.
        int first = i;
        while (first < end && !candidate(first))
            ++first;
#endif
        i = nextCandidate(i);
        assert(i == first || (i >= end && first >= end));
        if (i >= end)
            break;
        int left = i, right = i;
        if (x[i + 1] > x[i - 1]) {
            const int f = flank(i, x[i - 1] - x[i], -1);
            if (f >= 0)
                left = f;
        } else if (x[i + 1] < x[i - 1]) {
            const int f = flank(i, x[i + 1] - x[i], 1);
            if (f >= 0)
                right = f;
        }
        if (right > left) {
            const int m = right - trunc((right - left) * x[right] / (x[left] + x[right]) + 0.5);
            x[m] = 0;
            replaceWithParabola(left, m, 0.0);
            replaceWithParabola(m, right, 0.0);
            i = right + 6;
        } else {
            ++i;
        }
    }
}

void ZQTraceSequen::levelFirstBlock()
{
    if (!rangeOk())
        return;
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const double r = m_sampleRate;
    const ZQdbAry& x = m_samples;
    const int a = std::min(S + trunc(20 * r), E), b = std::min(S + trunc(300 * r), E);
    if (a > b)
        return;
    int j = -1;
    for (int i = a; i <= b; ++i)
        if (x[i] < 1e-6) {
            j = i;
            break;
        }
    if (j <= 0)
        return;
    int k = S;
    for (int m = a; m > S; --m)
        if (x[m] < 1e-6) {
            k = m;
            break;
        }
    if (j - k < 30 * r || j - 1 < k + 1)
        return;
    const double top = x.getMaxData(k + 1, j - 1);
    int p = -1;
    for (int i = k + 1; i <= j - 1; ++i)
        if (x[i] > 0.6000001 * top) {
            p = i;
            break;
        }
    if (p <= 0)
        return;
    int s = -1;
    for (int i = p + 1; i < j; ++i)
        if (x[i] < 0.3000001 * top) {
            s = i;
            break;
        }
    if (s <= 0)
        return;
    int v = -1;
    for (int i = s; i < j; ++i)
        if (x[i] < 0.3000001 * top && x[i + 1] > x[i]) {
            v = i;
            break;
        }
    if (v < 0 || j - v < 30 * r)
        return;
    subtractLowerHull(k, v);
    subtractLowerHull(v, j);
}

} // namespace callplug
