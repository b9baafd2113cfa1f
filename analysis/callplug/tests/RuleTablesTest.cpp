// RuleTablesTest.cpp -- the noise-peak and extra-multiplet decisions on hand-drawn neighbourhoods.
#include "ClassifyFixture.h"

#include <callplug/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

using callplug::ZQBandEvent;
using classify_test::Fixture;

namespace {
ZQBandEvent eventAt(const callplug::ZQCapSequen& well, int c, int scan)
{
    ZQBandEvent e;
    EXPECT_TRUE(well.findChannelEvent(c, scan, e));
    return e;
}
} // namespace

TEST(NoisePeakRules, Decisions)
{
    struct Case {
        const char* name;
        double refHeight;
        int beforeChnl; // -1: no high event before
        int beforeAt, afterAt;
        int eventAt;
        double eventHeight;
        bool noise;
    };
    const Case cases[] = {
        // r = 20 / 600 < 0.05, h = 22.000002 > 10, both neighbours in the event's channel: rule 1,
        // however far apart they are.
        {"tiny between own-channel bands", 600, 1, 100, 400, 250, 20, true},
        {"no high event before", 600, -1, 100, 400, 250, 20, false},
        // Neighbours 4 intervals apart in another channel: past 1.9 intervals only rules 1 and 2
        // may answer, and neither holds.
        {"far neighbours of another channel", 100, 0, 500, 540, 520, 20, false},
        // 1.2 intervals between high bands far into the read: small enough to be noise.
        {"close high neighbours", 100, 0, 508, 520, 514, 20, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(800);
        if (k.beforeChnl >= 0)
            f.band(k.beforeChnl, k.beforeAt, 300);
        f.band(k.beforeChnl >= 0 ? k.beforeChnl : 1, k.afterAt, 300);
        f.band(1, k.eventAt, k.eventHeight);
        auto& well = f.make();
        well.setRefHeight(k.refHeight);
        EXPECT_EQ(well.eventIsNoisePeak(eventAt(well, 1, k.eventAt)), k.noise);
    }
}

TEST(MultipletRules, Decisions)
{
    // Same-channel single-peak neighbours centred 13 scans (1.3 intervals) apart, each touching the
    // event with one zero scan between (gP = gN = 2): rule 15, whatever the event's height.
    struct Case {
        const char* name;
        int prevChnl;
        bool twoPeaks;
        double scale;
        bool extra;
    };
    const Case cases[] = {
        {"lower than its neighbours", 1, false, 1.0, true},
        {"higher than its neighbours", 1, false, 3.0, true},
        {"previous band in another channel", 0, false, 1.0, false},
        {"two peaks", 1, true, 1.0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(400);
        f.band(k.prevChnl, 100, 100);
        f.band(1, 113, 100);
        const double s = k.scale;
        if (k.twoPeaks)
            f.put(1, 104, {10 * s, 90 * s, 40 * s, 80 * s, 40 * s, 10 * s});
        else
            f.put(1, 104, {10 * s, 40 * s, 90 * s, 80 * s, 40 * s, 10 * s});
        auto& well = f.make();
        EXPECT_EQ(well.eventIsExtraMultiplet(eventAt(well, 1, 104)), k.extra);
    }
}
