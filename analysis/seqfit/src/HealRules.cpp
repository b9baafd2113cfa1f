// HealRules.cpp -- the heal rules as data: one row of bounds per rule, kept to their written digits.
#include <seqfit/HealRules.h>

#include <array>

namespace seqfit {

namespace {

using Rule = bool (*)(const HealMeasures&);

// Some bounds were single-precision literals; their float values are what the rules compare with.
constexpr double f32(float v)
{
    // Widening a float to double is exact, so the bound keeps the rounding of the float literal.
    // Writing the same digits as a double literal would move the bound slightly and could flip a
    // borderline case.
    return static_cast<double>(v);
}

// A neighbour that was not found carries channel -1, which equals no event's channel, so this
// fails at either end of the walk.
bool allSame(const HealMeasures& m)
{
    return m.chE == m.chP && m.chE == m.chN;
}
// Both neighbours must differ from the event's channel, but they may share a channel with each
// other. A missing neighbour, channel -1, counts as different.
bool noneSame(const HealMeasures& m)
{
    return m.chP != m.chE && m.chN != m.chE;
}

// Row order is the rule number: row 0 is reported as rule 1. The array size must match the number
// of rows, since a shorter list would leave null function pointers at the end for healRule to
// call. Rows do not depend on one another, and all comparisons are strict.
const std::array<Rule, 21> kRules = {
    [](const HealMeasures& m) {
        // The dip must stay above three quarters of the lower of its two peaks: with Wm = 80, M
        // has to exceed 60.0000008. The event must then also be either tight by U or narrow.
        return m.M > 0.75000001 * m.Wm && (f32(0.400001f) * m.interval > m.U() || m.narrow);
    },
    [](const HealMeasures& m) {
        return m.M > f32(0.700001f) * m.Wm && (f32(0.350001f) * m.interval > m.U() || m.narrow);
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        // X is the event's greatest height, so 0.9 of nH caps it: with nH = 100 the event must
        // stay below 90.000001.
        return 0.50000001 * I > m.U() && 2.20000001 * I > m.Z() && 0.90000001 * m.nH > m.X &&
               ((m.chE == m.chP && m.X < m.hN) || (m.chE == m.chN && m.hP > m.X));
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        return 0.450000001 * I > m.U() && 2.30000001 * I > m.Z() && 1.20000001 * m.nH > m.X && allSame(m) &&
               (m.hN > m.X || m.hP > m.X);
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        return 0.450000001 * I > m.U() && 2.10000001 * I > m.Z() && (m.chE == m.chP || m.chE == m.chN);
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        return 2.20000001 * I > m.Z() && 1.000000000001 * m.nH > m.X && 0.350000001 * I > m.U();
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        // K counts the dips, so K == 1 limits the row to events of exactly two peaks.
        return 2.25000001 * I > m.Z() && m.K == 1 && 1.050000000001 * m.nH > m.X && 0.500000001 * I > m.U() &&
               noneSame(m) && m.late(50) && (m.fore(0.500000000001) || m.aft(0.500000000001));
    },
    [](const HealMeasures& m) {
        return 2.50000001 * m.interval > m.Z() && m.K == 1 && 0.600000000001 * m.nH > m.X && noneSame(m) &&
               (m.fore(0.400000000001) || m.aft(0.400000000001));
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        return 2.30000001 * I > m.Z() && m.K == 1 && allSame(m) && 0.60000001 * I > m.U() &&
               1.350000001 * m.hN > m.X && m.X < 1.350000001 * m.hP;
    },
    [](const HealMeasures& m) {
        return 2.40000001 * m.interval > m.Z() && m.K == 1 && 1.10000001 * m.hN > m.X &&
               m.X < 1.10000001 * m.hP &&
               ((m.chP == m.chE && m.fore(0.550000001)) || (m.chN == m.chE && m.aft(0.550000001)));
    },
    [](const HealMeasures& m) {
        // K == 2 means three peaks with two dips, and L tells which dip is being asked about. The
        // second dip is judged by fore and the first by aft.
        return 3.35000001 * m.interval > m.Z() && m.K == 2 &&
               ((m.L == 1 && m.fore(0.600000001)) || (m.L == 0 && m.aft(0.600000001)));
    },
    [](const HealMeasures& m) {
        return 2.20000001 * m.interval > m.Z() &&
               ((m.chP == m.chE && 1.15000001 * m.hP > m.X) || (m.chN == m.chE && 1.15000001 * m.hN > m.X));
    },
    [](const HealMeasures& m) {
        return 2.70000001 * m.interval > m.Z() && m.K == 1 &&
               ((m.chP == m.chE && m.fore(0.56000001)) || (m.chN == m.chE && m.aft(0.56000001)));
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        return 2.32000001 * I > m.Z() && m.K == 1 && m.M > 0.60000001 * m.Wm && 0.6500000001 * I > m.U();
    },
    [](const HealMeasures& m) {
        return 2.15000001 * m.interval > m.Z() && m.K == 1 && m.late(50) &&
               (m.fore(0.55000001) || m.aft(0.55000001));
    },
    [](const HealMeasures& m) { return 2.25000001 * m.interval > m.Z() && m.K == 1 && m.late(150); },
    [](const HealMeasures& m) {
        // Each side needs its own full set of conditions: same channel, signal two scans beyond
        // the event on that side, the position test, and an event not much longer than that
        // neighbour. With lenP = 20, lenE must be below 27.00000002.
        return 2.61000001 * m.interval > m.Z() && m.K == 1 && m.late(150) &&
               ((m.chP == m.chE && m.before2 && m.fore(0.57000001) && 1.350000001 * m.lenP > m.lenE) ||
                (m.chN == m.chE && m.after2 && m.aft(0.57000001) && 1.350000001 * m.lenN > m.lenE));
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        return 2.50000001 * I > m.Z() && 0.40000001 * I > m.U() && m.late(150);
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        return 2.420000001 * I > m.Z() && 0.550000001 * I > m.U() && allSame(m) && m.late(150);
    },
    [](const HealMeasures& m) {
        const double I = m.interval;
        return 2.360000001 * I > m.Z() && 0.500000001 * I > m.U() && m.late(150) &&
               (m.fore(0.52000001) || m.aft(0.52000001));
    },
    [](const HealMeasures& m) {
        // K is tested first because span02 and otherDip describe a three-peak event. The dip must
        // be at least half as high again as the other one: for dips of 60 and 30, the first passes
        // with 60 > 45 and the second fails with 30 > 90. So for positive dips at most one of the
        // two can qualify here.
        return m.K == 2 && m.span02 / m.interval < 1.2000001 && m.M > 1.5000000012 * m.otherDip &&
               ((m.L == 0 && m.chP != m.chE) || (m.L == 1 && m.chN != m.chE));
    },
};

} // namespace

// The rules are tried in table order and the first that holds gives its number, so a later row
// matters only for dips the earlier ones turned down.
int healRule(const HealMeasures& m)
{
    for (std::size_t i = 0; i < kRules.size(); ++i)
        if (kRules[i](m))
            return static_cast<int>(i) + 1;
    // Rule numbers start at 1, which leaves 0 free to mean that no rule holds; healSplitSingleBand
    // tests the result as a plain yes or no.
    return 0;
}

} // namespace seqfit
