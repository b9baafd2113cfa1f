// MergeRulesTest.cpp -- the merge rules at their bounds, fed measures without traces.
#include <seqfit/MergeRules.h>

#include <gtest/gtest.h>

#include <functional>

using seqfit::MergeMeasures;

namespace {

// Measures no rule accepts: high events between neighbours of several peaks and other channels,
// early in the run; interval 10 scans, the previous neighbour at 0.
MergeMeasures none()
{
    MergeMeasures m;
    m.nH = 10.0;
    m.interval = 10.0;
    m.hMax = 100.0;
    m.hNb = 10.0;
    m.locP = 0.0;
    // With locP at 0 and an interval of 10, g starts at 3.0; the fixtures below lower locN to
    // bring g within their rule's bound.
    m.locN = 30.0;
    m.xA = 13.0;
    m.xB = 17.0;
    m.wA = m.wB = 1.0;
    m.chA = 1;
    m.nP = m.nN = 2;
    // Already low enough for M1 and M10, whose rows show 3 failing, so other measures must keep
    // those rules from holding here.
    m.dAB = 2;
    m.lenAB = 10;
    m.lenMin = 5;
    return m;
}

// Each fixture turns the neutral measures into a pair that one rule accepts. The rows that expect
// 0 then move one measure past its bound, so they also fail if another rule takes the pair.
TEST(MergeRules, EachRuleAtItsBound)
{
    struct Row {
        const char* name;
        // std::function lets plain lambdas and ones that capture a fixture share one table.
        std::function<void(MergeMeasures&)> set;
        int rule;
    };
    auto m1 = [](MergeMeasures& m) {
        m.hMax = 10.0; // 1.00000000001 x hNb is just above
        m.locN = 26.0; // g 2.6
        m.xA = 12.0;
        m.xB = 14.0;
        m.wA = m.wB = 0.6;
        m.chP = m.chN = 1;
    };
    auto m2 = [](MergeMeasures& m) {
        m.hMax = 10.0;
        m.locN = 25.0;
        m.xB = 12.5; // 0.500000001 x g 2.5 just above 1.25
        m.chP = 1;
    };
    auto m3 = [](MergeMeasures& m) {
        // Both neighbours now share channel 1 with chA.
        m.chP = m.chN = 1;
        m.nP = m.nN = 1;
        m.locN = 24.0;
        m.lenMin = 10;
        m.lenAB = 6; // below 0.6000001 x 10
    };
    auto m4 = [](MergeMeasures& m) {
        m.nP = m.nN = 1;
        m.locN = 21.0;
        // Just under 0.6 of nH, which is 6.0; the row with 6.0000001 is refused.
        m.hMax = 5.9;
        m.hNb = 11.0;
    };
    auto m10 = [](MergeMeasures& m) {
        // g is 1.82, the largest value tried that M10 still takes; 1.8200001 is refused.
        m.locN = 18.2;
        m.late = true;
    };
    // The capturing rows hold references to the fixtures above, so those must outlive this table.
    const Row rows[] = {
        {"nothing holds", [](MergeMeasures&) {}, 0},
        {"M1 doublets on both sides", m1, 1},
        {"M1 with wA at 0.6000001", [&](MergeMeasures& m) { m1(m), m.wA = 0.6000001; }, 0},
        {"M1 with a dAB of 3", [&](MergeMeasures& m) { m1(m), m.dAB = 3; }, 0},
        {"M2 close to the previous of its channel", m2, 2},
        {"M2 with B a hair later", [&](MergeMeasures& m) { m2(m), m.xB = 12.5000001; }, 0},
        {"M2 higher than nH", [&](MergeMeasures& m) { m2(m), m.hMax = 10.000001; }, 0},
        {"M3 short between singles of its channel", m3, 3},
        {"M3 with lenAB 7", [&](MergeMeasures& m) { m3(m), m.lenAB = 7; }, 0},
        {"M3 with g at 2.5000001", [&](MergeMeasures& m) { m3(m), m.locN = 25.000001; }, 0},
        {"M4 low between high singles", m4, 4},
        {"M4 with hMax at 0.6000001 nH", [&](MergeMeasures& m) { m4(m), m.hMax = 6.0000001; }, 0},
        {"M4 with g at 2.1500001", [&](MergeMeasures& m) { m4(m), m.locN = 21.500001; }, 0},
        {"M10 late and tight", m10, 10},
        {"M10 with g at 1.8200001", [&](MergeMeasures& m) { m10(m), m.locN = 18.200001; }, 0},
        {"M10 early", [&](MergeMeasures& m) { m10(m), m.late = false; }, 0},
        {"M10 with a dAB of 3", [&](MergeMeasures& m) { m10(m), m.dAB = 3; }, 0},
        {"no event after: g far past every bound",
         [&](MergeMeasures& m) { m10(m), m.locN = 1e4, m.hMax = 1.0, m.nP = m.nN = 1, m.chP = 1; }, 0},
    };
    for (const Row& r : rows) {
        // Fresh measures for each row, since set changes only some fields and the rest must be
        // neutral.
        MergeMeasures m = none();
        r.set(m);
        EXPECT_EQ(seqfit::mergeRule(m), r.rule) << r.name;
    }
}

TEST(MergeRules, RoomIsNeverNegative)
{
    MergeMeasures m = none();
    // The neighbours are in reversed order: (20 - 50) / 10 would give -3, but g must stop at 0.
    m.locP = 50.0;
    m.locN = 20.0;
    EXPECT_EQ(m.g(), 0.0);
}

} // namespace
