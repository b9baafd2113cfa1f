// MobilityShiftTest.cpp -- moving band events by rounded shifts, replaying the moves on the caller's
// raw arrays, the spacing fit's drift and strength test, and the stage's limits.
#include "ClassifyFixture.h"

#include <callplug/adapter/ZQCapSequen.h>
#include <callplug/adapter/ZQMobilShift.h>
#include <callplug/ZQSpacingFit.h>

#include <math/LegPol.h>
#include <math/ZQXY.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

using callplug::ZQBandEvent;
using callplug::ZQCapSequen;
using callplug::ZQShiftRecord;

namespace {

// A well over its own copy of the caller's arrays, as the band filter leaves it, so the moves of
// the traces and their replay on the raw arrays can be told apart.
struct Fixture {
    std::vector<std::vector<double>> raw, work;
    std::vector<double*> rawPtr, workPtr;
    Fixture(int chnls, int n) : raw(chnls, std::vector<double>(n, 0.0)), work(raw) { }
    void band(int c, int t, double h)
    {
        const double shape[5] = {0.3, 0.7, 1.0, 0.7, 0.3};
        for (int k = 0; k < 5; ++k)
            raw[c][t - 2 + k] = work[c][t - 2 + k] = h * shape[k];
    }
};

class Well : public ZQCapSequen {
public:
    explicit Well(Fixture& f)
        : ZQCapSequen(static_cast<int>(f.raw.size()), static_cast<int>(f.raw[0].size()), pointers(f), 2.89)
    {
        for (auto& r : f.raw)
            f.rawPtr.push_back(r.data());
        rawData = f.rawPtr.data();
    }
    void giveModel() { mobilityModel = std::make_unique<callplug::ZQMobilShift>(m_numChnls); }

private:
    static double** pointers(Fixture& f)
    {
        for (auto& w : f.work)
            f.workPtr.push_back(w.data());
        return f.workPtr.data();
    }
};

TEST(MobilityShift, ShiftsRoundHalfAwayFromZero)
{
    struct Case {
        double shift;
        int moved; // scans towards lower scans
    };
    for (const Case c : {Case{0.0, 0}, Case{0.4999, 0}, Case{0.5, 1}, Case{-0.4999, 0}, Case{-0.5, -1},
                         Case{2.4, 2}, Case{-1.6, -2}}) {
        SCOPED_TRACE(c.shift);
        Fixture f(2, 60);
        f.band(1, 30, 100);
        Well well(f);
        ZQBandEvent e;
        ASSERT_TRUE(well.findChannelEvent(1, 0, e));
        std::deque<ZQShiftRecord> records;
        const int next = well.shiftEvent(e, c.shift, 1, records);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].shift, c.moved);
        EXPECT_EQ(records[0].startScan, 28);
        EXPECT_EQ(records[0].endScan, 32);
        EXPECT_EQ(well.getValue(1, 30 - c.moved), 100.0);
        EXPECT_EQ(next, c.moved < 0 ? 33 - c.moved : 33);
        EXPECT_EQ(f.raw[1][30], 100.0); // the raw arrays move only on replay
    }
}

TEST(MobilityShift, EventMovingLaterTakesCloseFollowersAlong)
{
    Fixture f(2, 80);
    f.band(1, 20, 100); // 18..22
    f.band(1, 27, 50); // 25..29: 3 scans after, within 1 - k = 4
    f.band(1, 40, 70); // 38..42: too far
    Well well(f);
    ZQBandEvent e;
    ASSERT_TRUE(well.findChannelEvent(1, 0, e));
    std::deque<ZQShiftRecord> records;
    EXPECT_EQ(well.shiftEvent(e, -3.0, 1, records), 33);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].endScan, 29);
    EXPECT_EQ(well.getValue(1, 23), 100.0);
    EXPECT_EQ(well.getValue(1, 30), 50.0);
    EXPECT_EQ(well.getValue(1, 40), 70.0);
}

TEST(MobilityShift, ReplayOnRawDataMovesBlocksAndResamplesGaps)
{
    const int n = 20;
    Fixture f(1, n);
    for (int i = 0; i < n; ++i)
        f.raw[0][static_cast<std::size_t>(i)] = i;
    {
        Well well(f);
        std::deque<ZQShiftRecord> records{{5, 7, 2}};
        well.applyShiftsToRawData(records, 0);
        EXPECT_TRUE(records.empty());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(f.raw[0][static_cast<std::size_t>(i)], i < 18 ? i + 2 : 0.0) << i;
    }
    for (int i = 0; i < n; ++i)
        f.raw[0][static_cast<std::size_t>(i)] = i;
    {
        Well well(f);
        std::deque<ZQShiftRecord> records{{5, 7, 0}, {12, 14, -2}};
        well.applyShiftsToRawData(records, 0);
        const auto& B = f.raw[0];
        for (int i = 0; i <= 7; ++i)
            EXPECT_EQ(B[static_cast<std::size_t>(i)], i);
        // The four samples 8..11 stretched over the six scans 8..13; a line stays a line.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(B[static_cast<std::size_t>(8 + i)], 8 + (i + 1) * 5.0 / 7 - 1, 1e-12) << i;
        for (int i = 14; i < n; ++i)
            EXPECT_EQ(B[static_cast<std::size_t>(i)], i - 2);
    }
    {
        // Moves far beyond either end write nothing outside the array.
        Well well(f);
        std::deque<ZQShiftRecord> records{{0, 1, 500}, {3, 4, -500}, {17, 19, -7}};
        well.applyShiftsToRawData(records, 0);
        EXPECT_TRUE(records.empty());
    }
}

TEST(MobilityShift, ReplayRestoresOverwrittenScansAndClearsWhatNothingLandsOn)
{
    const int n = 20;
    struct Case {
        std::deque<ZQShiftRecord> records;
        std::vector<double> expected;
    };
    const std::vector<Case> cases{
        // 5..7 moves 3 later onto 8..10; the block 9..11 that stays then takes its own scans back.
        {{{5, 7, -3}, {9, 11, 0}}, {0, 0, 0, 0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        // 9..11 moves 2 earlier from scans the first move has already written over: it carries
        // their old values.
        {{{5, 7, -3}, {9, 11, 2}}, {0, 0, 0, 0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0}},
        // 9..10 moves out of the array and both gaps around it are too long or negative: nothing
        // lands on 8..14.
        {{{5, 7, 0}, {9, 10, -50}, {15, 16, 0}},
         {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 15, 16, 17, 18, 19}},
    };
    for (const Case& c : cases) {
        Fixture f(1, n);
        for (int i = 0; i < n; ++i)
            f.raw[0][static_cast<std::size_t>(i)] = i;
        Well well(f);
        auto records = c.records;
        well.applyShiftsToRawData(records, 0);
        EXPECT_EQ(f.raw[0], c.expected);
    }
}

TEST(MobilityShift, ResampleGapEdges)
{
    const double src[] = {1, 2, 10, 20, 30, 4};
    double dst[3] = {-1, -1, -1};
    callplug::resampleGap(src + 2, 3, dst, 0);
    EXPECT_EQ(dst[0], -1);
    callplug::resampleGap(src + 2, 3, dst, 3);
    EXPECT_EQ(dst[0], 10);
    EXPECT_EQ(dst[2], 30);
}

// Every resampled value is the general Neville interpolation through four stretch points (the
// two before the first at or above x, it and the one after, pulled back at the stretch's end), to
// the bit: long and short gaps, stretched and squeezed, so x runs from below 2 to far past it.
TEST(MobilityShift, ResampleGapMatchesGeneralInterpolation)
{
    struct Gap {
        int p, q;
    };
    // q of 64, 65 and 128: whole blocks of the resampling, and one sample left over. p of 2 and 4
    // stretched far: no sample, or a few, lies between the ends' runs of samples.
    const Gap gaps[] = {{1, 2},  {3, 5},     {5, 3},     {12, 13}, {37, 29}, {62, 75},  {2, 9},
                        {4, 11}, {200, 187}, {150, 301}, {70, 64}, {60, 65}, {130, 128}};
    for (const Gap& g : gaps) {
        // The stretch: two samples before the gap, the gap, one after it, at x = -2 .. p.
        const int points = g.p + 3;
        ZQXY table(points);
        std::vector<double> stretch(static_cast<std::size_t>(points));
        for (int j = 0; j < points; ++j) {
            table.x(j) = j - 2;
            table.y(j) = stretch[static_cast<std::size_t>(j)] = 900.0 * std::sin(0.37 * j) + 17.0 * j;
        }
        std::vector<double> dst(static_cast<std::size_t>(g.q));
        callplug::resampleGap(stretch.data() + 2, g.p, dst.data(), g.q);
        for (int i = 0; i < g.q; ++i) {
            const double x = static_cast<double>(i + 1) * (g.p + 1) / (g.q + 1) - 1;
            const int first = std::min(static_cast<int>(std::ceil(x)), g.p - 1);
            double y = 0.0, dy = 0.0;
            table.polynomInterpolat(x, y, dy, first, 4);
            EXPECT_EQ(dst[static_cast<std::size_t>(i)], y) << "p " << g.p << " q " << g.q << " i " << i;
        }
    }
}

// No alignment under 200 events; and with no band of ordinary height (relative to the reference)
// the spacing pass accepts no pair and changes nothing either.
TEST(MobilityShift, FewerThan200EventsAreNotAligned)
{
    Fixture f(4, 3000);
    for (int k = 0; k < 150; ++k)
        f.band(k % 4, 100 + 12 * k + (k % 4), 1000);
    Well well(f);
    well.giveModel();
    well.setSignalStartPnt(50);
    well.setSignalEndPnt(2500);
    well.setRefHeight(5000);
    const auto before = f.work;
    EXPECT_TRUE(well.mobShiftCorrectn());
    EXPECT_EQ(f.work, before);
    EXPECT_EQ(well.getRawSignalStartPnt(), 50);
    EXPECT_EQ(well.getRawSignalEndPnt(), 2500);
}

// A spacing pass needs enough bases for a fit above the trend: 175 at 10 scans a base in a first
// pass, 123 in a later one. Below that it returns at once; at it, the third-order wobble of the
// spacing moves the bands (and the pass, with no order above the wobble, does not ask for another).
TEST(SpacingPass, NeedsEnoughBasesForAFitAboveTheTrend)
{
    struct Case {
        int dataEnd;
        bool later;
        bool moves;
    };
    for (const Case c : {Case{1749, false, true}, Case{1739, false, false}, Case{1229, true, true},
                         Case{1219, true, false}}) {
        SCOPED_TRACE(c.dataEnd);
        Fixture f(4, 2000);
        int k = 0;
        for (double x = 20; x < c.dataEnd - 20; ++k) {
            f.band(k % 4, static_cast<int>(std::lround(x)), 100);
            x += 10 + 3 * LegPol(3, 2 * x / c.dataEnd - 1);
        }
        // A band whose centroid lies at the end of the range ends its channel's walk uncopied.
        const int D = c.dataEnd;
        f.band(2, D + 2, 100);
        Well well(f);
        well.setMobilityModel(std::make_unique<classify_test::FixedInterval>(10.0));
        well.setRefHeight(100);
        well.setSignalStartPnt(0);
        well.setSignalEndPnt(c.dataEnd);
        well.setSignalEndPnt(1990); // the data end stays
        ASSERT_EQ(well.getDataEndPnt(), c.dataEnd);
        const auto before = f.work;
        EXPECT_FALSE(well.regularizeSpacing(c.later));
        EXPECT_EQ(f.work != before, c.moves);
        // The reference channel moves with the rest.
        EXPECT_EQ(f.work[0] != before[0], c.moves);
        for (int t = D; t <= D + 4; ++t)
            EXPECT_EQ(f.work[2][static_cast<std::size_t>(t)],
                      c.moves && t == D ? 0.0 : before[2][static_cast<std::size_t>(t)])
                << t;
    }
}

// The drift that a purely high-order spacing variation builds up is its integral from the start.
TEST(SpacingFit, DriftIsTheIntegralOfTheHighOrders)
{
    callplug::ZQSpacingFit fit(5, 0.0, 1000.0);
    for (int x = 0; x <= 1000; x += 5)
        fit.addNewObservatn(x, 12.0 + 0.8 * LegPol(5, 2 * x / 1000.0 - 1));
    ASSERT_TRUE(fit.setUpCurve());
    EXPECT_TRUE(fit.highOrdersAreStrong());
    EXPECT_EQ(fit.predictShift(0.0), 0.0);
    EXPECT_EQ(fit.predictShift(1000.0), 0.0);
    for (double x : {137.0, 500.0, 861.0}) {
        double integral = 0;
        const double t = 2 * x / 1000.0 - 1;
        const int steps = 20000;
        for (int i = 0; i < steps; ++i) {
            const double u = -1 + (t + 1) * (i + 0.5) / steps;
            integral += 0.8 * LegPol(5, u) * (t + 1) / steps;
        }
        EXPECT_NEAR(fit.predictShift(x), integral, 0.01 * 0.8) << x;
    }

    callplug::ZQSpacingFit trend(5, 0.0, 1000.0);
    for (int x = 0; x <= 1000; x += 5)
        trend.addNewObservatn(x, 12.0 + 0.8 * LegPol(4, 2 * x / 1000.0 - 1));
    ASSERT_TRUE(trend.setUpCurve());
    EXPECT_FALSE(trend.highOrdersAreStrong());

    callplug::ZQSpacingFit tooFew(5, 0.0, 1000.0);
    for (int x = 0; x < 5; ++x)
        tooFew.addNewObservatn(x, 1.0);
    EXPECT_FALSE(tooFew.setUpCurve());
}

} // namespace
