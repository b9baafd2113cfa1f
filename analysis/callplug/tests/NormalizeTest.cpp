// NormalizeTest.cpp -- the peak-height envelope of a trace, the normalisation's boundaries and its
// lifted dips.
#include "../src/DipLift.h"

#include <callplug/adapter/ZQCapSequen.h>
#include <callplug/ZQTraceSequen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using callplug::ZQCapSequen;
using callplug::ZQTraceSequen;

namespace {

// Narrow peaks every 10 scans from scan 5: height lo before scan split, hi from there.
std::unique_ptr<ZQTraceSequen> steppedPeaks(int n, int split, double lo, double hi, double rate)
{
    auto t = std::make_unique<ZQTraceSequen>(n);
    for (int k = 5; k < n; k += 10)
        for (int i = std::max(0, k - 3); i <= std::min(n - 1, k + 3); ++i)
            (*t)[i] += (k < split ? lo : hi) * std::exp(-(i - k) * (i - k) / 2.0);
    t->setSampleRate(rate);
    return t;
}

TEST(Normalize, OneMinuteIsTwoBlocksAndAStraightEnvelope)
{
    // 60 s at 5 scans per second up to lastScan 299; scans after it keep the envelope's last value.
    auto trace = steppedPeaks(400, 150, 100.0, 200.0, 5.0);
    ZQTraceSequen& t = *trace;
    std::vector<double> before(400);
    for (int i = 0; i < 400; ++i)
        before[static_cast<std::size_t>(i)] = t[i];
    const double level = 150.0;
    const double mean = t.envelopeNormalize(5, level, 299, 0.0);
    EXPECT_NEAR(mean, 150.0, 1e-4);
    // The blocks' heights 100 and 200 sit at a quarter and three quarters: the line 150 + 100 t.
    for (const int i : {5, 145, 155, 295, 305, 395}) {
        SCOPED_TRACE(i);
        const double env = 150.0 + 100.0 * (2.0 * std::min(i, 299) / 299.0 - 1.0);
        EXPECT_NEAR(t[i], before[static_cast<std::size_t>(i)] * level / env, 1e-3);
    }
}

TEST(Normalize, TwentyMinutesOrMoreIsTwentyBlocks)
{
    // 25 minutes at one scan per second: 20 blocks of 75 scans, whose peaks alternate 100 and 140.
    const int n = 1500;
    ZQTraceSequen t(n);
    t.setSampleRate(1.0);
    auto height = [](int block) { return block % 2 == 0 ? 100.0 : 140.0; };
    for (int block = 0; block < 20; ++block)
        for (int k = 75 * block + 7; k < 75 * block + 70; k += 10)
            for (int i = k - 3; i <= k + 3; ++i)
                t[i] += height(block) * std::exp(-(i - k) * (i - k) / 2.0);
    // The straight envelope is the least-squares line through the block centres, mapped onto
    // -1 + 1/20 .. 1 - 1/20.
    double su = 0.0, suu = 0.0, suy = 0.0;
    for (int b = 0; b < 20; ++b) {
        const double u = -1.0 + (2 * b + 1) / 20.0;
        su += u;
        suu += u * u;
        suy += u * (height(b) - 120.0);
    }
    ASSERT_NEAR(su, 0.0, 1e-12);
    const double slope = suy / suu;
    const double mean = t.envelopeNormalize(1, 120.0, n - 1, 0.0);
    EXPECT_NEAR(mean, 120.0, 1e-3);
    for (const int k : {7, 82, 757, 1492}) {
        SCOPED_TRACE(k);
        const double env = 120.0 + slope * (2.0 * k / (n - 1) - 1.0);
        EXPECT_NEAR(t[k], height(k / 75) * 120.0 / env, 1e-3);
    }
}

TEST(Normalize, LessThanAMinuteIsLeftAlone)
{
    auto trace = steppedPeaks(400, 150, 100.0, 200.0, 5.0);
    ZQTraceSequen& t = *trace;
    const double v = t[155];
    EXPECT_EQ(t.envelopeNormalize(5, 150.0, 298, 0.0), 0.0);
    EXPECT_EQ(t[155], v);
}

TEST(Normalize, AveragedPeakHeight)
{
    auto trace = steppedPeaks(100, 50, 100.0, 300.0, 5.0);
    ZQTraceSequen& t = *trace;
    EXPECT_NEAR(t.averagedPkHeight(0, 99, 0.3, 0.0), 200.0, 1e-9);
    EXPECT_NEAR(t.averagedPkHeight(0, 99, 0.3, 250.0), 100.0, 1e-9); // capped peaks left out
    ZQTraceSequen flat(50);
    for (int i = 0; i < 50; ++i)
        flat[i] = 4.0;
    EXPECT_DOUBLE_EQ(flat.averagedPkHeight(0, 49, 0.5, 0.0), 2.0); // no peak: the threshold
    // A maximum every other scan: far more than the maxima listed at a time, summed in scan order.
    ZQTraceSequen saw(3001);
    double sum = 0.0;
    for (int i = 0; i < 3001; ++i) {
        saw[i] = i % 2 == 1 ? 10.0 + 0.1 * (i % 7) : 0.0;
        if (i % 2 == 1)
            sum += saw[i];
    }
    EXPECT_EQ(saw.averagedPkHeight(0, 3000, 0.3, 0.0), sum / 1500);
}

TEST(Normalize, GapAtTheBeginningNeedsMoreThan35Seconds)
{
    // Quiet (below half the reference height) for len scans with a dip at scan 20, then signal.
    for (const int len : {35, 36}) {
        SCOPED_TRACE(len);
        std::vector<std::vector<double>> data(4, std::vector<double>(400, 10.0));
        for (auto& c : data) {
            c[20] = 5.0;
            for (int i = len; i < 400; ++i)
                c[i] = i % 10 == 0 ? 70.0 : 100.0;
        }
        double* rows[4] = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
        ZQCapSequen well(4, 400, rows, 1.0);
        well.setRefHeight(100.0);
        well.deGapAtBegining();
        EXPECT_EQ(well.getSignalStartPnt(), len == 35 ? 0 : 20);
    }
}

TEST(Normalize, HumpSearchAtTheEnd)
{
    auto trace = steppedPeaks(100, 0, 100.0, 100.0, 5.0);
    ZQTraceSequen& t = *trace;
    int a = -7, b = -7;
    EXPECT_FALSE(t.findHump(98, 10.0, a, b));
    EXPECT_EQ(a, -7);
    EXPECT_TRUE(t.findHump(0, 10.0, a, b));
    EXPECT_LT(a, 5);
    EXPECT_GT(b, 5);
}

} // namespace

TEST(Normalize, DipsLiftAsTheKernelWalkLiftsThem)
{
    // Noise whose dips often leave the next scan below the lifted sample (a chain of lifts, at
    // block ends too), with ties, negative samples, NaNs and ranges that end inside a block.
    struct Case {
        int n, start, end;
        double top;
        bool withNaN;
    };
    const Case cases[] = {{300, 0, 299, 400.0, false}, {300, 5, 261, 400.0, true},
                          {200, 1, 130, 60.0, false},  {700, 37, 690, 1000.0, true},
                          {130, 0, 129, -50.0, false}, {100, 0, 99, std::nan(""), false},
                          {66, 0, 65, 400.0, false}};
    std::uint32_t r = 99u;
    for (const Case& k : cases) {
        std::vector<double> x(static_cast<std::size_t>(k.n));
        for (double& v : x) {
            r = r * 1664525u + 1013904223u;
            v = static_cast<double>(r >> 26) - 8.0;
            if (k.withNaN && r % 41 == 0)
                v = std::nan("");
        }
        // A dip whose lift makes the next scan a dip, inside a block of scans and at its last scan.
        if (k.n > 80)
            for (const int at : {k.start + 20, k.start + 64})
                for (int i = 0; i < 4; ++i)
                    x[at - 1 + i] = std::array{10.0, 5.0, 8.0, 9.0}[i];
        // The scan-by-scan walk: a dip below a tenth of the top is lifted, and the next scan sees it.
        std::vector<double> expect = x;
        for (int i = k.start + 1; i <= k.end - 1; ++i)
            if (expect[i] < 0.1 * k.top && expect[i] < expect[i + 1] && expect[i] < expect[i - 1])
                expect[i] = (expect[i - 1] + expect[i + 1]) * 0.475;
        callplug::detail::liftDips(x.data(), k.start, k.end, k.top);
        EXPECT_EQ(std::memcmp(x.data(), expect.data(), x.size() * sizeof(double)), 0)
            << k.n << " scans, " << k.start << ".." << k.end << ", top " << k.top;
    }
}
