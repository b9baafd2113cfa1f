// TraceTest.cpp -- signal range, parabolas, smoothing, normalisation, cleaning and the filters.
#include <tracekit/ZQTrace.h>

#include "../src/NegativePeakScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

using tracekit::ZQTrace;

namespace {

// A trace that exposes its protected operations to the tests.
class Trace : public ZQTrace {
public:
    using ZQTrace::adoptFilteredData;
    using ZQTrace::removeSection;
    using ZQTrace::smoothing;
    using ZQTrace::ZQTrace;
    Trace(const std::vector<double>& v) : ZQTrace(static_cast<int>(v.size()))
    {
        for (std::size_t i = 0; i < v.size(); ++i)
            (*this)[static_cast<int>(i)] = v[i];
    }
    std::vector<double> values() const
    {
        std::vector<double> v;
        for (int i = 0; i < getNumData(); ++i)
            v.push_back((*this)[i]);
        return v;
    }
};

TEST(ZQTrace, SignalStartZeroesOnlyWhenMovingRightFromAStartAboveZero)
{
    Trace t(std::vector<double>(300, 1.0));
    t.setSignalStartPnt(100);
    EXPECT_EQ(t.values(), std::vector<double>(300, 1.0));
    t.setSignalStartPnt(200);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(t[i], i >= 100 && i < 200 ? 0.0 : 1.0) << i;

    Trace e(std::vector<double>(10, 1.0));
    e.setSignalEndPnt(7);
    e.setSignalEndPnt(9); // moving out only moves the end
    EXPECT_EQ(e.getSignalEndPnt(), 9);
    EXPECT_EQ(e.values(), (std::vector<double>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
}

TEST(ZQTrace, ReplaceWithParabola)
{
    Trace t(std::vector<double>(25, 0.0));
    t.replaceWithParabola(10, 20, 5.0);
    EXPECT_EQ(t[10], 0.0);
    EXPECT_EQ(t[20], 0.0);
    EXPECT_DOUBLE_EQ(t[15], 5.0);
    EXPECT_GT(t[12], 0.0);

    Trace u({4, 9, 4});
    u.replaceWithParabola(0, 1, 100.0);
    EXPECT_EQ(u.values(), (std::vector<double>{4, 9, 4}));
    u.replaceWithParabola(0, 2, 0.0);
    EXPECT_DOUBLE_EQ(u[1], 4 - 0.2 * 4);
}

TEST(ZQTrace, SmoothingUsesCosineWeightsAndClampsNegativeSumsToZero)
{
    Trace t({0, 0, 6, 0, 0});
    t.smoothing(4, 3);
    const double w1 = std::cos(std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(t[2], 6 / (1 + 2 * w1));
    EXPECT_DOUBLE_EQ(t[1], 6 * w1 / (1 + 2 * w1));
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(t[4], 0.0);

    Trace n({-3, 1, -3});
    n.smoothing(4, 0);
    EXPECT_EQ(n.values(), (std::vector<double>{0, 0, 0}));

    Trace narrow({1, 5, 1});
    narrow.smoothing(1, 0);
    EXPECT_EQ(narrow.values(), (std::vector<double>{1, 5, 1}));
}

TEST(ZQTrace, SmoothingMatchesTheScanByScanSumBitForBit)
{
    // Each scan's weighted sum taken alone, its terms in window order, over the scans of the part;
    // lengths and windows put the part's scans in whole blocks, a remainder, or only the edges.
    const struct {
        int length, first, last, window;
    } cases[] = {{40, 0, 39, 6}, {23, 0, 22, 16}, {200, 0, 199, 30}, {160, 5, 150, 9}, {20, 0, 19, 30}};
    for (const auto& k : cases) {
        std::vector<double> v(static_cast<std::size_t>(k.length));
        for (int i = 0; i < k.length; ++i)
            v[static_cast<std::size_t>(i)] = 50 * std::sin(0.37 * i) + 7 * std::cos(1.9 * i) - 5;
        Trace t(v);
        t.smoothing(k.first, k.last, k.window, 0);
        const int h = k.window / 2;
        for (int p = 0; p < k.length; ++p) {
            double expected = v[static_cast<std::size_t>(p)];
            if (p >= k.first && p <= k.last) {
                double sum = 0.0, total = 0.0;
                for (int d = -(h - 1); d <= h - 1; ++d) {
                    const int q = p + d;
                    if (q < k.first || q > k.last)
                        continue;
                    const double w = std::cos(std::abs(d) * std::numbers::pi / (2 * h));
                    sum += w * v[static_cast<std::size_t>(q)];
                    total += w;
                }
                expected = sum >= 0 ? sum / total : 0.0;
            }
            EXPECT_EQ(t[p], expected) << "length " << k.length << " window " << k.window << " scan " << p;
        }
    }
}

TEST(ZQTrace, NormalizeL1ScalesSamplesAndNoiseAlike)
{
    Trace zero(std::vector<double>(10, 0.0));
    zero.setNoiseLevel(3.0);
    EXPECT_EQ(zero.normalizeL1(), 1.0);
    EXPECT_EQ(zero.getNoiseLevel(), 3.0);

    Trace t({2, -2, 2, 2});
    t.setNoiseLevel(1.0);
    const double s = t.normalizeL1();
    EXPECT_DOUBLE_EQ(s, 0.002);
    EXPECT_DOUBLE_EQ(t[1], -1000.0);
    EXPECT_DOUBLE_EQ(t.getNoiseLevel(), 500.0);
}

TEST(ZQTrace, CleaningBlanksTheStartAndMovesTheSignalStart)
{
    Trace t(std::vector<double>(20, 1.0));
    t.setSignalStartPnt(3);
    t.cleaning(0.0, false);
    EXPECT_EQ(t.getSignalStartPnt(), 3);
    EXPECT_EQ(t.values(), (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    t.setSampleRate(2.0);
    t.cleaning(2.5, false);
    EXPECT_EQ(t.getSignalStartPnt(), 5);
    EXPECT_EQ(t[4], 0.0);
    EXPECT_EQ(t[5], 1.0);
}

TEST(ZQTrace, LocalTestsAndAverageMaximum)
{
    Trace t({1, 3, 2, 5, 1, 4, 0});
    EXPECT_TRUE(t.scanIsMaximum(1));
    EXPECT_FALSE(t.scanIsMaximum(2));
    EXPECT_TRUE(t.scanIsMinimum(2));
    EXPECT_TRUE(t.scanIsMinimum(0));
    EXPECT_TRUE(t.scanIsMinimum(6));
    EXPECT_DOUBLE_EQ(t.getAveMax(0, 6), (3 + 5 + 4) / 3.0);
    EXPECT_EQ(t.getAveMax(2, 3), 0.0);
    t.setSignalEndPnt(0);
    EXPECT_TRUE(t.scanIsMaximum(4));
}

// The average maximum asks sixteen scans at once: over ranges that start and end anywhere in a
// block, with plateaus (no maximum) and a NaN, it must give the walk in order's mean, bit for bit.
TEST(ZQTrace, AverageMaximumMatchesTheWalkInOrder)
{
    std::vector<double> v(60);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<double>((i * 7 + i / 5) % 6) * 1.1;
    v[33] = std::numeric_limits<double>::quiet_NaN();
    const Trace t(v);
    const double* d = v.data();
    for (int a = 0; a < 20; ++a)
        for (int b = a; b < 60; ++b) {
            double sum = 0.0;
            int count = 0;
            for (int i = a + 1; i < b; ++i)
                if (d[i] > d[i - 1] && d[i] > d[i + 1]) {
                    sum += d[i];
                    ++count;
                }
            const double plain = count > 0 ? sum / count : 0.0, got = t.getAveMax(a, b);
            ASSERT_EQ(std::memcmp(&plain, &got, sizeof got), 0) << a << ".." << b;
        }
}

TEST(ZQTrace, DeAnomalousNegativePeaksBridgesADeepDipOnly)
{
    Trace flat(std::vector<double>(60, 50.0)); // no local minimum: unchanged
    flat.deAnomalousNegativePeaks(true);
    EXPECT_EQ(flat.values(), std::vector<double>(60, 50.0));

    std::vector<double> v(60);
    for (int i = 0; i < 60; ++i)
        v[i] = i % 2 ? 90 : 100;
    v[30] = -400;
    v[31] = -390;
    Trace t(v);
    t.deAnomalousNegativePeaks(false);
    EXPECT_GT(t[30], 70.0);
    EXPECT_GT(t[31], 70.0);
    for (int i : {0, 28, 29, 32, 59})
        EXPECT_EQ(t[i], v[i]) << i;
}

// The blocked walks of negative-peak removal against plain loops, bit for bit: lengths around their
// blocks of eight, zero runs (+0 and -0) at either end, minima and deep scans at block edges.
TEST(ZQTrace, NegativePeakWalksMatchPlainLoops)
{
    for (int n = 0; n <= 27; ++n)
        for (const int front : {0, 1, 8, 9})
            for (const int back : {0, 3, 8, 11}) {
                SCOPED_TRACE(testing::Message() << n << " " << front << " " << back);
                std::vector<double> v(static_cast<std::size_t>(front + n + back), 0.0);
                for (int i = 0; i < n; ++i)
                    v[front + i] = (i * 7) % 5 - 1.3;
                if (back > 0)
                    v.back() = -0.0;
                const double* d = v.data();
                const int size = static_cast<int>(v.size());

                double plain = 0.0;
                for (const double x : v)
                    plain += std::fabs(x);
                const double blocked = tracekit::detail::absoluteSum(d, size);
                EXPECT_EQ(std::memcmp(&plain, &blocked, sizeof plain), 0);

                double sum = 0.0, plainSum = 0.0;
                int count = 0, plainCount = 0;
                tracekit::detail::sumLowMinima(d, 1, size - 2, 1.5, sum, count);
                for (int i = 1; i <= size - 2; ++i)
                    if (d[i] < 1.5 && d[i] < d[i - 1] && d[i] < d[i + 1]) {
                        plainSum += d[i];
                        ++plainCount;
                    }
                EXPECT_EQ(std::memcmp(&plainSum, &sum, sizeof sum), 0);
                EXPECT_EQ(count, plainCount);

                int deep = 0;
                while (deep < size && !(d[deep] < -1.0))
                    ++deep;
                int j = tracekit::detail::skipAboveDeep(d, 0, size - 1, -1.0);
                EXPECT_LE(j, deep);
                while (j < size && !(d[j] < -1.0))
                    ++j;
                EXPECT_EQ(j, deep);
            }
}

// Four channels summed side by side, each against its own plain sum, bit for bit: channels whose
// non-zero samples cover different stretches (one all zero, one -0 at its end), odd and even lengths.
TEST(ZQTrace, FourChannelAbsoluteSumsMatchPlainSums)
{
    for (int n = 0; n <= 21; ++n) {
        SCOPED_TRACE(n);
        const int size = n;
        std::vector<double> v[4];
        for (auto& c : v)
            c.assign(static_cast<std::size_t>(size), 0.0);
        for (int i = 0; i < size; ++i) {
            v[0][i] = (i * 7) % 5 - 1.3;
            if (i >= 9)
                v[1][i] = 1e16 / (i + 1) - 0.1 * i;
            if (i < 4)
                v[2][i] = -0.7 * (i + 1);
        }
        if (size > 0)
            v[2].back() = -0.0;
        const double* const d[4] = {v[0].data(), v[1].data(), v[2].data(), v[3].data()};
        double sums[4];
        tracekit::detail::absoluteSums(d, size, sums);
        for (int k = 0; k < 4; ++k) {
            double plain = 0.0;
            for (const double x : v[k])
                plain += std::fabs(x);
            EXPECT_EQ(std::memcmp(&plain, &sums[k], sizeof plain), 0) << k;
        }
    }
}

TEST(ZQTrace, DeSinglePntDipNeedsFifteenHundredScans)
{
    std::vector<double> v(1499, 100.0);
    for (std::size_t i = 0; i < v.size(); i += 2)
        v[i] = 101.0;
    v[700] = 1.0;
    v[701] = 120.0;
    Trace shortTrace(v);
    shortTrace.deSinglePntDip();
    EXPECT_EQ(shortTrace[700], 1.0);

    // Four low points stand far below the run of the fifth: the dip is lifted to that level.
    v.push_back(101.0);
    v[100] = 2.0;
    v[300] = 3.0;
    v[500] = 99.0;
    Trace t(v);
    t.deSinglePntDip();
    EXPECT_EQ(t[700], 99.0);
    EXPECT_EQ(t[100], 99.0);
    EXPECT_EQ(t[500], 99.0);
    EXPECT_EQ(t[701], 120.0);
}

TEST(ZQTrace, FiltersStayInsideShortSignalRanges)
{
    struct Case {
        const char* name;
        int n, start, end;
        double a, b;
    };
    const Case cases[] = {
        {"one scan", 5, 2, 2, 1.0, 2.0},
        {"two scans", 5, 1, 2, 1.0, 2.0},
        {"range shorter than the kernel", 12, 3, 8, 2.0, 4.0},
        {"whole array", 40, 0, 39, 1.5, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v(c.n);
        for (int i = 0; i < c.n; ++i)
            v[i] = 50 + 40 * std::sin(i * 0.7);
        Trace t(v);
        t.setSignalEndPnt(c.end);
        t.setSignalStartPnt(c.start);
        t.setNoiseLevel(1.0);
        t.trippleMexicanHatFilter(c.a, c.b, 1.0);
        EXPECT_EQ(t[c.end], 0.0);
        for (int i = c.start; i <= c.end; ++i)
            EXPECT_GE(t[i], 0.0);
    }
}

TEST(ZQTrace, TaperedFilterMatchesTheScanByScanSumBitForBit)
{
    // Each scan's sum taken alone: the three Ricker kernels mixed by the scan's place in the range,
    // terms in the order of the offsets, samples mirrored at the range's ends; then the same hump
    // walk. The ranges leave the inner scans in whole blocks only, or a remainder shorter or longer
    // than a register block.
    const struct {
        int length, start, end;
        double a, b;
    } cases[] = {{120, 10, 109, 2.0, 3.5}, {150, 3, 140, 1.5, 3.0}, {260, 7, 250, 2.2, 4.4}};
    auto hat = [](double s, int t) {
        const double t2 = static_cast<double>(t) * t;
        return (s - t2) * std::exp(-t2 / (2 * s)) / (std::pow(s, 1.5) * 2.5066283);
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.length);
        std::vector<double> v(static_cast<std::size_t>(k.length));
        for (int i = 0; i < k.length; ++i)
            v[static_cast<std::size_t>(i)] = 60 + 50 * std::sin(0.29 * i) + 9 * std::cos(1.7 * i);
        const int S = k.start, E = k.end, K = static_cast<int>(4 * k.b);
        const double L = E - S + 1;
        auto at = [&](int p) {
            return v[static_cast<std::size_t>(std::clamp(p < S ? 2 * S - p : p > E ? 2 * E - p : p, S, E))];
        };
        std::vector<double> sums;
        for (int i = S; i <= E; ++i) {
            const double fa = (E - i) / L, fb = (i - S) / L;
            auto weight = [&](int t) {
                return hat(k.a * k.b, t) + fa * hat(k.a * k.a, t) + fb * hat(k.b * k.b, t);
            };
            double sum = weight(0) * at(i);
            for (int t = 1; t <= K; ++t)
                sum += weight(t) * (at(i - t) + at(i + t));
            sums.push_back(sum);
        }
        Trace filtered(v), expected(v);
        for (Trace* t : {&filtered, &expected}) {
            t->setSignalEndPnt(E);
            t->setSignalStartPnt(S);
            t->setNoiseLevel(3.0);
        }
        filtered.trippleMexicanHatFilter(k.a, k.b, 1.0);
        expected.adoptFilteredData(sums.data(), k.a, 1.0);
        int nonZero = 0;
        for (int p = 0; p < k.length; ++p) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(filtered[p]), std::bit_cast<std::uint64_t>(expected[p]))
                << p;
            nonZero += expected[p] != 0.0;
        }
        EXPECT_GT(nonZero, (E - S) / 4);
    }
}

TEST(ZQTrace, AdoptFilteredDataDropsNarrowHumpsAndFadesWeakOnes)
{
    // Filtered signal: a 2-scan hump, a wide strong one and a wide weak one.
    std::vector<double> y = {0, 5, 4, 0, 1, 3, 6, 3, 1, 0, 1, 2, 4, 2, 1, 0, 0};
    std::vector<double> raw = {9, 9, 9, 9, 9, 9, 60, 9, 9, 9, 9, 9, 20, 9, 9, 9, 9};
    Trace t(raw);
    t.setNoiseLevel(10.0);
    t.adoptFilteredData(y.data(), 4.0, 1.0);
    EXPECT_EQ(t[1], 0.0); // 2 scans, not longer than 0.6 x 4
    EXPECT_EQ(t[3], 0.0);
    EXPECT_DOUBLE_EQ(t[6], 60.0); // raw top 60 >= 3 x noise: scaled to meet it
    EXPECT_DOUBLE_EQ(t[5], 30.0);
    EXPECT_DOUBLE_EQ(t[12], 10.0); // raw top 20 between noise and 3 x noise: gain 5 x (20 - 10) / 20
    EXPECT_DOUBLE_EQ(t[11], 5.0);
    EXPECT_EQ(t[16], 0.0);
}

TEST(ZQTrace, AdoptFilteredDataScalesEachHumpByItsFirstHighestScanBeforeTheRangeEnd)
{
    // The raw sample under the hump's top sets the scale, so a wrong top shows in every scan.
    struct Case {
        const char* what;
        std::vector<double> y, raw, expected;
    };
    const Case cases[] = {
        // Equal highest samples: the first one's raw value (60, not 90) gives a gain of 20.
        {"plateau",
         {0, 0, 0, 0, 0, 1, 3, 3, 1, 0, 0},
         {9, 9, 9, 9, 9, 9, 60, 90, 9, 9, 9},
         {0, 0, 0, 0, 0, 20, 60, 60, 20, 0, 0}},
        // A rise that reaches the range's end: the hump ends a scan before it, and its top is
        // there (raw 60, gain 15), not at the end (raw 100).
        {"rise to the end", {0, 1, 2, 3, 4, 5}, {9, 9, 9, 9, 60, 100}, {0, 15, 30, 45, 60, 0}},
        // A first hump that only falls: its first scan is the top (raw 60, gain 12).
        {"falling start",
         {5, 4, 3, 0, 0, 0, 0, 0, 0, 0},
         {60, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         {60, 48, 36, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Trace t(c.raw);
        t.setNoiseLevel(10.0);
        t.adoptFilteredData(c.y.data(), 4.0, 1.0);
        EXPECT_EQ(t.values(), c.expected) << c.what;
    }
}

} // namespace
