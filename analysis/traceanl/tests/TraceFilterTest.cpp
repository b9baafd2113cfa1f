// TraceFilterTest.cpp -- smoothing, Mexican-hat filters, 1 Hz to 3 Hz, envelope normalisation and noise levels.
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

using tracetest::Trace;

namespace {

TEST(ZQTraceFilter, InterpolationFromOneToThreeHertzKeepsALineStraight)
{
    const std::vector<double> in = {0, 1, 2, 3, 4, 5};
    std::vector<double> out(18);
    Trace().interpolateFrom1To3Hz(6, in.data(), out.data());
    for (int k = 0; k < 18; ++k)
        EXPECT_NEAR(out[k], k / 3.0, 1e-12) << k;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[3 * i], in[i]);
    // A parabola is reproduced exactly by five-point interpolation.
    std::vector<double> sq(8), out2(24);
    for (int i = 0; i < 8; ++i)
        sq[i] = i * i;
    Trace().interpolateFrom1To3Hz(8, sq.data(), out2.data());
    EXPECT_NEAR(out2[3 * 6 + 2], (6 + 2 / 3.0) * (6 + 2 / 3.0), 1e-9);
    std::vector<double> few = {1, 3}, out3(6);
    Trace().interpolateFrom1To3Hz(2, few.data(), out3.data()); // fewer than five: all there are
    EXPECT_NEAR(out3[1], 1 + 2 / 3.0, 1e-12);
}

TEST(ZQTraceFilter, SmoothingWeighsByCosine)
{
    Trace t({0, 0, 6, 0, 0});
    t.smoothing(4, 99);
    const double w1 = std::cos(std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(t[2], 6 / (1 + 2 * w1));
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    Trace negative({-3, 1, -3});
    negative.smoothing(4, 0);
    EXPECT_EQ(negative.values(), (std::vector<double>{0, 0, 0}));
    Trace narrow({1, 5, 1});
    narrow.smoothing(1, 0);
    EXPECT_EQ(narrow.values(), (std::vector<double>{1, 5, 1}));
}

TEST(ZQTraceFilter, SmoothingOverARangeMatchesTheWindowScanByScan)
{
    // Scans whose window lies inside the array are smoothed several at a time; every scan must
    // still equal its own window's weighted mean, its terms taken from the centre outwards, left
    // before right, with the weights of the window's scans that exist.
    struct Case {
        const char* name;
        int n, width, from, to;
    };
    const Case cases[] = {
        {"whole array, narrow window", 203, 4, 0, 202},
        {"whole array, wide window", 150, 17, 0, 149},
        {"inside the array, length off the block", 240, 9, 31, 196},
        {"range touching the last scan", 120, 10, 70, 119},
        {"window wider than the array", 12, 30, 0, 11},
        {"range over several chunks", 700, 9, 5, 650},
        {"window wider than a chunk", 1000, 300, 0, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v(c.n);
        for (int i = 0; i < c.n; ++i)
            v[i] = 40 * std::sin(i * 0.61) + 25 * std::cos(i * 0.173) + 5; // dips below zero
        const int h = c.width / 2;
        std::vector<double> w(h);
        for (int j = 0; j < h; ++j)
            w[j] = std::cos(j * std::numbers::pi * 0.5 / h);
        std::vector<double> expected = v;
        for (int i = c.from; i <= c.to; ++i) {
            double sum = w[0] * v[i], total = w[0];
            for (int j = 1; j < h; ++j) {
                if (i - j >= 0) {
                    sum += w[j] * v[i - j];
                    total += w[j];
                }
                if (i + j < c.n) {
                    sum += w[j] * v[i + j];
                    total += w[j];
                }
            }
            expected[i] = sum < 0 ? 0.0 : sum / total;
        }
        Trace t(v);
        t.smoothingOver(c.width, c.from, c.to);
        EXPECT_EQ(t.values(), expected);
    }
}

TEST(ZQTraceFilter, AdoptFilteredDataDropsNarrowHumpsAndFadesWeakOnes)
{
    std::vector<double> y = {0, 5, 4, 0, 1, 3, 6, 3, 1, 0, 1, 2, 4, 2, 1, 0, 0};
    std::vector<double> raw = {9, 9, 9, 9, 9, 9, 60, 9, 9, 9, 9, 9, 20, 9, 9, 9, 9};
    Trace t(raw);
    t.setNoiseLevel(10.0);
    t.adoptFilteredData(y.data(), 4.0, t.sampleAddress(0));
    EXPECT_EQ(t[1], 0.0); // 2 scans, not longer than 0.6 x 4
    EXPECT_DOUBLE_EQ(t[6], 60.0);
    EXPECT_DOUBLE_EQ(t[5], 30.0);
    EXPECT_DOUBLE_EQ(t[12], 10.0); // 20 between noise and 3 x noise: gain 5 x (20 - 10) / 20
    EXPECT_EQ(t[16], 0.0);
}

TEST(ZQTraceFilter, MexicanHatFiltersStayInsideShortRanges)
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
        {"range at the array ends", 40, 0, 39, 1.5, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v(c.n);
        for (int i = 0; i < c.n; ++i)
            v[i] = 50 + 40 * std::sin(i * 0.7);
        for (bool variable : {false, true}) {
            Trace t(v);
            t.setSignalEndPnt(c.end);
            t.setSignalStartPnt(c.start);
            t.setNoiseLevel(1.0);
            std::vector<double> widths(c.end - c.start + 1, c.a);
            if (variable)
                t.variableWidthMexicanHatFilter(widths.data(), c.start, c.end);
            else
                t.trippleMexicanHatFilter(c.a, c.b);
            EXPECT_EQ(t[c.end], 0.0);
            for (int i = c.start; i <= c.end; ++i)
                EXPECT_GE(t[i], 0.0);
            if (!variable) {
                // From a source, every sample the trace ends with is written, none read.
                Trace from(std::vector<double>(c.n, std::numeric_limits<double>::quiet_NaN()));
                from.setSignalEndPnt(c.end);
                from.setSignalStartPnt(c.start);
                from.setNoiseLevel(1.0);
                from.trippleMexicanHatFilter(c.a, c.b, nullptr, v.data());
                EXPECT_EQ(from.values(), t.values());
            }
        }
    }
}

TEST(ZQTraceFilter, SharedKernelTableGivesThePerTraceResultsBitForBit)
{
    // The table is read several scans at a time; each scan must still sum its terms as alone.
    struct Case {
        const char* name;
        int n, start, end, from, to;
        double a, b;
    };
    const Case cases[] = {
        {"range over the whole array", 300, 0, 299, 0, 299, 1.5, 3.5},
        {"range inside the array, length off the block", 400, 37, 351, 37, 351, 2.0, 2.75},
        {"widths for part of the range", 300, 20, 279, 40, 250, 1.25, 3.0},
        {"kernel wider than the margins", 120, 5, 110, 5, 110, 3.0, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v =
            tracetest::gaussians(c.n, {{30, 120}, {45, 80}, {90, 200}, {160, 60}, {230, 150}}, 2.5);
        for (int i = 0; i < c.n; ++i)
            v[i] += 10 + 6 * std::sin(i * 1.3) + 3 * std::cos(i * 0.37);
        std::vector<double> widths(c.to - c.from + 1);
        for (std::size_t j = 0; j < widths.size(); ++j)
            widths[j] = c.a + (c.b - c.a) * static_cast<double>(j) / static_cast<double>(widths.size() - 1);
        for (bool variable : {false, true}) {
            SCOPED_TRACE(variable ? "variable widths" : "tapered");
            traceanl::FilterKernels shared;
            std::vector<double> out[2];
            for (int pass = 0; pass < 2; ++pass) {
                Trace t(v);
                t.setSignalEndPnt(c.end);
                t.setSignalStartPnt(c.start);
                t.setNoiseLevel(1.0);
                traceanl::FilterKernels* table = pass == 0 ? nullptr : &shared;
                if (variable)
                    t.variableWidthMexicanHatFilter(widths.data(), c.from, c.to, table);
                else
                    t.trippleMexicanHatFilter(c.a, c.b, table);
                out[pass] = t.values();
            }
            EXPECT_FALSE(shared.coefficients.empty());
            EXPECT_EQ(out[0], out[1]);
            EXPECT_NE(out[1], v);
            if (!variable) {
                Trace from(std::vector<double>(c.n, std::numeric_limits<double>::quiet_NaN()));
                from.setSignalEndPnt(c.end);
                from.setSignalStartPnt(c.start);
                from.setNoiseLevel(1.0);
                from.trippleMexicanHatFilter(c.a, c.b, &shared, v.data());
                EXPECT_EQ(from.values(), out[0]);
            }
        }
    }
}

TEST(ZQTraceFilter, FilterKeepsGaussianBandsAtTheirRawHeights)
{
    std::vector<double> v(300, 0.0);
    for (int centre : {60, 150, 240})
        for (int i = 0; i < 300; ++i)
            v[i] += 200 * std::exp(-(i - centre) * (i - centre) / (2 * 3.0 * 3.0));
    Trace t(v);
    t.setNoiseLevel(1.0);
    t.trippleMexicanHatFilter(3.0, 3.0);
    for (int centre : {60, 150, 240}) {
        EXPECT_NEAR(t[centre], 200.0, 1e-9) << centre;
        EXPECT_EQ(t[centre + 20], 0.0);
    }
}

TEST(ZQTraceFilter, EnvelopeNormalisation)
{
    std::vector<double> v(170);
    for (int i = 0; i < 170; ++i)
        v[i] = i % 5 == 2 ? 50 : 1;
    Trace shortTrace(v, 3.0); // 170 scans at 3 Hz: under a minute
    shortTrace.envelopeNormalize(5, 100, 169, 0.0);
    EXPECT_EQ(shortTrace.values(), v);

    // Two minutes of peaks that fade to half: the envelope lifts the later ones.
    std::vector<double> fading(360);
    for (int i = 0; i < 360; ++i)
        fading[i] = i % 6 == 3 ? 100 - 50.0 * i / 360 : 1;
    Trace t(fading, 3.0); // 360 scans at 3 Hz: 2 blocks, degree 1 at most
    t.envelopeNormalize(5, 100, 359, 0.0);
    EXPECT_NEAR(t[3], t[357], 0.15 * t[3]);
    EXPECT_GT(t[357], fading[357] * 1.3);

    // Fourteen minutes and a scan at 1 Hz of peaks of one height: fifteen blocks, so degree 7 (the
    // series takes more than one walk over the scans) over an odd number of scans; the flat envelope
    // brings every peak, the last scan's too, to the level.
    std::vector<double> even(841);
    for (int i = 0; i < 841; ++i)
        even[i] = i % 6 == 0 ? 80 : 1;
    Trace flat(even, 1.0);
    flat.envelopeNormalize(7, 100, 840, 0.0);
    for (int i : {0, 6, 420, 834, 840})
        EXPECT_NEAR(flat[i], 100.0, 1e-6) << i;
    EXPECT_NEAR(flat[1], 1.25, 1e-6);
}

TEST(ZQTraceFilter, PeakHeightsNoiseLevelsAndMinimumHeight)
{
    Trace rising({1, 2, 3, 4, 5});
    EXPECT_EQ(rising.averagedPkHeight(0, 4, 0.3, 0.0), 5.0); // only the last scan counts
    Trace peaks({0, 10, 0, 4, 0, 8, 0});
    EXPECT_EQ(peaks.averagedPkHeight(0, 6, 0.5, 0.0), 9.0); // 4 is below 0.5 x 10
    EXPECT_EQ(peaks.averagedPkHeight(0, 6, 0.5, 9.0), 8.0); // 10 is not below the cap

    // A long stretch whose maxima lie far apart, under the bar, between bar and cap, and over the cap.
    std::vector<double> stretch(700, 0.0);
    for (auto [s, v] :
         {std::pair{100, 2.0}, {256, 10.0}, {258, 12.0}, {512, 14.0}, {514, 16.0}, {600, 100.0}})
        stretch[s] = v;
    Trace blocks(stretch);
    EXPECT_EQ(blocks.averagedPkHeight(0, 699, 0.05, 50.0), 13.0); // 2 under the bar, 100 over the cap
    EXPECT_EQ(blocks.averagedPkHeight(0, 699, 0.05, 0.0), 30.4);

    // Against the average taken scan by scan, bit for bit: a noisy stretch with ties, a NaN and
    // values at the cap, over ranges of every length modulo four, at and past the array's ends.
    std::vector<double> noise(61);
    for (int i = 0; i < 61; ++i)
        noise[i] = (i * 7919 % 23) * 0.37 + (i % 5 == 0 ? 0.0 : 1.0 / (i + 3));
    noise[20] = noise[21];
    noise[33] = std::nan("");
    noise[40] = 9.0;
    const auto scanByScan = [&](int a, int b, double fraction, double cap) {
        const auto at = [&](int i) { return noise[std::clamp(i, 0, 60)]; };
        double top = at(a);
        for (int j = a + 1; j <= b; ++j)
            top = std::max(top, at(j));
        double sum = 0.0;
        int count = 0;
        for (int i = a; i <= b; ++i) {
            const bool up = i == a || at(i) > at(i - 1);
            const bool down = (i == b && b > a) || at(i) > at(i + 1);
            if (up && down && at(i) > fraction * top && (cap <= 0 || at(i) < cap)) {
                sum += at(i);
                ++count;
            }
        }
        return count > 0 ? sum / count : fraction * top;
    };
    Trace ragged(noise);
    for (auto [a, b] : {std::pair{0, 60}, {1, 60}, {2, 59}, {5, 44}, {-3, 63}, {10, 13}, {30, 36}})
        for (double cap : {0.0, 9.0})
            EXPECT_EQ(ragged.averagedPkHeight(a, b, 0.3, cap), scanByScan(a, b, 0.3, cap)) << a << ".." << b;

    Trace high({0, 10, 0, 12, 0});
    high.setNoiseLevelForNormalized(5.0);
    EXPECT_EQ(high.getNoiseLevel(), -1.0);
    Trace small({0, 2, 0, 4, 0, 0.5, 0, 50, 0});
    small.setNoiseLevelForNormalized(10.0);
    EXPECT_DOUBLE_EQ(small.getNoiseLevel(), 3.0); // maxima 2, 4, 0.5 (mean 2.17); above half of it: 2, 4

    Trace low({0.1, 0.4, 0.2});
    low.setMinumHeight();
    EXPECT_EQ(low.getMinumHeight(), 0.0);
    Trace few(std::vector<double>(12, 3.0));
    few.setNoiseLevel(7.0);
    few.findNoiseLevel(0); // fewer than 20 scans: no bins to compare, the level stays
    EXPECT_EQ(few.getNoiseLevel(), 7.0);

    // Noise of amplitude about 5 under peaks of 100: the level lands at the noise.
    std::vector<double> v(1000);
    for (int i = 0; i < 1000; ++i)
        v[i] = i % 20 == 10 ? 100 : (i * 7919 % 11) * 0.5;
    Trace noisy(v);
    noisy.findNoiseLevel(0);
    EXPECT_GT(noisy.getNoiseLevel(), 0.0);
    EXPECT_LT(noisy.getNoiseLevel(), 10.0);
}

} // namespace
