// ClassifyEventsTest.cpp -- the classification driver and its own steps: killing an event, flattening
// the middle of a triplet, removing low bands under other channels.
#include "ClassifyFixture.h"

#include <callplug/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

using callplug::ZQBandEvent;
using classify_test::Fixture;

TEST(ClassifyEvents, KillEventZeroesExactlyItsScans)
{
    Fixture f(300);
    f.put(1, 99, {0, 5, 8, 9, 8, 5, 0});
    f.band(2, 102, 40);
    auto& well = f.make();
    const auto before = f.channels;
    ZQBandEvent e;
    ASSERT_TRUE(well.findChannelEvent(1, 100, e));
    ASSERT_EQ(e.getStartScan(), 100);
    ASSERT_EQ(e.getEndScan(), 104);
    well.killEvent(e);
    int changed = 0;
    for (int c = 0; c < 4; ++c)
        for (int t = 0; t < 300; ++t)
            if (f.channels[c][t] != before[c][t]) {
                ++changed;
                EXPECT_EQ(c, 1);
                EXPECT_GE(t, 100);
                EXPECT_LE(t, 104);
                EXPECT_EQ(f.channels[c][t], 0.0);
            }
    EXPECT_EQ(changed, 5);
}

TEST(ClassifyEvents, MiddleOfTriplet)
{
    // Three peaks 4 scans apart (0.8 intervals) between high neighbours 3 intervals apart; only the
    // height ratio decides.
    struct Case {
        const char* name;
        double h0, h1, h2;
        int flattened;
    };
    const Case cases[] = {
        {"ratio 1.2 is flattened", 10, 11, 12, 1},
        {"ratio 1.26 is kept", 10, 12, 12.6, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(400);
        f.band(0, 90, 100);
        f.put(1, 97, {2, k.h0, 5, 4, 5, k.h1, 5, 4, 5, k.h2, 2});
        f.band(2, 120, 100);
        auto& well = f.make();
        const auto before = f.channels;
        ZQBandEvent e;
        ASSERT_TRUE(well.findChannelEvent(1, 97, e));
        ASSERT_EQ(e.getNumPeaks(), 3);
        EXPECT_EQ(well.removeMiddleOfTripplet(), k.flattened);
        if (k.flattened) {
            // The middle peak gives way to two arcs meeting at zero; the outer peaks stay.
            EXPECT_EQ(f.channels[1][102], 0.0);
            EXPECT_EQ(f.channels[1][98], k.h0);
            EXPECT_EQ(f.channels[1][106], k.h2);
            ASSERT_TRUE(well.findChannelEvent(1, 97, e));
            EXPECT_EQ(e.getNumPeaks(), 1);
        } else {
            EXPECT_EQ(f.channels, before);
        }
    }
}

TEST(ClassifyEvents, LowBandUnderAnotherChannel)
{
    struct Case {
        const char* name;
        double maxLevel;
        int killed;
    };
    // A band of height 10 under a band of height 100 of another channel.
    const Case cases[] = {
        {"below the level: killed", 10.5, 1},
        {"at the level: not examined", 10.0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(300);
        f.put(0, 95, {10, 30, 60, 80, 95, 100, 95, 80, 60, 30, 10});
        f.band(1, 100, 10);
        auto& well = f.make();
        EXPECT_EQ(well.deLowOverlappingBands(k.maxLevel, false), k.killed);
        EXPECT_EQ(f.channels[1][100] == 0.0, k.killed == 1);
    }
}

TEST(ClassifyEvents, LowBandsAfterAKillInAnEarlierChannel)
{
    // Channel 0's low band lies under channel 2's high one and goes; channel 1's low band, over the
    // tail of the band channel 0 had, is then under nothing and stays.
    Fixture f(300);
    f.put(2, 97, {20, 60, 100, 60, 20});
    f.put(0, 98, {2, 5, 10, 5, 3, 2, 1});
    f.put(1, 102, {2, 4, 2});
    auto& well = f.make();
    const auto before = f.channels;
    EXPECT_EQ(well.deLowOverlappingBands(50.0, false), 1);
    for (int t = 98; t <= 104; ++t)
        EXPECT_EQ(f.channels[0][t], 0.0) << t;
    EXPECT_EQ(f.channels[1], before[1]);
    EXPECT_EQ(f.channels[2], before[2]);
}

TEST(ClassifyEvents, FailedFitLeavesTracesAndOrder)
{
    // Too few bands for the mobility model: the first pass ends at once.
    Fixture f(600);
    f.band(3, 100, 500);
    f.band(0, 300, 50);
    auto& well = f.make();
    const auto before = f.channels;
    const callplug::ZQTraceSequen* order[4];
    for (int c = 0; c < 4; ++c)
        order[c] = &well.getTrace(c);
    well.refineBandEvents();
    EXPECT_EQ(f.channels, before);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(&well.getTrace(c), order[c]);
    EXPECT_EQ(well.getDataEndPnt(), 599);
}
