// BaselineOpsTest.cpp -- the one-channel baseline operations and the well's baseline windows: their
// boundaries, and a sloped background removed from under known peaks.
#include <callplug/adapter/ZQCapSequen.h>
#include <callplug/ZQTraceSequen.h>

#include "../src/DipScan.h"
#include "../src/LocalExtrema.h"
#include "../src/SteepestBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

using callplug::ZQCapSequen;
using callplug::ZQTraceSequen;

namespace {

std::unique_ptr<ZQTraceSequen> traceOf(const std::vector<double>& v, double rate)
{
    auto t = std::make_unique<ZQTraceSequen>(static_cast<int>(v.size()));
    for (int i = 0; i < static_cast<int>(v.size()); ++i)
        (*t)[i] = v[static_cast<std::size_t>(i)];
    t->setSampleRate(rate);
    return t;
}

std::vector<double> samples(const ZQTraceSequen& t)
{
    std::vector<double> v;
    for (int i = 0; i < t.getNumData(); ++i)
        v.push_back(t[i]);
    return v;
}

// The block search passes blocks over by a bound; on rising and falling runs, straight lines (where
// the later point wins by the bar's slack), flats and noise it must pick the plain search's scan
// for every window, including those that start or end inside a block or at the cut-short last one.
TEST(BaselineOps, BlockSteepestSearchAgreesWithThePlainOne)
{
    const int n = 203;
    std::vector<std::vector<double>> shapes(5, std::vector<double>(n));
    unsigned seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double noise = static_cast<double>(seed >> 16 & 0x7fff) / 32768.0 - 0.5;
        shapes[0][i] = 50.0 * std::exp(-i / 60.0) + 20.0 * std::max(0.0, std::sin(i * 0.3)) + noise;
        shapes[1][i] = 3.0 - 0.25 * i;
        shapes[2][i] = 7.0;
        shapes[3][i] = noise * 40.0 - 0.1 * i;
        shapes[4][i] = i % 17 == 0 ? -5.0 : 10.0 + noise;
    }
    const int from = 3, to = n - 4;
    for (const auto& v : shapes) {
        const auto t = traceOf(v, 1.0);
        const callplug::detail::SteepestBlocks blocks(std::span<const double>(v), from, to);
        for (int a = from; a <= to; ++a)
            for (const int width : {0, 1, 2, 5, 15, 16, 17, 33, 70, 200}) {
                const int b = std::min(a + width, to);
                ASSERT_EQ(blocks.find(a, b), t->getSteepestPnt(a, b)) << "a " << a << " b " << b;
            }
    }
}

// The extrema walk compares sixteen scans at once, the nearest-minimum searches four: they must
// take the scans a walk one by one takes, in order, for ranges that start and end anywhere in a block,
// with ties (a plateau is no extremum), NaNs (never one, nor beside one) and infinities.
TEST(BaselineOps, StrictExtremaWalkTakesThePlainWalksScans)
{
    const int n = 80;
    std::vector<double> v(n);
    unsigned seed = 777;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[static_cast<std::size_t>(i)] = static_cast<double>(seed >> 16 & 7);
    }
    v[20] = std::numeric_limits<double>::quiet_NaN();
    v[37] = std::numeric_limits<double>::infinity();
    v[53] = -std::numeric_limits<double>::infinity();
    const double* d = v.data();
    for (int from = 1; from < 20; ++from)
        for (int to = from - 1; to <= n - 2; ++to) {
            std::vector<int> maxima, minima, plainMax, plainMin;
            callplug::detail::forEachStrictMax(d, from, to, [&](int i) { maxima.push_back(i); });
            callplug::detail::forEachStrictMin(d, from, to, [&](int i) { minima.push_back(i); });
            for (int i = from; i <= to; ++i) {
                if (d[i] > d[i - 1] && d[i] > d[i + 1])
                    plainMax.push_back(i);
                if (d[i] < d[i - 1] && d[i] < d[i + 1])
                    plainMin.push_back(i);
            }
            ASSERT_EQ(maxima, plainMax) << from << ".." << to;
            ASSERT_EQ(minima, plainMin) << from << ".." << to;
            // The peak walks' searches for the nearest minimum either way.
            ASSERT_EQ(callplug::detail::firstStrictMin(d, from, to),
                      plainMin.empty() ? to + 1 : plainMin.front());
            ASSERT_EQ(callplug::detail::lastStrictMin(d, from, to),
                      plainMin.empty() ? from - 1 : plainMin.back());
        }
}

// The nearest-minimum searches fold the peak's height from the blocks they load: over every range
// of samples with NaNs, zeros of both signs, non-positive stretches, ties, a subnormal and minima
// in every lane of a block, each must give the plain walk's minimum and the scan-by-scan fold from
// +0 over the scans it passed, bit for bit (+0, never -0, where nothing rises above it).
TEST(BaselineOps, NearestMinimumSearchesFoldThePeakHeight)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> v = {5.0,  -0.0,   nan, -1.0, 0.0,  3.0, -0.0, 3.0, nan, 2.0,
                                   -5.0, 4e-320, nan, 1.0,  -2.0, 4.5, -0.0, nan, 4.5, -1.0,
                                   -0.0, 0.0,    2.5, 2.5,  2.5,  6.0, 7.0,  8.0, 1.0};
    const int n = static_cast<int>(v.size());
    const double* d = v.data();
    auto isMin = [d](int i) { return d[i] < d[i - 1] && d[i] < d[i + 1]; };
    for (int from = 1; from <= n - 1; ++from)
        for (int to = from - 1; to <= n - 2; ++to) {
            int first = from;
            double firstHeight = 0.0;
            for (; first <= to && !isMin(first); ++first)
                firstHeight = std::max(firstHeight, d[first]);
            int last = to;
            double lastHeight = 0.0;
            for (; last >= from && !isMin(last); --last)
                lastHeight = std::max(lastHeight, d[last]);
            double height = -1.0;
            EXPECT_EQ(callplug::detail::firstStrictMinAndHeight(d, from, to, height), first)
                << from << ".." << to;
            EXPECT_EQ(std::memcmp(&height, &firstHeight, sizeof height), 0) << from << ".." << to;
            height = -1.0;
            EXPECT_EQ(callplug::detail::lastStrictMinAndHeight(d, from, to, height), last)
                << from << ".." << to;
            EXPECT_EQ(std::memcmp(&height, &lastHeight, sizeof height), 0) << from << ".." << to;
        }
}

// The clipping's sum below the mean takes two dips at a time: for lists of odd and even length,
// with samples just below, at and above the mean, a NaN and a -0, it must give the sum and count of
// the walk in list order, bit for bit.
TEST(BaselineOps, DipSumBelowTheMeanMatchesTheWalkInOrder)
{
    const double mean = 2.0;
    const std::vector<double> d = {1.0, 2.0 - 1e-8, 2.0,  -0.0, std::numeric_limits<double>::quiet_NaN(),
                                   0.3, 5.0,        1e-9, -3.5, 2.0 - 2e-8};
    for (std::size_t length = 0; length <= 12; ++length) {
        std::vector<int> dips;
        for (std::size_t k = 0; k < length; ++k)
            dips.push_back(static_cast<int>((k * 7) % d.size()));
        double sum = 0.0, plainSum = 0.0;
        int count = 0, plainCount = 0;
        callplug::detail::sumDipsBelow(d.data(), dips, mean, sum, count);
        for (const int i : dips)
            if (const double v = d[static_cast<std::size_t>(i)] + 1e-8; v < mean) {
                plainSum += v;
                ++plainCount;
            }
        EXPECT_EQ(std::memcmp(&sum, &plainSum, sizeof sum), 0) << length;
        EXPECT_EQ(count, plainCount) << length;
    }
}

// The clipping's first pass lists a window's dips four scans at a time from a table of their
// offsets: over every range of a noisy run with ties, near-ties inside the 1e-8 and 1e-7 margins
// and a falling stretch that keeps moving the low, in room only just large enough and filled with
// stale entries, it must give the dips, sum, count and low of the scan by scan walk.
TEST(BaselineOps, ClearMinimaListingMatchesTheWalk)
{
    const int n = 70;
    std::vector<double> v(n);
    unsigned seed = 4242;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[static_cast<std::size_t>(i)] = static_cast<double>(seed >> 16 & 7) + (i >= 40 ? 50.0 - i : 0.0);
    }
    v[10] = v[9] - 5e-9;
    v[11] = v[9];
    v[25] = v[24] - 5e-8;
    const double* d = v.data();
    for (int from = 1; from < 12; ++from)
        for (int to = from - 1; to <= n - 2; ++to) {
            std::vector<int> room(static_cast<std::size_t>(std::max(to - from + 5, 0)), -7);
            double sum = 0.0, low = d[from];
            int count = 0;
            const std::span<const int> dips =
                callplug::detail::sumClearMinima(d, from, to, sum, count, low, room);
            double plainSum = 0.0, plainLow = d[from];
            int plainCount = 0;
            std::vector<int> plainDips;
            for (int i = from; i <= to; ++i) {
                if (d[i] < d[i + 1] - 1e-7 && d[i] < d[i - 1] - 1e-7) {
                    plainSum += d[i];
                    ++plainCount;
                }
                if (d[i] + 1e-7 < plainLow)
                    plainLow = d[i];
                if (d[i] + 1e-8 < d[i - 1] && d[i] + 1e-8 < d[i + 1])
                    plainDips.push_back(i);
            }
            ASSERT_TRUE(std::ranges::equal(dips, plainDips)) << from << ".." << to;
            ASSERT_EQ(std::memcmp(&sum, &plainSum, sizeof sum), 0) << from << ".." << to;
            ASSERT_EQ(count, plainCount) << from << ".." << to;
            ASSERT_EQ(low, plainLow) << from << ".." << to;
        }
}

// Two scars in one block of the candidate search: the second is found after the first is repaired,
// from the search's answer taken before the repair (debug builds check every answer against the
// samples as they are then). Each scar is a straight fall of eight scans onto a low scan and a jump
// back up; its repair zeroes the scan where its flank and floor balance.
TEST(BaselineOps, FixScarRepairsTwoScarsInOneSearchBlock)
{
    std::vector<double> v(100, 40.0);
    v[80] = 100.0;
    for (int k = 0; k <= 8; ++k) {
        v[static_cast<std::size_t>(24 - k)] = 10.0 + 3.0 * k;
        v[static_cast<std::size_t>(33 - k)] = 10.0 + 3.0 * k;
    }
    const auto t = traceOf(v, 1.0);
    t->setSignalStartPnt(0);
    t->setSignalEndPnt(99);
    t->fixScar();
    const auto after = samples(*t);
    EXPECT_EQ(after[22], 0.0);
    EXPECT_EQ(after[31], 0.0);
    EXPECT_EQ(std::count(after.begin(), after.end(), 0.0), 2);
}

// The signal start read window by window: each scan's local range (largest minus smallest sample
// within h scans, cut at the range's ends), the bar taken from the high ranges of the second half,
// the first range above it in the first half and the last quiet one before that.
int plainSignalStart(const std::vector<double>& v, int S, int E, double rate)
{
    const int L = E - S, h = static_cast<int>(2.000001 * rate + 0.5);
    std::vector<double> y(static_cast<std::size_t>(L));
    for (int k = 0; k < L; ++k) {
        const auto a = v.begin() + std::max(S + k - h, S), b = v.begin() + std::min(S + k + h, E) + 1;
        y[static_cast<std::size_t>(k)] = *std::max_element(a, b) - *std::min_element(a, b);
    }
    auto isMax = [&](int k) { return y[k] > y[k - 1] && y[k] > y[k + 1]; };
    const int mid = static_cast<int>(L * 0.50001f);
    double sum = 0.0;
    int n = 0;
    for (int k = mid + 1; k <= L - 2; ++k)
        if (isMax(k)) {
            sum += y[k];
            ++n;
        }
    const double m1 = sum / n;
    sum = 0.0;
    n = 0;
    for (int k = mid + 1; k <= L - 2; ++k)
        if (isMax(k) && y[k] > 1.50000001 * m1) {
            sum += y[k];
            ++n;
        }
    const double m2 = sum / n;
    int k0 = 0;
    while (k0 <= mid && !(y[k0] > 0.700001 * m2))
        ++k0;
    if (k0 > mid)
        k0 = 0;
    for (int k = k0 - 1; k >= 0; --k)
        if (y[k] < 0.200001 * m2) {
            k0 = k;
            break;
        }
    return S + (k0 > h ? k0 - h : k0);
}

// The first half's ranges are taken only as far as the search reads them: the signal beginning at
// once, inside the first stretch, across a stretch's end or late in the first half, at rates that
// make the windows narrow and wide, must give the window by window answer.
TEST(BaselineOps, SignalStartAgreesWithTheWindowByWindowSearch)
{
    const int n = 3000;
    for (const double rate : {1.0, 3.3})
        for (const int lead : {0, 40, 250, 700, 1400}) {
            std::vector<double> v(n);
            unsigned seed = 777;
            for (int i = 0; i < n; ++i) {
                seed = seed * 1103515245u + 12345u;
                const double noise = static_cast<double>(seed >> 16 & 0x7fff) / 32768.0 - 0.5;
                // A wave of 40 scans from the lead on, every fifth period (the first too) tall;
                // its slopes give each range a single top.
                const int j = i - lead;
                const double height = j / 40 % 5 == 0 ? 300.0 : 60.0;
                v[static_cast<std::size_t>(i)] =
                    100 + noise + (j < 0 ? 0.0 : height * std::sin(2 * std::numbers::pi * j / 40));
            }
            auto trace = traceOf(v, rate);
            trace->setSignalStartPnt(0);
            trace->setSignalEndPnt(n - 1);
            const int start = trace->detectSignalStart();
            EXPECT_EQ(start, plainSignalStart(v, 0, n - 1, rate)) << "rate " << rate << " lead " << lead;
            EXPECT_NEAR(start, lead, 16) << "rate " << rate << " lead " << lead;
        }
}

TEST(BaselineOps, EdgesLeaveTheTraceAlone)
{
    std::vector<double> wiggle(400);
    for (int i = 0; i < 400; ++i)
        wiggle[static_cast<std::size_t>(i)] = 10 + 5 * std::sin(i * 0.3);
    auto trace = traceOf(wiggle, 1.0);
    ZQTraceSequen& t = *trace;

    // Windows of 5 x 50 scans need 500 scans.
    EXPECT_FALSE(t.deBaseline(50, 0, false));
    EXPECT_FALSE(t.deBaseline(201, 0, true));
    EXPECT_EQ(samples(t), wiggle);

    EXPECT_EQ(t.getSteepestPnt(10, 11), 11);
    EXPECT_EQ(t.getSteepestPnt(10, 10), 10);

    t.setNoiseLevel(7.5);
    t.setSignalEndPnt(399);
    EXPECT_EQ(t.findNoiseLevel(399), -1.0);
    EXPECT_EQ(t.getNoiseLevel(), 7.5);

    EXPECT_EQ(t.detectSignalStart(), 0); // range under 500 scans
    EXPECT_EQ(t.findDecayEnd(), 399); // segments under 300 scans

    int a = 50, b = 50;
    EXPECT_FALSE(t.detectEventFromEnd(a, b, 0.0, 1));
    a = 60;
    EXPECT_FALSE(t.detectEventFromEnd(a, b, 0.0, -1));
    EXPECT_EQ(a, 60);
    EXPECT_EQ(b, 50);
    EXPECT_EQ(samples(t), wiggle);
}

// The end level is min(2.5 x the noise peak, 0.4000001 x the highest sample of the 40-60 % stretch)
// in double precision: a tail just below it (0.4000001 in single precision would take it in) does
// not keep the end.
TEST(BaselineOps, EndLevelIsTakenInDoublePrecision)
{
    std::vector<double> v(1000, 0.0);
    for (int i = 10; i <= 300; i += 10)
        v[static_cast<std::size_t>(i)] = 20.0; // eight or more noise peaks of 20: 2.5 x 20 = 50
    v[500] = 100.0; // the stretch 399..599 peaks at 100: end level 40.00001
    const double below = 40.0000098;
    ASSERT_LT(below, 0.4000001 * 100.0);
    ASSERT_GE(below, static_cast<double>(0.4000001f) * 100.0);
    for (int i = 650; i <= 750; ++i)
        v[static_cast<std::size_t>(i)] = below;
    auto trace = traceOf(v, 1.0);
    ZQTraceSequen& t = *trace;
    t.setSignalStartPnt(0);
    t.setSignalEndPnt(999);
    t.markTheEnds(0.35, false);
    EXPECT_EQ(t.getSignalStartPnt(), 0);
    // The end falls back past the spike at 500 to the foot of the last noise peak.
    EXPECT_EQ(t.getSignalEndPnt(), 301);
    EXPECT_EQ(samples(t), v);
}

// Below zero no sample reaches the midpoint: no bin counts, the first rise (bin 1) is taken and the
// level is (1 - 1/K) x mid, not mid.
TEST(BaselineOps, NoiseLevelOfANegativeRangeIsTheFirstBin)
{
    std::vector<double> v(30);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = -5.0 + static_cast<double>(i % 5);
    auto trace = traceOf(v, 1.0);
    ZQTraceSequen& t = *trace;
    t.setSignalEndPnt(29);
    const double mid = -5.0 + 4.0 * 0.500000001;
    EXPECT_DOUBLE_EQ(t.findNoiseLevel(0), (1.0 - 1.0 / 3) * mid); // 30 scans: K = 3 bins
    EXPECT_DOUBLE_EQ(t.getNoiseLevel(), (1.0 - 1.0 / 3) * mid);
}

// A run at or above the level starts one scan before its first such sample (before `from` when
// the walk begins inside one), ends at the scan before the first lower one, and a run still open
// at `to` ends there; the longest wins, the first on ties.
TEST(BaselineOps, LongestRunAboveStartsOneScanBeforeIt)
{
    struct Case {
        const char* name;
        std::vector<double> v;
        int from, to;
        bool found;
        int a, b;
    };
    const Case cases[] = {
        {"run inside", {0, 0, 5, 5, 5, 0, 0, 0}, 0, 7, true, 1, 4},
        {"walk begins inside a run", {0, 0, 5, 5, 5, 0, 0, 0}, 3, 7, true, 2, 4},
        {"longer run open at the end", {0, 5, 0, 0, 5, 5, 5, 5}, 0, 7, true, 3, 7},
        {"nothing reaches the level", {0, 1, 2, 1, 0, 1, 2, 1}, 0, 7, false, -9, -9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto trace = traceOf(k.v, 1.0);
        int a = -9, b = -9;
        EXPECT_EQ(trace->findLongestRunAbove(k.from, k.to, 5.0, a, b), k.found);
        EXPECT_EQ(a, k.a);
        EXPECT_EQ(b, k.b);
    }
}

// The first block is levelled in two hulls split at the first valley below 0.3000001 x its top, a
// double factor: a valley a hair above 30.00001 (below the factor in single precision) is not it.
TEST(BaselineOps, FirstBlockSplitsAtTheFirstValleyBelowThreeTenthsOfItsTop)
{
    const double y = 30.0000100005;
    ASSERT_GE(y, 0.3000001 * 100);
    ASSERT_LT(y, static_cast<double>(0.3000001f) * 100);
    std::vector<double> v = {0, 10, 50, 100, 50, y, 35, 20, 25, 15, 10, 5, 4, 3, 2, 2, 1, 1, 1, 1};
    v.resize(40, 0.0);
    auto trace = traceOf(v, 0.1); // the block lies between 2 and 30 scans; 4 scans a side at least
    ZQTraceSequen& t = *trace;
    t.setSignalStartPnt(0);
    t.setSignalEndPnt(39);
    t.levelFirstBlock();
    EXPECT_EQ(t[7], 0.0); // the valley at 7 is where the two hulls meet
    EXPECT_GT(t[5], 0.0);
    EXPECT_EQ(t[20], 0.0);
}

// The noise level is the bin where the histogram of low samples rises most. Its two tables count
// alternate scans: the fuller bin is full only with both (40 of its 80 samples on each parity of
// scan), the other holds 60 samples on one parity, either one.
TEST(BaselineOps, NoiseLevelCountsEveryScanOfTheHistogram)
{
    for (const std::size_t parity : {0U, 1U}) {
        std::vector<double> v(250, 100.0);
        v[0] = 0.0;
        int same = 0, other = 0;
        for (std::size_t i = 2; i <= 248; ++i) {
            if (i % 2 == parity) {
                v[i] = same < 60 ? 11.0 : (same < 100 ? 30.0 : 100.0);
                ++same;
            } else {
                v[i] = other < 40 ? 30.0 : 100.0;
                ++other;
            }
        }
        auto t = traceOf(v, 1.0);
        t->setSignalEndPnt(249);
        const double mid = 100.0 * 0.500000001;
        // 30 falls in bin 10 of 25, 11 in bin 19.
        EXPECT_EQ(t->findNoiseLevel(0), (1 - 10.0 / 25) * mid) << "parity " << parity;
    }
}

TEST(BaselineOps, SlopedBackgroundGoesAndPeaksStay)
{
    // Peaks of height 100 every 20 scans over a background rising from 50 to 250.
    const int n = 4000;
    std::vector<double> v(n), peaks(n, 0.0);
    for (int i = 0; i < n; ++i) {
        for (int k = 10; k < n; k += 20)
            peaks[i] += 100 * std::exp(-(i - k) * (i - k) / 8.0);
        v[i] = 50 + 200.0 * i / n + peaks[i];
    }
    auto trace = traceOf(v, 2.0);
    ZQTraceSequen& t = *trace;
    ASSERT_TRUE(t.deBaseline(20, 0, true));
    double worst = 0.0;
    for (int i = 100; i < n - 100; ++i)
        worst = std::max(worst, std::fabs(t[i] - peaks[i]));
    EXPECT_LT(worst, 2.0);
}

// A range that reaches the array's ends reads each end scan as its own neighbour; padding the
// samples with a copy of each end scan and taking the range inside the padding reads the same
// values as real neighbours, so the deep-minimum clipping and the line under the anchors must
// leave every scan as they do at the ends. Deep single-scan dips sit in the first and last
// windows, on the end scans themselves too, so those windows clip.
TEST(BaselineOps, ClippingAtTheArrayEndsMatchesPaddedNeighbours)
{
    const int n = 2400;
    std::vector<double> v(n);
    unsigned seed = 4242;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double noise = static_cast<double>(seed >> 16 & 0x7fff) / 32768.0 - 0.5;
        v[static_cast<std::size_t>(i)] = 40 + 0.01 * i + 30 * std::max(0.0, std::sin(i * 0.45)) + 3 * noise;
    }
    for (const int i : {0, 7, 61, n - 45, n - 3, n - 1})
        v[static_cast<std::size_t>(i)] = -60;
    std::vector<double> padded{v.front()};
    padded.insert(padded.end(), v.begin(), v.end());
    padded.push_back(v.back());

    auto atEnds = traceOf(v, 2.0);
    auto inside = traceOf(padded, 2.0);
    inside->setSignalStartPnt(1);
    inside->setSignalEndPnt(n);
    ASSERT_TRUE(atEnds->deBaseline(20, 0, true));
    ASSERT_TRUE(inside->deBaseline(20, 0, true));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ((*atEnds)[i], (*inside)[i + 1]) << "scan " << i;
    EXPECT_NE(samples(*atEnds), v);
}

TEST(BaselineOps, WellWindowsWithoutAPeakWidth)
{
    // Without a width the windows are trunc(5 r) x 50 scans: 1250 at 5 scans per second.
    for (const int len : {2499, 2500}) {
        SCOPED_TRACE(len);
        std::vector<std::vector<double>> data(4, std::vector<double>(3000, 1.0));
        double* rows[4] = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
        ZQCapSequen well(4, 3000, rows, 5.0);
        well.setSignalEndPnt(len - 1);
        EXPECT_EQ(well.deBaseline(50), len == 2500);
    }
}

// Steps that look for a feature leave a featureless well as it was.
TEST(BaselineOps, DetectorsFindNothingOnFlatData)
{
    struct Step {
        const char* name;
        void (*run)(ZQCapSequen&);
    };
    const Step steps[] = {
        {"dePrimer", [](ZQCapSequen& w) { w.dePrimer(); }},
        {"deBigTail", [](ZQCapSequen& w) { w.deBigTail(); }},
        {"detectStartOfEndingHump", [](ZQCapSequen& w) { EXPECT_FALSE(w.detectStartOfEndingHump()); }},
        {"detectStartOfEndingHump2", [](ZQCapSequen& w) { EXPECT_FALSE(w.detectStartOfEndingHump2()); }},
        {"dePrimerResidual", [](ZQCapSequen& w) { w.dePrimerResidual(); }},
        {"deFlatEnds", [](ZQCapSequen& w) { w.deFlatEnds(); }},
        {"deHightTail", [](ZQCapSequen& w) { w.deHightTail(); }},
        {"deLowFewPeaksBeforeMax", [](ZQCapSequen& w) { w.deLowFewPeaksBeforeMax(); }},
        {"deHighPeaksAtStart", [](ZQCapSequen& w) { w.deHighPeaksAtStart(); }},
        {"cutCommonEndingHump", [](ZQCapSequen& w) { w.cutCommonEndingHump(); }},
        {"skipInitialQuietRegion", [](ZQCapSequen& w) { w.skipInitialQuietRegion(); }},
        {"fixScar", [](ZQCapSequen& w) { w.fixScar(); }},
        {"deAnomalousHighPk", [](ZQCapSequen& w) { w.deAnomalousHighPk(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        std::vector<std::vector<double>> data(4, std::vector<double>(6000, 50.0));
        const auto before = data;
        double* rows[4] = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
        ZQCapSequen well(4, 6000, rows, 5.0);
        well.setApproxiamtePeakWidth(5);
        step.run(well);
        EXPECT_EQ(well.getSignalStartPnt(), 0);
        EXPECT_EQ(well.getSignalEndPnt(), 5999);
        EXPECT_EQ(data, before);
    }
}

TEST(BaselineOps, PeakWidthIsAtLeastThree)
{
    std::vector<std::vector<double>> data(4, std::vector<double>(3000, 0.0));
    double* rows[4] = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
    ZQCapSequen well(4, 3000, rows, 5.0);
    well.estimatePeakWidth();
    EXPECT_EQ(well.getApproxiamtePeakWidth(), 3);
}

TEST(BaselineOps, ScaleDownPeakDipsToTheLevelAtTheTop)
{
    std::vector<std::vector<double>> data(4, std::vector<double>(40, 10.0));
    data[1][20] = 100.0;
    double* rows[4] = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
    ZQCapSequen well(4, 40, rows, 1.0);
    well.scaleDownPeak(1, 10, 30, 50.0);
    EXPECT_DOUBLE_EQ(data[1][20], 50.0);
    EXPECT_DOUBLE_EQ(data[0][20], 5.0); // every channel takes the factor
    EXPECT_DOUBLE_EQ(data[0][10], 10.0);
    EXPECT_DOUBLE_EQ(data[0][15], 7.5);
    EXPECT_DOUBLE_EQ(data[0][30], 10.0);
}

// One window's anomalous-peak search read scan by scan: the five highest maxima (an end scan
// counts when above its one neighbour), the cut where a maximum stands 1.8 times over the next or
// more than 3 times over the last held, and each maximum above the cut listed with its neighbours.
int plainHighPeaks(const std::vector<double>& x, int from, int to,
                   std::vector<ZQTraceSequen::AnomalousPeak>& list)
{
    double h[5] = {0, 0, 0, 0, 0};
    int p[5] = {from - 1, from - 1, from - 1, from - 1, from - 1};
    int used = 0;
    auto insert = [&](double v, int i) {
        for (int q = 0; q < 5; ++q)
            if (h[q] < v) {
                for (int r = 4; r > q; --r) {
                    h[r] = h[r - 1];
                    p[r] = p[r - 1];
                }
                h[q] = v;
                p[q] = i;
                used = std::max(used, q);
                return;
            }
    };
    if (x[from] > x[from + 1]) {
        h[0] = x[from];
        p[0] = from;
    }
    if (x[to] > x[to - 1]) {
        h[1] = x[to];
        p[1] = to;
    }
    if (h[0] < h[1]) {
        std::swap(h[0], h[1]);
        p[0] = to;
        p[1] = from;
    }
    for (int i = from + 1; i <= to - 1; ++i)
        if (x[i] >= x[i - 1] && x[i] >= x[i + 1])
            insert(x[i], i);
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
    int listed = 0;
    for (int q = 0; q < cut; ++q)
        if (h[q] >= h[cut - 1]) {
            list.push_back(
                {std::max(p[q] - 1, from), std::min(p[q] + 1, to), h[cut - 1] * 0.5555555555555556});
            ++listed;
        }
    return listed;
}

// The search asks blocks of scans whether any rises above the fifth maximum before taking them one
// by one: on noise with tall peaks placed at and across block edges, in windows shorter than a
// block, a block and a bit, and many blocks, it must list what the plain search lists.
TEST(BaselineOps, HighPeakSearchAgreesWithTheScanByScanOne)
{
    const int n = 700;
    std::vector<double> v(n);
    unsigned seed = 99;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[static_cast<std::size_t>(i)] = 10 + static_cast<double>(seed >> 16 & 0x7fff) / 3276.8;
    }
    for (const int i : {15, 16, 47, 48, 130, 131, 300, 455, 600})
        v[static_cast<std::size_t>(i)] = 60 + i % 7 * 20;
    const auto trace = traceOf(v, 1.0);
    for (const int from : {1, 14, 40, 290})
        for (const int len : {9, 17, 33, 120, 400}) {
            const int to = std::min(from + len, n - 2);
            std::vector<ZQTraceSequen::AnomalousPeak> got, want;
            EXPECT_EQ(trace->deAnomalousHighPk(from, to, got), plainHighPeaks(v, from, to, want));
            ASSERT_EQ(got.size(), want.size()) << from << " " << len;
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].a, want[k].a);
                EXPECT_EQ(got[k].b, want[k].b);
                EXPECT_EQ(got[k].level, want[k].level);
            }
        }
}

// A negative sample at the window's start enters the five below the zeros that fill them, so the
// tall peaks push it into the fifth place and the fifth falls from 0 to -5 inside one block: the
// later maximum at -2, below the fifth as the block began, still enters the five. That makes all
// five count, and with the last one negative nothing is listed (without it the first would be).
TEST(BaselineOps, HighPeakSearchTakesAMaximumAboveAFallenFifth)
{
    std::vector<double> v(21, -6.0);
    v[1] = -5;
    v[3] = 1000;
    v[5] = 560;
    v[7] = 320;
    v[9] = -2;
    const auto trace = traceOf(v, 1.0);
    std::vector<ZQTraceSequen::AnomalousPeak> got, want;
    EXPECT_EQ(plainHighPeaks(v, 1, 18, want), 0);
    EXPECT_EQ(trace->deAnomalousHighPk(1, 18, got), 0);
    EXPECT_TRUE(got.empty());
}

// The well's ordering by height, reached from outside for the reference below.
struct OrderedWell : ZQCapSequen {
    using ZQCapSequen::orderTracesInDecreasingMaxHeight;
    using ZQCapSequen::ZQCapSequen;
};

// The anomalous-peak step as the rule states it: the channels in decreasing order of their highest
// sample (or as they stand, byHeight false), each channel's windows of a fifth of its range
// advancing by four fifths of a window, and every peak a window lists scaled down across all
// channels.
void scaleAnomalousPeaks(OrderedWell& w, bool byHeight)
{
    if (byHeight)
        w.orderTracesInDecreasingMaxHeight();
    for (int c = 0; c < w.getNumChnls(); ++c) {
        ZQTraceSequen& t = w.getTrace(c);
        const int s0 = t.getSignalStartPnt(), e0 = t.getSignalEndPnt();
        const int len = static_cast<int>((e0 - s0) * 0.200000001);
        const int advance = std::max(1, static_cast<int>(len * 0.799999f));
        for (int from = s0;; from += advance) {
            const int to = std::min(from + len, e0);
            std::vector<ZQTraceSequen::AnomalousPeak> list;
            t.deAnomalousHighPk(from, to, list);
            for (auto peak : list) {
                t.extendBoundaries(peak.a, peak.b, std::numeric_limits<double>::max());
                w.scaleDownPeak(c, peak.a, peak.b, peak.level);
            }
            if (to >= e0)
                break;
        }
    }
}

// Two channels hold a tall bump over the same scans: the taller is scaled first, and its scaling
// lowers the other before that one is searched, so the order shows in the result.
// A negative last sample enters the five above the zeros below it, so a later negative maximum goes
// in before it (fourth place) although it is not above the fifth. The five then end 3.2, 1.8, 1, 0,
// -0.5: the fourth is 0, so nothing is three times it, and no peak is anomalous. Leaving the -0.5
// out would end them at 1 and cut at 3.2 > 3 x 1.
TEST(BaselineOps, AnomalousPeaksTakeANegativeMaximumBeforeTheFirstLowerSlot)
{
    const std::vector<double> v = {0, 3.2, 0, 1.8, -2, -0.5, -2, 1, -3, -2};
    auto trace = traceOf(v, 1.0);
    std::vector<ZQTraceSequen::AnomalousPeak> got, want;
    EXPECT_EQ(plainHighPeaks(v, 0, 9, want), 0);
    EXPECT_EQ(trace->deAnomalousHighPk(0, 9, got), 0);
    EXPECT_TRUE(got.empty());
}

TEST(BaselineOps, AnomalousPeaksAreScaledInHeightOrder)
{
    const int n = 3000;
    std::vector<std::vector<double>> original(4, std::vector<double>(n));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i)
            original[c][i] = 60 + 40 * std::cos(2 * std::numbers::pi * i / 10 + c);
    for (int i = 1480; i < 1520; ++i) {
        original[3][i] += 900 * std::exp(-(i - 1500) * (i - 1500) / 8.0);
        original[1][i] += 500 * std::exp(-(i - 1502) * (i - 1502) / 8.0);
    }
    auto run = [&](auto step) {
        auto data = original;
        double* rows[4] = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
        OrderedWell well(4, n, rows, 1.0);
        step(well);
        return data;
    };
    const auto stepped = run([](OrderedWell& w) { w.deAnomalousHighPk(); });
    EXPECT_NE(stepped, original);
    EXPECT_EQ(stepped, run([](OrderedWell& w) { scaleAnomalousPeaks(w, true); }));
    EXPECT_NE(stepped, run([](OrderedWell& w) { scaleAnomalousPeaks(w, false); }));
}

} // namespace
