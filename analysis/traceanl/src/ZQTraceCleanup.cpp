// ZQTraceCleanup.cpp -- blanking the start, flattening high peaks and deep dips, scars and single-point dips.
#include <traceanl/ZQTrace.h>

#include "MinimaPairs.h"
#include "QuietBlocks.h"

#include <callkernel/TraceCleanup.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace traceanl {

void ZQTrace::cleaning(double seconds, int removeNegative)
{
    int n = static_cast<int>(sampleRate * seconds);
    if (n < signalStartPnt)
        n = signalStartPnt;
    for (int i = 0; i < std::min(n, m_numData); ++i)
        m_data[i] = 0.0;
    if (signalStartPnt < n)
        signalStartPnt = n;
    if (removeNegative)
        deAnomalousNegativePeaks(0);
}

void ZQTrace::deAnomalousHighPk(int a, int b)
{
    if (a < 0 || b >= m_numData || b - a < 1)
        return;
    const double* x = m_data;
    double height[5] = {0, 0, 0, 0, 0};
    int scan[5] = {a - 1, a - 1, a - 1, a - 1, a - 1};
    if (x[a] > x[a + 1]) {
        height[0] = x[a];
        scan[0] = a;
    }
    if (x[b] > x[b - 1]) {
        height[1] = x[b];
        scan[1] = b;
    }
    // The number of slots holding a maximum, counted from the top.
    int filled = (x[a] > x[a + 1] ? 1 : 0) + (x[b] > x[b - 1] ? 1 : 0);
    if (height[0] < height[1]) {
        std::swap(height[0], height[1]);
        scan[0] = b;
        scan[1] = a;
    }
    // A sample no higher than every slot cannot take one, whatever its neighbours: that test comes
    // first, as it turns away nearly every scan of a long window without the unpredictable maximum
    // test. The slots are not in order when the end samples are negative, so it is their minimum.
    auto lowest = [&] { return std::min({height[0], height[1], height[2], height[3], height[4]}); };
    double floor = lowest();
    auto visit = [&](int i) {
        if (!(floor < x[i]) || !(x[i] >= x[i - 1] && x[i] >= x[i + 1]))
            return;
        int p = 0;
        while (p < 5 && !(height[p] < x[i]))
            ++p;
        for (int k = 4; k > p; --k) {
            height[k] = height[k - 1];
            scan[k] = scan[k - 1];
        }
        height[p] = x[i];
        scan[p] = i;
        filled = std::min(filled + 1, 5);
        floor = lowest();
    };
    // A scan not above the floor changes nothing (the floor only moves when one takes a slot).
    visitPassingQuietBlocks(
        a + 1, b - 1, [&](int k) { return !(floor < x[k]); }, visit);
    const int count = filled;
    if (count < 1)
        return;
    int n = 0;
    for (int j = count - 2; j >= 0; --j) {
        if (height[j] > 1.8 * height[j + 1] && height[j + 1] > 0) {
            n = j + 1;
            break;
        }
    }
    const double lastHeight = height[count - 1];
    if (lastHeight > 0 && n < count - 1)
        while (n < count - 1 && height[n] > 3.0 * lastHeight)
            ++n;
    if (n < 1)
        return;
    const double ref = height[n - 1];
    for (int k = 0; k < n; ++k) {
        if (height[k] < ref)
            continue;
        int s = std::max(scan[k] - 1, a);
        int e = std::min(scan[k] + 1, b);
        extendBoundaries(s, e, 1e100);
        removeSection(s, e, 0);
    }
}

int ZQTrace::deAnomalousHighPkAtBeginning()
{
    return callkernel::fallAfterHighPeakAtStart(signalStartPnt, signalEndPnt, sampleRate,
                                                [this](int i) { return at(i); });
}

void ZQTrace::deAnomalousNegativePeaks(int clampEdges)
{
    const int S = signalStartPnt;
    const int E = signalEndPnt;
    if (E < S || S < 0 || E >= m_numData)
        return;
    double* x = m_data;
    // Folded without branches (the minima of a noisy trace are unpredictable): one walk adds up the
    // magnitudes in scan order (norm1's sum over the signal range) and packs the local minima;
    // those below the mean are then packed again and summed in their order, which leaves out only
    // additions of 0.0 to a sum that starts at +0.0 and so never becomes -0.0.
    // Every slot is written before it is read: no need to clear the buffer first.
    const auto lows = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(E - S + 1));
    int numLows = 0;
    double magnitude = 0.0;
    auto visit = [&](int, double v, double l, double r) {
        magnitude += std::fabs(v);
        lows[static_cast<std::size_t>(numLows)] = v;
        numLows += (v < l) & (v < r);
    };
    // Away from the array's ends, four scans per step with two minimum tests to a comparison; the
    // magnitudes are still added one by one in scan order.
    const int inner = std::max(S, 1);
    forEachWithNeighbours(S, std::min(E, inner - 1), visit);
    double* packed = lows.get() + numLows;
    const int j =
        forMinimaInPairs(x, inner, std::min(E, m_numData - 2), [&](int, double a, double b, int minima) {
            magnitude += std::fabs(a);
            magnitude += std::fabs(b);
            *packed = a;
            packed += minima & 1;
            *packed = b;
            packed += minima >> 1;
        });
    numLows = static_cast<int>(packed - lows.get());
    forEachWithNeighbours(j, E, visit);
    // A range ending at scan 0 is the whole array to norm1.
    const double mean = (signalEndPnt == 0 ? norm1() : magnitude) / getSignalLength();
    int count = 0;
    for (int k = 0; k < numLows; ++k) {
        const double v = lows[static_cast<std::size_t>(k)];
        lows[static_cast<std::size_t>(count)] = v;
        count += v < mean;
    }
    double sum = 0.0;
    for (int k = 0; k < count; ++k)
        sum += lows[static_cast<std::size_t>(k)];
    // Without a local minimum below the mean there is no measure of a normal dip: nothing to do.
    if (count == 0)
        return;
    const double avgMin = sum / count;
    const double dev = 2 * (avgMin - mean);

    // Nearly every scan is ordinary: eight at a time are asked at once whether any lies that far
    // below the mean, and only a block that holds one is walked scan by scan.
    auto deepBelow = [&](int j) { return static_cast<int>(x[j] - mean < dev); };
    int i = S;
    for (;;) {
        int j = i;
        auto anyOfEight = [&](int from) {
            int any = 0;
            for (int k = 0; k < 8; ++k)
                any |= deepBelow(from + k);
            return any != 0;
        };
        while (j + 7 <= E && !anyOfEight(j))
            j += 8;
        while (j <= E && !deepBelow(j))
            ++j;
        if (j > E || j == E)
            break;
        int k = j;
        while (k <= E && !(x[k] - mean > dev))
            ++k;
        if (k > E)
            k = E;
        int s = j;
        for (;;) {
            if (!(s > i)) {
                s = i + 1;
                break;
            }
            if (x[s] <= avgMin && x[s] <= x[s - 1])
                --s;
            else
                break;
        }
        // A right walk that reaches the signal end bridges the dip up to the end.
        int e = k;
        while (e < E && x[e] <= avgMin && x[e] <= x[e + 1])
            ++e;
        if (s >= E)
            break;
        if (x[s] > x[e]) {
            while (s + 1 < e && x[s] > at(e + 1))
                ++s;
        } else {
            while (e - 1 > s && x[e] > at(s - 1))
                --e;
        }
        if (clampEdges) {
            double L = std::min(0.0, avgMin);
            const double lev = avgMin - 0.5 * mean;
            if (x[s] - x[e] > lev && x[e] < lev) {
                L = std::min(L, x[s]);
                if (e < E)
                    L = std::min(L, x[e + 1]);
                x[e] = std::max(x[e], L);
            }
            if (x[e] - x[s] > lev && x[s] < lev) {
                L = std::min(L, x[e]);
                if (s > S)
                    L = std::min(L, x[s - 1]);
                x[s] = std::max(x[s], L);
            }
        }
        removeSection(s, e, 1);
        if (e >= E)
            break;
        i = e;
    }
}

void ZQTrace::fixScar()
{
    const int S = signalStartPnt;
    const int E = signalEndPnt;
    double* x = m_data;
    auto inBand = [](double r) { return r >= -0.01 && r <= 0.01; };
    int i = S + 5;
    while (i < E - 5) {
        if (!(x[i] > 0 && x[i] < x[i + 1] && x[i] < x[i - 1])) {
            ++i;
            continue;
        }
        int s = i, e = i;
        if (x[i + 1] > x[i - 1]) {
            const double slope = x[i - 1] - x[i];
            auto ratio = [&](int j) { return (at(j) - x[i] - (i - j) * slope) / slope; };
            bool straight = true;
            for (int j = i - 2; j >= i - 5 && straight; --j)
                straight = inBand(ratio(j));
            if (straight) {
                s = i - 4;
                while (s > S && inBand(ratio(s - 1)))
                    --s;
            }
        }
        if (x[i + 1] < x[i - 1]) {
            const double slope = x[i + 1] - x[i];
            auto ratio = [&](int j) { return (at(j) - x[i] - (j - i) * slope) / slope; };
            bool straight = true;
            for (int j = i + 2; j <= i + 5 && straight; ++j)
                straight = inBand(ratio(j));
            if (straight) {
                e = i + 4;
                while (e < E && inBand(ratio(e + 1)))
                    ++e;
            }
        }
        const double ends = x[s] + x[e];
        if (e > s && ends > 0) {
            const int m = std::clamp(static_cast<int>((e - s) * x[e] / ends + 0.5), 0, e - s);
            const int p = e - m;
            x[p] = 0.0;
            replaceWithParabola(s, p, 0.0);
            replaceWithParabola(p, e, 0.0);
            i = e + 6;
        } else {
            ++i;
        }
    }
}

void ZQTrace::smoothingDips()
{
    double* x = m_data;
    callkernel::smoothDips(x, signalStartPnt, signalEndPnt, getMaxData(signalStartPnt, signalEndPnt));
}

} // namespace traceanl
