// ZQTraceClean.cpp -- blanking the start, bridging deep dips with parabolas, lifting single-scan dips.
#include <tracekit/ZQTrace.h>

#include "NegativePeakScan.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

namespace tracekit {

// Zeroes the samples before the later of the given time and the current signal start, then makes
// that scan the new start, so the start never moves back. Only the zeroing is held to the array's
// length. The dip removal must come last, since it works from the new start.
void ZQTrace::cleaning(double seconds, bool removeNegativePeaks)
{
    int m = static_cast<int>(seconds * m_sampleRate);
    m = std::max(m, m_signalStartPnt);
    const int n = std::min(m, m_samples.getNumData());
    for (int i = 0; i < n; ++i)
        m_samples[i] = 0.0;
    m_signalStartPnt = m;
    if (removeNegativePeaks)
        deAnomalousNegativePeaks(false);
}

// Rewrites the scans strictly between a and b with the parabola through both edge samples and the
// value mid at the centre; the edges themselves stay. With b - a below 2 there is nothing between
// them, and O would be 0 for a == b.
void ZQTrace::replaceWithParabola(int a, int b, double level)
{
    if (b - a < 2)
        return;
    ZQdbAry& x = m_samples;
    const double xa = x[a];
    const double xb = x[b];
    const double D = b - a;
    const double G = (a + b) / 2.0 - a;
    const double spread = std::max(std::fabs(xb - xa), std::min(std::fabs(xa), std::fabs(xb)));
    // The centre sags below the edges' average by a fifth of spread, but not below level. Edges of
    // 10 and 10 four scans apart with level 0 give mid = 8 and the samples 10, 8.5, 8, 8.5, 10.
    const double mid = std::max(level, (xa + xb) / 2 - 0.2 * spread);
    const double L = D * (mid - xa);
    const double H = G * (xb - xa);
    const double O = D * G * (D - G);
    for (int t = 1; t < b - a; ++t)
        x[a + t] = xa + t * ((D * L - G * H) / O + t * (H - L) / O);
}

// An edge on the signal's boundary takes the opposite edge's value, so the bridge does not hang on
// a sample inside the dip. This must precede the minimum, which in turn must be read before the
// bridge overwrites the section.
void ZQTrace::removeSection(int a, int b, bool keepMinimum)
{
    ZQdbAry& x = m_samples;
    if (a == m_signalStartPnt)
        x[a] = x[b];
    if (b == m_signalEndPnt)
        x[b] = x[a];
    const double level = keepMinimum ? x.getMinData(a, b) : 0.0;
    replaceWithParabola(a, b, level);
}

void ZQTrace::deAnomalousNegativePeaks(bool limitDepth)
{
    const int n = m_samples.getNumData();
    if (n == 0 || m_signalEndPnt < m_signalStartPnt)
        return;
    deAnomalousNegativePeaks(limitDepth, detail::absoluteSum(m_samples.getDataAddress(0), n));
}

// Sums four traces at a time while each group shares one non-zero length. The first group that
// differs ends this, and all remaining traces go singly. An empty signal range is tested per trace
// here because the overload taking a sum does not test it.
void ZQTrace::deAnomalousNegativePeaks(std::span<ZQTrace* const> traces, bool limitDepth)
{
    std::size_t t = 0;
    for (; t + 4 <= traces.size(); t += 4) {
        const int n = traces[t]->m_samples.getNumData();
        bool same = n > 0;
        for (std::size_t k = 1; k < 4; ++k)
            same = same && traces[t + k]->m_samples.getNumData() == n;
        if (!same)
            break;
        const double* const d[4] = {
            traces[t]->m_samples.getDataAddress(0), traces[t + 1]->m_samples.getDataAddress(0),
            traces[t + 2]->m_samples.getDataAddress(0), traces[t + 3]->m_samples.getDataAddress(0)};
        double sums[4];
        detail::absoluteSums(d, n, sums);
        for (std::size_t k = 0; k < 4; ++k) {
            ZQTrace& trace = *traces[t + k];
            if (trace.m_signalEndPnt >= trace.m_signalStartPnt)
                trace.deAnomalousNegativePeaks(limitDepth, sums[k]);
        }
    }
    for (; t < traces.size(); ++t)
        traces[t]->deAnomalousNegativePeaks(limitDepth);
}

// Needs a non-empty signal range and an absSum equal to the array's norm1 bit for bit. One pass
// averages the local minima below the mean to set the depth limit; a second finds each run below
// that limit, widens it to its shoulders and bridges it.
void ZQTrace::deAnomalousNegativePeaks(bool limitDepth, double absSum)
{
    ZQdbAry& x = m_samples;
    const int n = x.getNumData();
    const int S = m_signalStartPnt;
    const int E = m_signalEndPnt;
    const double* d = x.getDataAddress(0);
#ifndef NDEBUG
    const double wholeSum = x.norm1();
    assert(std::memcmp(&absSum, &wholeSum, sizeof absSum) == 0);
#endif
    const double mean = absSum / (E - S + 1);

    double minSum = 0.0;
    int minCount = 0;
    auto addIfMinimum = [&](int i) {
        if (x[i] < mean && (i == 0 || x[i] < x[i - 1]) && (i + 1 >= n || x[i] < x[i + 1])) {
            minSum += x[i];
            ++minCount;
        }
    };
    // Only the array's first and last samples lack a neighbour: the scans between them are read
    // without asking, in the same order.
    const int first = std::max(S, 1), last = std::min(E, n - 2);
    for (int i = S; i <= E && i < first; ++i)
        addIfMinimum(i);
    detail::sumLowMinima(d, first, last, mean, minSum, minCount);
#ifndef NDEBUG
    {
        // The blocked walk against the scan by scan one, from the sums of the scans before first.
        double sumCheck = 0.0;
        int countCheck = 0;
        for (int i = S; i <= E && i < first; ++i)
            if (x[i] < mean && (i == 0 || x[i] < x[i - 1]) && (i + 1 >= n || x[i] < x[i + 1])) {
                sumCheck += x[i];
                ++countCheck;
            }
        for (int i = first; i <= last; ++i)
            if (d[i] < mean && d[i] < d[i - 1] && d[i] < d[i + 1]) {
                sumCheck += d[i];
                ++countCheck;
            }
        assert(std::memcmp(&sumCheck, &minSum, sizeof minSum) == 0 && countCheck == minCount);
    }
#endif
    // Starting no earlier than first keeps a scan from counting twice: with a single sample, last
    // + 1 is 0, which the loop before first has already taken.
    for (int i = std::max(first, last + 1); i <= E; ++i)
        addIfMinimum(i);
    if (minCount == 0)
        return;
    const double minMean = minSum / minCount;
    // The limit lies as far below the average minimum as that lies below the mean: a mean of 100
    // and minMean of 80 give 60.
    const double deep = mean + 2 * (minMean - mean);

    int i = S;
    while (i < E) {
        int j = detail::skipAboveDeep(d, i, std::min(E, n - 1), deep);
        while (j <= E && !(x[j] < deep))
            ++j;
        if (j >= E)
            break;
        int k = j;
        while (k <= E && !(x[k] > deep))
            ++k;
        if (k > E)
            k = E;

        // From the dip's first deep scan, walk left up the slope to a scan above minMean or one
        // higher than its left neighbour; b is found likewise on the right.
        int a = i + 1;
        for (int m = j; m >= i + 1; --m) {
            if (x[m] > minMean || x[m] > x[m - 1]) {
                a = m;
                break;
            }
        }
        if (j <= i)
            a = j;
        int b = k;
        for (int m = k; m <= E - 1; ++m) {
            if (x[m] > minMean || x[m] > x[m + 1]) {
                b = m;
                break;
            }
        }
        if (a >= E)
            break;

        // Level the edges so the bridge does not start high on one side. The neighbours read here
        // may lie outside the samples at the array ends; the edges then stay.
        if (x[a] > x[b]) {
            while (a + 1 < b && b + 1 < n && x[a] > x[b + 1])
                ++a;
        } else {
            while (b - 1 > a && a >= 1 && x[b] > x[a - 1])
                --b;
        }

        // The floor is at most 0 and no higher than the other edge or the neighbour outside, so
        // only a negative edge is ever lifted.
        if (limitDepth) {
            double floor = std::min(minMean, 0.0);
            const double t = minMean - 0.5 * mean;
            if (x[a] - x[b] > t && x[b] < t) {
                floor = std::min(floor, x[a]);
                if (b < E)
                    floor = std::min(floor, x[b + 1]);
                if (x[b] < floor)
                    x[b] = floor;
            }
            if (x[b] - x[a] > t && x[a] < t) {
                floor = std::min(floor, x[b]);
                if (a > S)
                    floor = std::min(floor, x[a - 1]);
                if (x[a] < floor)
                    x[a] = floor;
            }
        }
        removeSection(a, b, true);
        // b always lies beyond the old i, so the loop advances.
        i = b;
    }
}

void ZQTrace::deSinglePntDip()
{
    const int S = m_signalStartPnt;
    const int E = m_signalEndPnt;
    if (E - S + 1 < 1500)
        return;
    ZQdbAry& x = m_samples;
    double low[5];
    std::copy(&x[S], &x[S] + 5, low);
    std::sort(low, low + 5);
    if (low[4] == 0.0)
        return;
    // low keeps the five smallest samples in ascending order; a smaller one is inserted and the
    // largest drops out.
    for (int i = S + 5; i <= E; ++i) {
        if (x[i] < low[4]) {
            int p = 4;
            while (p > 0 && low[p - 1] > x[i]) {
                low[p] = low[p - 1];
                --p;
            }
            low[p] = x[i];
        }
    }
    // With a zero spread, any gap below low[3] would pass the test that follows.
    if (low[4] - low[3] == 0.0)
        return;
    double level = 0.0;
    bool found = false;
    // Looks for a gap over five times the spread of the values above it. For -90, 2, 3, 4, 5 only
    // the last step passes, 92 against a spread of 3, so level is 2.
    for (int j = 2; j >= 0 && !found; --j) {
        const double spread = low[4] - low[j + 1];
        if (low[j + 1] - low[j] > 5.0001 * spread) {
            level = low[j + 1];
            found = true;
        }
    }
    if (!found || level == 0.0)
        return;
    for (int i = S + 1; i <= E - 1; ++i) {
        // Both neighbours must reach level, so dips of two or more scans stay.
        if (x[i] < level && x[i + 1] >= level && x[i - 1] >= level)
            x[i] = level;
    }
}

} // namespace tracekit
