// SplitMergeTest.cpp -- rejoining, splitting, healing and merging of bands, and the peak-width model.
#include "ClassifyFixture.h"

#include <callplug/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using callplug::ZQBandEvent;
using classify_test::Fixture;

TEST(SplitRejoin, RejoinFillsGapWithNinetyPercentOfLowerNeighbour)
{
    Fixture f(300);
    f.band(0, 92, 80);
    f.put(1, 98, {10, 30, 50, 30, 10, 0, 8, 24, 40, 24, 8});
    f.band(2, 114, 80);
    auto& well = f.make();
    EXPECT_EQ(well.undoOverdoOfsplitMultiPeakEvents(), 1);
    EXPECT_DOUBLE_EQ(f.channels[1][103], 0.9 * 8);
}

TEST(SplitRejoin, RejoinIsCountedByWhereTheFirstEventEnds)
{
    // The first event spans 98..102: an end of data at 101 lies past its start but before its end.
    struct Case {
        int dataEnd;
        int counted;
    };
    for (const Case k : {Case{102, 1}, Case{101, 0}}) {
        SCOPED_TRACE(k.dataEnd);
        Fixture f(300);
        f.band(0, 92, 80);
        f.put(1, 98, {10, 30, 50, 30, 10, 0, 8, 24, 40, 24, 8});
        f.band(2, 114, 80);
        auto& well = f.make();
        // Moving the end back and out again leaves the end of data behind; the first move clears
        // the samples past it, so they are drawn again.
        well.setSignalEndPnt(k.dataEnd);
        well.setSignalEndPnt(299);
        f.put(1, 98, {10, 30, 50, 30, 10, 0, 8, 24, 40, 24, 8});
        f.band(2, 114, 80);
        ASSERT_EQ(well.getDataEndPnt(), k.dataEnd);
        EXPECT_EQ(well.undoOverdoOfsplitMultiPeakEvents(), k.counted);
        EXPECT_DOUBLE_EQ(f.channels[1][103], 0.9 * 8);
    }
}

TEST(SplitRejoin, CamelSplitNeedsABandOfAnotherChannelAtTheDip)
{
    // Interval 5: the outer peaks, four or six scans apart, are more than 0.6 intervals apart.
    // Another channel's sample m at the first dip splits when 0.8 m exceeds the event's highest
    // dip or inner peak (30 with two peaks, the inner peak 50 with three).
    struct Case {
        const char* name;
        std::vector<double> event;
        double other;
        std::vector<std::pair<int, double>> after; // scan, sample; empty: nothing changes
    };
    const double half = 0.500001 * 80;
    const Case cases[] = {
        {"two peaks, band of 50",
         {10, 60, 80, 60, 30, 60, 80, 60, 10},
         50,
         {{103, half}, {104, 0.0}, {105, half}}},
        {"two peaks, band of 35", {10, 60, 80, 60, 30, 60, 80, 60, 10}, 35, {}},
        {"three peaks, band of 70", {10, 60, 80, 60, 30, 50, 20, 60, 80, 60, 10}, 70, {{105, 0.0}}},
        {"three peaks, band of 60", {10, 60, 80, 60, 30, 50, 20, 60, 80, 60, 10}, 60, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(300);
        for (std::size_t i = 0; i < k.event.size(); ++i)
            f.channels[1][100 + i] = k.event[i];
        f.put(2, 103, {20, k.other, 20});
        auto& well = f.make(5.0);
        auto expected = f.channels;
        for (const auto& [scan, v] : k.after)
            expected[1][static_cast<std::size_t>(scan)] = v;
        EXPECT_EQ(well.splitCamel(), k.after.empty() ? 0 : 1);
        EXPECT_EQ(f.channels, expected);
    }
}

TEST(SplitRejoin, TwoZeroSamplesAreNeverRejoined)
{
    Fixture f(300);
    f.band(0, 92, 80);
    f.put(1, 98, {10, 30, 50, 30, 10, 0, 0, 24, 40, 24, 8});
    f.band(2, 114, 80);
    auto& well = f.make();
    EXPECT_EQ(well.undoOverdoOfsplitMultiPeakEvents(), 0);
    EXPECT_EQ(f.channels[1][103], 0.0);
}

TEST(SplitRejoin, OnlyTheDeepestInnerDipOfFiveIsSplit)
{
    Fixture f(300);
    // Inner dips 5, 3, 4, 6 at scans 102, 104, 106, 108.
    f.put(2, 100, {2, 20, 5, 20, 3, 20, 4, 20, 6, 20, 2});
    auto& well = f.make();
    const auto before = f.channels;
    EXPECT_EQ(well.splitMultiPeakEventsUsingSpacing(), 1);
    EXPECT_EQ(f.channels[2][104], 0.0);
    f.channels[2][104] = 3;
    EXPECT_EQ(f.channels, before);
}

TEST(SplitRejoin, ShoulderBeforeASummitIsSplitOnlyFarFromTheBandBefore)
{
    // A single peak rising from scan 130 to its summit at 150 (interval 10, so the bar is 18 scans)
    // after a band of channel 1: a band 30 scans back leaves a shoulder, split halfway to the
    // summit; one 10 scans back (the event the walk gives just before) leaves the peak as it is.
    struct Case {
        const char* name;
        int bandBefore;
        bool split;
    };
    const Case cases[] = {
        {"far band: split", 120, true},
        {"near band: kept", 140, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(300);
        for (int t = 130; t <= 150; ++t)
            f.channels[0][t] = 30.0 + 3.5 * (t - 130);
        f.put(0, 151, {80, 50, 20});
        f.band(1, k.bandBefore, 50.0);
        auto& well = f.make();
        const auto before = f.channels;
        EXPECT_EQ(well.splitShoulder(), 0);
        if (k.split) {
            // Halfway between the band and the summit (135) a parabola dips to the scan halfway on to
            // the summit (143), which takes 0.8 of the sample at 135.
            EXPECT_EQ(f.channels[0][143], 0.8000001 * before[0][135]);
            EXPECT_EQ(f.channels[0][135], before[0][135]);
            EXPECT_LT(f.channels[0][139], before[0][139]);
            EXPECT_EQ(f.channels[1], before[1]);
        } else {
            EXPECT_EQ(f.channels, before);
        }
    }
}

TEST(SplitRejoin, ShoulderAfterASummitIsSplitOnlyFarFromTheBandAfter)
{
    // The mirror image: a single peak falling from its summit at 150 to scan 170, before a band of
    // channel 1. A band 30 scans on leaves a shoulder, split halfway to it (165) and halfway back
    // to the summit (158), which counts; one 10 scans on (the event the walk gives next) does not.
    struct Case {
        const char* name;
        int bandAfter;
        int split;
    };
    const Case cases[] = {
        {"far band: split", 180, 1},
        {"near band: kept", 160, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(300);
        f.put(0, 147, {20, 50, 80});
        for (int t = 150; t <= 170; ++t)
            f.channels[0][t] = 100.0 - 3.5 * (t - 150);
        f.band(1, k.bandAfter, 50.0);
        auto& well = f.make();
        const auto before = f.channels;
        EXPECT_EQ(well.splitShoulder(), k.split);
        if (k.split) {
            EXPECT_EQ(f.channels[0][158], 0.8000001 * before[0][165]);
            EXPECT_EQ(f.channels[0][165], before[0][165]);
            EXPECT_LT(f.channels[0][161], before[0][161]);
            EXPECT_EQ(f.channels[1], before[1]);
        } else {
            EXPECT_EQ(f.channels, before);
        }
    }
}

TEST(MergeHeal, MergeRewritesBothEventsAndTheGap)
{
    struct Case {
        const char* name;
        int bStart;
        int merged;
    };
    // A = 100..104; neighbours at 93 and 114 in channel 0 leave 2.1 intervals of room.
    const Case cases[] = {
        {"gap of 3: merged", 107, 1},
        {"6 scans apart: never merged", 110, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(800);
        f.band(0, 93, 80);
        f.band(0, 114, 80);
        f.put(1, 100, {9, 21, 30, 21, 9});
        f.put(1, k.bStart, {9, 21, 30, 9});
        f.widthSamples(300);
        auto& well = f.make();
        const auto before = f.channels;
        EXPECT_EQ(well.mergeTwoPeaks(), k.merged);
        const int end = k.bStart + 3;
        for (int t = 0; t < 800; ++t)
            if (k.merged && t >= 100 && t <= end) {
                const double z = (t - (100 + end) * 0.5 - 0.0001) / (9 * 0.500001);
                EXPECT_NEAR(f.channels[1][t], 30 * 1.000002 * std::exp(-z * z), 1e-9) << t;
            } else {
                EXPECT_EQ(f.channels[1][t], before[1][t]) << t;
            }
    }
}

TEST(MergeHeal, HealChangesOnlyTheScansStrictlyBetweenAAndB)
{
    Fixture f(800);
    f.band(0, 92, 80);
    f.band(0, 112, 80);
    // Peaks 50 and 48 at 100 and 104, dip 35 at 102; a = 99 and b = 105 hold 30.
    f.put(1, 98, {10, 30, 50, 40, 35, 40, 48, 30, 10});
    f.widthSamples(300);
    auto& well = f.make();
    const auto before = f.channels;
    EXPECT_EQ(well.healSplitSingleBand(), 1);
    for (int t = 0; t < 800; ++t) {
        if (t > 99 && t < 105) {
            const double z = (t - 102.0003) / (6 * 0.50000001);
            EXPECT_NEAR(f.channels[1][t], 35 + 15 * std::exp(-z * z), 1e-9) << t;
        } else {
            EXPECT_EQ(f.channels[1][t], before[1][t]) << t;
        }
    }
}

TEST(MergeHeal, HealGateAllowsThreePeaksMoreRoomThanTwo)
{
    struct Case {
        const char* name;
        int peaks;
        int room; // scans from each neighbour to the event's outer peak, at 10 scans an interval
        int heals;
    };
    const Case cases[] = {
        {"two peaks, 1.7 intervals", 2, 17, 1},
        {"two peaks, 1.8 intervals: shut", 2, 18, 0},
        {"three peaks, 1.8 intervals", 3, 18, 2},
        {"three peaks, 2.1 intervals: shut", 3, 21, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(800);
        // Peaks two scans apart over shallow dips, far enough into the read to be joined wherever
        // the gate opens.
        if (k.peaks == 2)
            f.put(1, 148, {10, 30, 50, 42, 48, 30, 10});
        else
            f.put(1, 148, {10, 30, 50, 42, 48, 42, 50, 30, 10});
        const int last = 150 + 2 * (k.peaks - 1);
        f.band(0, 150 - k.room, 80);
        f.band(0, last + k.room, 80);
        f.widthSamples(300);
        auto& well = f.make();
        const auto before = f.channels;
        EXPECT_EQ(well.healSplitSingleBand(), k.heals);
        EXPECT_EQ(f.channels[1] != before[1], k.heals > 0);
    }
}

TEST(PeakWidthModel, NeedsThreeCleanSinglesInEveryChannel)
{
    struct Case {
        const char* name;
        int singlesInChannel3;
        int n;
        bool fits;
    };
    const Case cases[] = {
        {"three singles at 0.8 refHeight", 3, 1000, true},
        {"two singles", 2, 1000, false},
        {"no band in a channel", 0, 1000, false},
        {"n = 1", 3, 1, false},
        // Every centre falls on the last entry of a two-entry table: only the ridge keeps A invertible.
        {"equal centres", 3, 2, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(1000);
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 8; ++j)
                f.band(c, 50 + 100 * j + 5 * c, 100);
        for (int j = 0; j < k.singlesInChannel3; ++j)
            f.band(3, 80 + 200 * j, 80);
        auto& well = f.make();
        std::vector<double> out(1000, -7.0);
        EXPECT_EQ(well.modelingPeakWidth(out, k.n, 1.0), k.fits);
        ZQBandEvent band;
        ASSERT_TRUE(well.findChannelEvent(0, 50, band));
        if (k.fits)
            EXPECT_NEAR(out[k.n - 1], band.getWidthAtHalfHeight(), 0.01);
        else
            EXPECT_EQ(out[0], -7.0);
    }
}

// The heal, merge and broad-peak steps ask for the width table again and again; it must always be
// the fit of the present samples, reference height and usable range, never an earlier one.
TEST(PeakWidthModel, WidthTableFollowsWhatItIsFittedFrom)
{
    struct Probe : callplug::ZQCapSequen {
        using ZQCapSequen::expectedWidthTable;
        using ZQCapSequen::fitExpectedWidthTable;
        using ZQCapSequen::ZQCapSequen;
    };
    Fixture f(1000);
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 8; ++j)
            f.band(c, 50 + 100 * j + 5 * c, 100);
    Probe well(4, 1000, f.pointers.data(), 1.0);
    well.setRefHeight(100.0);
    auto freshFit = [&] {
        std::vector<double> W;
        return well.fitExpectedWidthTable(W) ? W : std::vector<double>();
    };
    std::vector<double> first;
    ASSERT_TRUE(well.expectedWidthTable(first));
    EXPECT_EQ(first, freshFit());
    std::vector<double> again;
    ASSERT_TRUE(well.expectedWidthTable(again));
    EXPECT_EQ(again, first);

    // Wider bands in the caller's arrays, which the well wraps.
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 8; ++j)
            f.put(c, 50 + 100 * j + 5 * c - 4, {20, 40, 60, 80, 100, 80, 60, 40, 20});
    std::vector<double> wider;
    ASSERT_TRUE(well.expectedWidthTable(wider));
    EXPECT_EQ(wider, freshFit());
    EXPECT_NE(wider, first);

    // At a reference height of 60 no band is of ordinary height: no table.
    well.setRefHeight(60.0);
    std::vector<double> none;
    EXPECT_FALSE(well.expectedWidthTable(none));
    well.setRefHeight(100.0);

    // A shorter usable range gives a shorter table.
    well.setSignalEndPnt(500);
    std::vector<double> shorter;
    ASSERT_TRUE(well.expectedWidthTable(shorter));
    EXPECT_EQ(shorter.size(), 501u);
    EXPECT_EQ(shorter, freshFit());
}

TEST(SideLobes, CountFollowsThePreviousNeighboursStart)
{
    // Without a previous neighbour the search leaves an empty event starting at -1, which is
    // counted even when the event itself starts past the end of data.
    Fixture f(300);
    auto& well = f.make(3.5);
    well.setSignalEndPnt(50);
    well.setSignalEndPnt(299);
    ASSERT_EQ(well.getDataEndPnt(), 50);
    f.put(1, 100, {2, 4, 5, 4, 3, 20, 60, 100, 60, 20, 5});
    const auto before = f.channels;
    EXPECT_EQ(well.removeSidelobes(), 1);
    EXPECT_NE(f.channels, before);
}

TEST(SideLobes, SmallFirstLobeWithoutNeighbours)
{
    // No other event anywhere: only the rules without a neighbour apply. The main peak (100) sets
    // lvl = 50; a lobe below 0.3 x lvl is a side lobe whatever the spacing.
    struct Case {
        const char* name;
        double lobe;
        int removed;
    };
    const Case cases[] = {{"lobe of 5", 5, 1}, {"lobe of 20", 20, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(300);
        f.put(1, 100, {2, 4, k.lobe, 4, 3, 20, 60, 100, 60, 20, 5});
        auto& well = f.make(3.5);
        const auto before = f.channels;
        EXPECT_EQ(well.removeSidelobes(), k.removed);
        ZQBandEvent e;
        ASSERT_TRUE(well.findChannelEvent(1, 100, e));
        if (k.removed) {
            // Scans after the first rise to one summit and fall again: the lobe is gone.
            const int top = e.getSummitLocatn();
            for (int t = 101; t < top; ++t)
                EXPECT_LT(f.channels[1][t], f.channels[1][t + 1]) << t;
            for (int t = top; t < 110; ++t)
                EXPECT_GT(f.channels[1][t], f.channels[1][t + 1]) << t;
        } else {
            EXPECT_EQ(f.channels, before);
        }
    }
}
