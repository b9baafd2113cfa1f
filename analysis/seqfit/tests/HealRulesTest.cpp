// HealRulesTest.cpp -- the heal rules at their bounds, fed measures without traces.
#include <seqfit/HealRules.h>

#include <gtest/gtest.h>

#include <functional>

using seqfit::HealMeasures;

namespace {

// A pair no rule heals: a shallow dip between peaks an interval apart, in a tall event early in
// the run, between neighbours of other channels 3.5 intervals apart; interval 10 scans.
HealMeasures none()
{
    HealMeasures m;
    m.nH = 10.0;
    m.interval = 10.0;
    m.summit = 100.0;
    m.M = 1.0;
    m.Wm = 10.0;
    m.locL = 10.0;
    m.locL1 = 20.0;
    m.X = 20.0;
    m.locP = 0.0;
    m.locN = 35.0;
    m.hP = m.hN = 10.0;
    m.chE = 1;
    m.K = 3;
    return m;
}

TEST(HealRules, EachRuleAtItsBound)
{
    struct Row {
        const char* name;
        std::function<void(HealMeasures&)> set;
        int rule;
    };
    auto h1 = [](HealMeasures& m) {
        m.M = 7.6; // above 0.75000001 of Wm 10
        m.locL1 = 14.0; // U 4 against 0.400001f x 10
    };
    auto h6 = [](HealMeasures& m) {
        m.locN = 21.0; // Z 2.1 intervals
        m.X = 10.0;
        m.locL1 = 13.4;
    };
    auto h16 = [](HealMeasures& m) {
        m.K = 1;
        m.locN = 22.5;
        m.summit = 1501.0; // past 150 intervals
    };
    auto h21 = [](HealMeasures& m) {
        m.K = 2;
        m.locN = 100.0;
        m.span02 = 12.0;
        m.M = 3.1;
        m.otherDip = 2.0;
        m.chP = 1;
        m.L = 1; // the pair before the next event, of another channel
    };
    const Row rows[] = {
        {"nothing holds", [](HealMeasures&) {}, 0},
        {"H1 deep-less dip", h1, 1},
        {"H1 with a dip at 0.75 of the lower peak, H2 takes it",
         [&](HealMeasures& m) { h1(m), m.M = 7.5, m.locL1 = 13.4; }, 2},
        {"H1 beyond the single-precision bound",
         [&](HealMeasures& m) { h1(m), m.M = 7.5, m.locL1 = 10.0 + 10.0 * static_cast<double>(0.400001f); },
         0},
        {"H1 wide apart but narrow", [&](HealMeasures& m) { h1(m), m.locL1 = 20.0, m.narrow = true; }, 1},
        {"H6 close neighbours, low event", h6, 6},
        {"H6 with U at 0.350000001 intervals", [&](HealMeasures& m) { h6(m), m.locL1 = 13.50000001; }, 0},
        {"H6 with X above nH", [&](HealMeasures& m) { h6(m), m.X = 10.0001; }, 0},
        {"H16 late single pair", h16, 16},
        {"H16 at 150 intervals", [&](HealMeasures& m) { h16(m), m.summit = 1500.0; }, 0},
        {"H16 with Z at 2.2500001 intervals", [&](HealMeasures& m) { h16(m), m.locN = 22.500001; }, 0},
        {"H21 three close peaks", h21, 21},
        {"H21 with the next event of E's channel", [&](HealMeasures& m) { h21(m), m.chN = 1; }, 0},
        {"H21 spread 1.2000001 intervals", [&](HealMeasures& m) { h21(m), m.span02 = 12.000001; }, 0},
        {"H21 dip at 1.5 of the other", [&](HealMeasures& m) { h21(m), m.M = 3.0; }, 0},
    };
    for (const Row& r : rows) {
        HealMeasures m = none();
        r.set(m);
        EXPECT_EQ(seqfit::healRule(m), r.rule) << r.name;
    }
}

} // namespace
