// MergeRules.cpp -- the merge rules as data: one row of bounds per rule, kept to their written digits.
#include <seqfit/MergeRules.h>

#include <array>

namespace seqfit {

// The distance between the two neighbours in peak intervals: locP = 100, locN = 125 and an
// interval of 10 give 2.5. Neighbours in reversed order count as distance 0. The interval must not
// be zero.
double MergeMeasures::g() const
{
    const double r = (locN - locP) / interval;
    return r < 0.0 ? 0.0 : r;
}

// Tells whether B, and with it the pair, lies within the first fraction f of the gap. In the
// example of g, f = 0.5 requires xB below 112.5.
bool MergeMeasures::fore(double f) const
{
    return f * g() > (xB - locP) / interval;
}

// The mirror of fore, measured from the next neighbour back to A: the same numbers require xA
// above 112.5.
bool MergeMeasures::aft(double f) const
{
    return f * g() > (locN - xA) / interval;
}

namespace {

using Rule = bool (*)(const MergeMeasures&);

// Also fails before the first event, where nP is still 0.
bool singleNeighbours(const MergeMeasures& m)
{
    return m.nP == 1 && m.nN == 1;
}
bool sameChannelAround(const MergeMeasures& m)
{
    return m.chP == m.chA && m.chN == m.chA;
}

// As in the heal rules, the position in the table is the number mergeRule returns, and the array
// size has to match the rows.
const std::array<Rule, 12> kRules = {
    [](const MergeMeasures& m) {
        const double mid = (m.locN + m.locP) * 0.5;
        // The peaks must straddle the midpoint between the neighbours. dAB == 2 means exactly one
        // scan lies between the runs, as when A ends at 100 and B starts at 102.
        return 1.00000000001 * m.hNb > m.hMax && m.g() < 2.650000000001 && m.xA < mid && mid < m.xB &&
               m.wA < 0.600000001 && m.wB < 0.600000001 && m.chP == m.chA && m.nP == 2 && m.chN == m.chA &&
               m.nN == 2 && m.dAB == 2;
    },
    [](const MergeMeasures& m) {
        return m.g() < 2.600000000001 && 1.00000001 * m.nH > m.hMax &&
               ((m.chP == m.chA && m.fore(0.500000001)) || (m.chN == m.chA && m.aft(0.500000001)));
    },
    [](const MergeMeasures& m) {
        // Together the two runs must be shorter than 60 percent of the shorter neighbour: with
        // lenMin = 20, lenAB has to be below 12.000002.
        return sameChannelAround(m) && singleNeighbours(m) && m.g() < 2.500000000001 &&
               m.lenAB < 0.6000001 * m.lenMin;
    },
    [](const MergeMeasures& m) {
        return singleNeighbours(m) && m.g() < 2.1500000000001 && 0.600000001 * m.nH > m.hMax &&
               m.hMax < 0.550000001 * m.hNb;
    },
    [](const MergeMeasures& m) {
        return sameChannelAround(m) && singleNeighbours(m) && m.g() < 2.370000000001 &&
               1.2500001 * m.lenMin > m.lenAB && m.late;
    },
    [](const MergeMeasures& m) {
        return singleNeighbours(m) && m.g() < 1.60000000001 && 1.1000001 * m.lenMin > m.lenAB && m.late;
    },
    [](const MergeMeasures& m) {
        return singleNeighbours(m) && m.g() < 2.50000000001 && 1.55000001 * m.lenMin > m.lenAB && m.late &&
               (m.fore(0.4900000001) || m.aft(0.4900000001));
    },
    [](const MergeMeasures& m) {
        return m.g() < 1.90000000001 && 0.850000001 * m.nH > m.hMax && m.hMax < 0.92000001 * m.hNb && m.late;
    },
    [](const MergeMeasures& m) {
        return m.g() < 2.20000000001 && 0.800000001 * m.nH > m.hMax && m.late &&
               1.17000001 * m.lenMin > m.lenAB;
    },
    [](const MergeMeasures& m) { return m.g() < 1.82000000001 && m.dAB < 3 && m.late; },
    [](const MergeMeasures& m) {
        return m.g() < 2.33000000001 && singleNeighbours(m) && m.dAB < 3 && 1.000000001 * m.nH > m.hMax &&
               m.late && (m.fore(0.5400000001) || m.aft(0.5400000001));
    },
    [](const MergeMeasures& m) { return m.g() < 2.15000000001 && 1.2000000001 * m.hNb > m.hMax && m.late; },
};

} // namespace

int mergeRule(const MergeMeasures& m)
{
    for (std::size_t i = 0; i < kRules.size(); ++i)
        if (kRules[i](m))
            return static_cast<int>(i) + 1;
    // Zero keeps the pair as two events; mergeTwoPeaks acts on any other value alike.
    return 0;
}

} // namespace seqfit
