// NoiseRules.cpp -- the noise and multiplet rules as data: one row of bounds per rule, kept to their written digits.
#include <seqfit/NoiseRules.h>

#include <algorithm>
#include <array>
#include <limits>

namespace seqfit {

namespace {

using M = NoiseMeasures;

// One noise rule as a row: noiseRule applies it when both bounds hold and `more` agrees. The
// bounds are strict, so a measure equal to its bound does not match.
struct NoiseRow {
    // hRel is the event's greatest height over normalizedHeight, so 0.5 is half the normalized
    // height. The largest value in this column also decides which events eventIsNoisePeak turns
    // away before looking up any neighbour.
    double hRel; ///< hRel must stay below
    // gap is the distance between the two high neighbours in units of the local interval, with
    // each neighbour's mobility shift taken off.
    double gap; ///< gap must stay below (infinite: no gap test)
    // The rest of the rule, as a plain function pointer: the lambdas in the table must capture
    // nothing, so all they judge by has to come in through the measures.
    bool (*more)(const M&);
};

// Any finite gap is below infinity, so the row's gap test falls away. Through eventIsNoisePeak
// such a row still sees no gap above 1.800001, because that method returns before it asks the
// rules.
constexpr double kNoGap = std::numeric_limits<double>::infinity();

// Rows that leave this test out can also match an event with several peaks, and removeNoisePeaks
// then zeroes that event from its start scan to its end scan, not just one peak.
bool one(const M& m)
{
    return m.nE == 1;
}

// The one rule that looks past the neighbours, to a second high event of E's colour on the side
// (-1 before P, 1 after N) E stands close to: its bounds and everything it asks but that event.
constexpr double kFarH = 0.820000000001, kFarGap = 1.480000000001;

// Shared by the table row and secondNeighbourAsked, so that the walk to a second neighbour is made
// under the same conditions the row later checks. pos runs from 0 at P to 1 at N: with P at 100, N
// at 110 and the event at 102, pos is 0.2 and side -1 holds; at 108 it is 0.8 and side 1 holds.
bool farSide(const M& m, int side)
{
    // A pos of NaN, set when both neighbours stand at one place, fails either comparison, so
    // neither side holds then.
    return m.late(150) && m.hMin > 1.0500000001 && m.nE != 0 &&
           (side < 0 ? m.pos < 0.2200000001 : m.pos > 1 - 0.2200000001);
}

// The rows are alternatives: one match is enough, so a new row can only make more events count as
// noise. Their order settles just the number noiseRule returns. The array size must follow the row
// count: too many rows do not compile, while too few leave tail rows with zero bounds and a null
// `more`.
const std::array<NoiseRow, 73> kNoise = {{
    {0.5000001, 1.3000001, [](const M& m) { return one(m) && m.single() && m.edge(0.3000001); }},
    {0.6000001, 1.300001, [](const M& m) { return one(m) && m.lenRel < 0.40000001 && m.hMin > 1.25000001; }},
    {0.7000001, 1.3000001,
     [](const M& m) { return one(m) && m.lenRel < 0.400001 && m.hMin > 1.25000001 && m.S(2.0000001); }},
    {0.7000001, 1.1000001, [](const M& m) { return one(m) && m.lenRel < 0.4000001 && m.aMin > 1.7000001; }},
    {0.3000001, 1.4000001, [](const M& m) { return one(m) && m.hMin > 1.25000001; }},
    {0.3000001, 1.55000001, [](const M& m) { return one(m) && m.hMin > 2.5000001; }},
    {0.25000001, 1.7000001, [](const M& m) { return one(m) && m.hMin > 1.25000001; }},
    {0.25000001, 1.8000001, [](const M& m) { return one(m) && m.hMin > 3.500000001; }},
    {0.15000001, 1.75000001, [](const M& m) { return one(m) && m.hMin > 1.25000001 && m.single(); }},
    {0.5000001, 0.9000001, [](const M& m) { return one(m) && m.hMin > 1.25000001; }},
    {0.4000001, 1.35000001, [](const M& m) { return one(m) && m.hMin > 1.65000001; }},
    {0.4000001, 1.4000001, [](const M& m) { return one(m) && m.single() && m.aMin > 4.0000001; }},
    {0.4000001, 1.6000001, [](const M& m) { return one(m) && m.single() && m.aMin > 5.0000001; }},
    {0.4000001, 1.1000001, [](const M& m) { return one(m) && m.single() && m.aMin > 2.5000001; }},
    {0.5000001, 1.3000001, [](const M& m) { return m.nE >= 2 && m.single(); }},
    {0.65000001, 1.5000001,
     [](const M& m) {
         // The event stands beside a two-peak neighbour of its own channel whose facing peak is
         // the higher. The distance is measured from that pair's far peak to the opposite
         // neighbour: with an interval of 10, a far peak at 100 and the other neighbour at 119
         // give 1.9, which passes.
         return one(m) &&
                ((m.nP == 2 && m.chP == m.chE && m.hPLast > m.H &&
                  (m.locN - m.pFirst) / m.interval < 2.0000001) ||
                 (m.nN == 2 && m.chN == m.chE && m.hNFirst > m.H && (m.nLast - m.locP) / m.interval < 2.0000001));
     }},
    {0.75000001, kNoGap,
     [](const M& m) { return m.lenRel < 0.1000001 && m.chP != m.chN && (m.chE == m.chP || m.chE == m.chN); }},
    {0.75000001, 1.35000001,
     [](const M& m) {
         // Both neighbours share the event's channel, and the shorter one decides below, so equal
         // lengths are turned down. lenRel is 0 for an event of fewer than three scans, which
         // therefore passes this length test at any interval.
         if (!(m.lenRel < 0.2000001 && m.chE == m.chP && m.chE == m.chN && m.hMin > 1.0000001 && m.lenP != m.lenN))
             return false;
         // P is the shorter: it must also be the nearer. With P at 100, N at 112 and the event at
         // 105, the distances are 5 and 7, so the test holds.
         if (m.lenP < m.lenN)
             return m.lenP < 0.4000001 && m.xE - m.locP < m.locN - m.xE;
         // The mirror case, with N the shorter and the nearer.
         return m.lenN < 0.4000001 && m.locN - m.xE < m.xE - m.locP;
     }},
    {0.75000001, 1.00000001, [](const M& m) { return m.around2Inside; }},
    {0.7000001, 1.35000001,
     [](const M& m) {
         // A difference below 3 leaves at most one scan between the two events: an end at 48 and a
         // start at 50 differ by 2, with only scan 49 between.
         return m.lenRel < 0.3000001 && m.chE == m.chP && m.chE == m.chN &&
                ((m.nP == 1 && m.aP > 2.5000001 && m.sE - m.eP < 3) ||
                 (m.nN == 1 && m.aN > 2.5000001 && m.sN - m.eE < 3));
     }},
    {0.4500001, 1.20000001, [](const M& m) { return one(m) && m.hMin > 2.0000001; }},
    {0.6500001, 1.50000001,
     [](const M& m) {
         return one(m) && m.hMin > 1.7500001 && m.lenRel < 0.350000001 && m.aMin > 4.0000001 &&
                ((m.chE == m.chP && m.nP == 1) || (m.chE == m.chN && m.nN == 1));
     }},
    {0.70000001, 1.40000001,
     [](const M& m) { return one(m) && m.hMin > 1.3000001 && 0.40000001 < m.d && m.d < 0.80000001; }},
    {0.70000001, 1.25000001,
     [](const M& m) { return m.lenRel < 0.25000001 && m.aMin > 4.0000001 && m.single() && m.S(1.800000001); }},
    {0.55000001, 1.50000001,
     [](const M& m) { return m.lenRel < 0.25000001 && m.aMin > 5.0000001 && m.single() && m.S(2.200000001); }},
    {0.50000001, 1.15000001, [](const M& m) { return m.hMin > 2.0000001 && m.late(30); }},
    {0.80000001, 1.25000001, [](const M& m) { return m.S(2.0000001); }},
    {0.80000001, 1.35000001,
     [](const M& m) {
         // The tall neighbour of the event's own channel is the far one here: with P of that
         // channel, pos above about 0.71 puts the event close to N, and the other way round.
         return m.hMin > 1.2000001 && ((m.chE == m.chP && m.rP > 1.7000001 && m.pos > 1 - 0.290000001) ||
                                       (m.chE == m.chN && m.rN > 1.7000001 && m.pos < 0.290000001));
     }},
    {0.85000001, 1.40000001,
     [](const M& m) { return m.edge(0.130000001) && m.hMin > 1.10000001 && m.lenRel < 0.100000001; }},
    {0.80000001, 1.37000001, [](const M& m) { return m.aMin > 3.50000001 && m.single() && m.S(1.750000001); }},
    {0.80000001, 0.98000001, [](const M& m) { return m.S(1.850000001); }},
    {0.75000001, 0.64000001, [](const M& m) { return m.lenRel < 0.100000001 && m.aMin > 4.00000001; }},
    {0.55000001, 1.38000001,
     [](const M& m) { return m.hMin > 2.000000001 && (m.eP >= m.eE || m.sE >= m.sN); }},
    {0.90000001, 1.16000001, [](const M& m) { return m.hMin > 0.950000001 && m.late(30) && m.S(1.400000001); }},
    {1.00000001, 0.77000001, [](const M& m) { return m.late(100) && m.S(1.250000001); }},
    {0.750000001, 1.25000001, [](const M& m) { return m.late(100) && m.S(1.950000001); }},
    {0.380000001, 1.63000001,
     [](const M& m) { return m.late(100) && m.edge(0.300000001) && m.S(3.00000001); }},
    {0.650000001, 0.95000001,
     [](const M& m) {
         // Compares the overlap with a neighbour, in shifted positions, to the event's length.
         // With an interval of 10 and lenRel 0.5, P must reach more than about 3 scans past the
         // event's start. When lenRel is 0, any positive overlap is enough.
         return m.edge(0.260000001) &&
                ((m.rP > 2.00000001 && 0.60000001 * m.lenRel < (m.pEnd - m.eStart) / m.interval) ||
                 (m.rN > 2.00000001 && 0.60000001 * m.lenRel < (m.eEnd - m.nStart) / m.interval));
     }},
    {0.470000001, 1.65000001, [](const M& m) { return m.edge(0.300000001) && m.S(2.7500000001); }},
    {0.720000001, 1.28000001, [](const M& m) { return m.aMin > 2.7500000001 && m.S(1.3000000001); }},
    {0.900000001, 1.60000001,
     [](const M& m) {
         return m.aMin > 4.5000000001 && m.edge(0.330000001) && m.single() && m.S(1.6000000001);
     }},
    {0.800000001, 0.90000001,
     [](const M& m) { return m.edge(0.200000001) && (m.chE == m.chP || m.chE == m.chN); }},
    {0.750000001, 1.30000001, [](const M& m) { return m.edge(0.2200000001) && m.S(2.0000000001); }},
    {0.470000001, 1.550000001,
     [](const M& m) { return m.late(150) && m.aMin > 2.3000000001 && m.S(2.75000000001); }},
    {1.000000001, 0.800000001,
     [](const M& m) { return m.late(150) && m.aMin > 1.8500000001 && m.S(1.27000000001); }},
    {1.1000000001, 1.0700000001,
     [](const M& m) { return m.late(150) && m.aMin > 2.0000000001 && m.single() && m.S(1.1000000001); }},
    {0.28000000001, 1.7200000001,
     [](const M& m) { return m.late(150) && m.edge(0.36000000001) && m.hMin > 2.3000000001; }},
    {0.43000000001, 1.3200000001,
     [](const M& m) { return m.late(150) && m.edge(0.425000000001) && m.hMin > 2.5000000001; }},
    {0.82000000001, 0.9200000001, [](const M& m) { return m.hMin > 1.0000000001 && m.around2; }},
    {0.67000000001, 1.4500000001,
     [](const M& m) { return m.late(150) && m.aMin > 3.00000000001 && m.single() && m.T(1.4000000001); }},
    {0.45000000001, 1.7800000001,
     [](const M& m) {
         // These are unshifted scans, unlike pEnd or eStart above: the neighbour opposite the one
         // of the event's channel must begin before the event begins, or end after it ends.
         return m.late(150) && m.edge(0.100000001) && m.hMin > 1.75000000001 &&
                ((m.chE == m.chP && m.rP > 2.10000000001 && m.sN < m.sE) ||
                 (m.chE == m.chN && m.rN > 2.10000000001 && m.eE < m.eP));
     }},
    {1.15000000001, 0.7500000001,
     [](const M& m) { return m.late(150) && m.aMin > 1.40000000001 && m.T(1.2000000001); }},
    {0.75000000001, 1.3000000001, [](const M& m) { return m.aMin > 2.7000000001 && m.T(1.3000000001); }},
    {0.30000000001, 1.75000000001, [](const M& m) { return m.hMin > 4.0000000001 && m.S(4.0000000001); }},
    {0.42000000001, 1.43000000001, [](const M& m) { return m.hMin > 2.2000000001 && m.S(2.2000000001); }},
    {0.82000000001, 1.28000000001,
     [](const M& m) { return m.hMin > 0.92000000001 && m.aMin > 1.50000001 && m.S(1.75000000001); }},
    {0.88000000001, 1.33000000001,
     [](const M& m) {
         return m.hMin > 1.25000000001 && ((m.chE == m.chP && m.nP == 1 && m.aP > 3.00000001 && m.sE - m.eP < 3) ||
                                           (m.chE == m.chN && m.nN == 1 && m.aN > 3.00000001 && m.sN - m.eE < 3));
     }},
    {0.72000000001, 1.36000000001,
     [](const M& m) { return m.edge(0.4400000001) && m.hMin > 1.25000000001 && m.S(1.90000000001); }},
    {0.62000000001, 1.64000000001,
     [](const M& m) {
         return m.edge(0.3400000001) && m.late(150) && m.aMin > 2.0000000001 && m.S(2.20000000001);
     }},
    {1.10000000001, 1.34000000001,
     [](const M& m) {
         // The opposite neighbour must outlast the event and its same-channel neighbour put
         // together: lenN 1.2 gives 1.14, which exceeds 0.3 + 0.8 = 1.1.
         return m.edge(0.4300000001) && m.late(150) && m.aMin > 1.750000000001 && m.single() &&
                ((m.chE == m.chP && m.rP > 1.120000000001 && 0.9500000001 * m.lenN > m.lenRel + m.lenP) ||
                 (m.chE == m.chN && m.rN > 1.120000000001 && 0.9500000001 * m.lenP > m.lenN + m.lenRel));
     }},
    {0.460000000001, 1.14000000001, [](const M& m) { return m.late(80) && m.hMin > 1.650000000001; }},
    {0.870000000001, 1.17000000001,
     [](const M& m) { return m.late(150) && m.hMin > 1.220000000001 && m.S(1.220000001); }},
    {0.720000000001, 1.31000000001,
     [](const M& m) { return m.late(150) && m.aMin > 1.50000000001 && m.S(1.900000000001); }},
    {0.950000000001, 1.00000000001,
     [](const M& m) { return m.late(150) && m.aMin > 2.50000000001 && m.S(1.600000000001); }},
    {0.350000000001, 1.400000000001, [](const M& m) { return m.hMin > 2.000000000001; }},
    {0.670000000001, 1.100000000001,
     [](const M& m) {
         return m.late(50) && m.band(0.1500000000001, 0.3400000000001) && m.single() && m.hMin > 1.42000000000001;
     }},
    {0.720000000001, 0.900000000001,
     [](const M& m) {
         return m.late(50) && m.band(0.1500000000001, 0.3700000000001) && m.hMin > 1.15000000000001 && m.single();
     }},
    {1.070000000001, 1.220000000001,
     [](const M& m) {
         return m.late(80) && m.band(0.1500000000001, 0.3000000000001) && m.hMin > 0.92000000000001 &&
                m.single() && m.S(1.6000000000001);
     }},
    {kFarH, kFarGap, [](const M& m) { return (farSide(m, -1) && m.p2Near) || (farSide(m, 1) && m.n2Near); }},
    {0.600000000001, 1.620000000001,
     [](const M& m) {
         return m.late(150) && m.hMin > 1.0500000001 && m.edge(0.32000000001) && m.aMin > 2.20000000001 &&
                m.S(2.0000000001);
     }},
    {0.8700000000001, 1.390000000001,
     [](const M& m) {
         // The same length comparison as in the 0.95 row above, but with a factor just over 1, so
         // equal lengths pass too.
         return m.late(150) && m.hMin > 1.3200000001 && m.aMin > 1.95000000001 && m.single() &&
                ((m.chE == m.chP && m.rP > 1.45000000001 && 1.00000000001 * m.lenN > m.lenRel + m.lenP) ||
                 (m.chE == m.chN && m.rN > 1.45000000001 && 1.00000000001 * m.lenP > m.lenN + m.lenRel));
     }},
    {0.8500000000001, 1.200000000001, [](const M& m) { return m.late(150) && m.S(1.55000000001); }},
    {0.9200000000001, 1.100000000001, [](const M& m) { return m.late(150) && m.S(1.45000000001); }},
}};

using X = MultipletMeasures;

// One multiplet rule. It has no height column, so multipletRule tests the gap alone before calling
// `more`.
struct MultipletRow {
    // Here the gap is taken without mobility shifts: multipletMeasures accepts only neighbours of
    // the event's own channel, whose shifts at one place would cancel in the difference.
    double gap;
    bool (*more)(const X&);
};

// Holds once the event's first peak lies more than 300 times the sampling rate past the signal
// start. With a start of 1000 and a rate of 10, that is beyond scan 4000.
bool runLate(const X& m)
{
    return m.x > m.signalStart + 300 * m.rate;
}

// Alternatives again, numbered by position. They are asked only about events with fewer than two
// peaks, since eventIsExtraMultiplet returns earlier for others.
const std::array<MultipletRow, 25> kMultiplet = {{
    {1.3000001,
     [](const X& m) { return m.hMin > 0.90000001 && m.lenE < 0.10000001 && m.lenE / m.lenMin < 0.20000001; }},
    {1.45000001,
     [](const X& m) {
         // The event must be short both in intervals and against the shorter neighbour: lenE 0.12
         // with lenMin 0.5 gives 0.24 and passes, but with lenMin 0.4 it gives 0.3 and fails.
         return m.hMin > 1.15000001 && m.lenE < 0.15000001 && m.edge(0.350000001) &&
                m.lenE / m.lenMin < 0.25000001;
     }},
    {1.1500001,
     [](const X& m) { return m.hMin > 0.85000001 && m.lenE < 0.25000001 && m.lenE / m.lenMin < 0.55000001; }},
    {1.1800001, [](const X& m) { return m.hMin > 0.95000001 && m.lenE < 0.45000001 && runLate(m); }},
    {1.1200001, [](const X& m) { return m.hMin > 0.80000001 && runLate(m); }},
    {1.30000001,
     [](const X& m) {
         // Measured in scans: the stretch from one neighbour's outer end across the event must fit
         // in the other neighbour's length. With P starting at 100 and the event ending at 112, N
         // must be at least 12 scans long.
         return m.single() && m.edge(0.320000001) &&
                (m.eE - m.sP <= m.lenNScans || m.eN - m.sE <= m.lenPScans);
     }},
    {1.37000001, [](const X& m) { return m.single() && m.aMin > 1.8500000001; }},
    {1.41000001,
     [](const X& m) {
         // The event and one neighbour together stay well short of the other neighbour: 0.2 + 0.4
         // = 0.6 is below 0.65 of a length of 1.0.
         return m.single() &&
                (m.lenE + m.lenN < 0.6500000001 * m.lenP || m.lenE + m.lenP < 0.6500000001 * m.lenN);
     }},
    {1.36000001,
     [](const X& m) {
         // A looser length factor under a tighter gap: a gap of 1.38 has to meet the 0.65 of the
         // row above, while one of 1.35 may use 0.77.
         return m.single() &&
                (m.lenE + m.lenN < 0.7700000001 * m.lenP || m.lenE + m.lenP < 0.7700000001 * m.lenN);
     }},
    {1.3500001, [](const X& m) { return m.lenE < 0.31000001 && m.late(100); }},
    {1.3200001,
     [](const X& m) {
         // A distance of 2 means a single scan separates the events, as when P ends at 40 and the
         // event starts at 42. The other side must then be open by more than half an interval.
         return m.single() && m.late(100) &&
                ((m.dP == 2 && m.dN > 0.5000001 * m.interval) ||
                 (m.dN == 2 && m.dP > 0.5000001 * m.interval));
     }},
    {1.5100001,
     [](const X& m) {
         return m.single() && m.lenE < 0.1200001 && m.aMin > 4.500000001 && m.hMin > 1.10000001;
     }},
    {1.250000001,
     [](const X& m) {
         // Fails only when the event is longer than both neighbours; the factor just above 1 lets
         // an equal length pass.
         return m.single() && m.late(150) && m.hMin > 0.6000000001 &&
                (m.lenE < 1.0000001 * m.lenP || m.lenE < 1.0000001 * m.lenN);
     }},
    {1.350000001,
     [](const X& m) {
         return m.single() && m.late(150) && m.dP == 2 && m.lenE + m.lenP < 1.10000001 * m.lenN;
     }},
    {1.400000001, [](const X& m) { return m.single() && m.dP == 2 && m.dN == 2; }},
    {1.380000001,
     [](const X& m) { return m.single() && m.lenE < 0.720000001 * m.lenMin && (m.dP == 2 || m.dN == 2); }},
    {1.310000001, [](const X& m) { return m.single() && m.late(150) && m.hMin > 0.92000000001; }},
    {1.430000001,
     [](const X& m) {
         return m.single() && m.late(150) && m.lenE < 0.1700000001 * m.lenMin && m.hMin > 0.93000000001;
     }},
    {1.380000001,
     [](const X& m) {
         // The event's own height counts here as well: with nH at 100 it must stay below about 77.
         return m.single() && m.late(150) && m.lenE < 0.4500000001 * m.lenMin && m.lenE < 0.1800000001 &&
                m.hMin > 0.95000000001 && m.H < 0.7700000001 * m.nH;
     }},
    {1.390000001,
     [](const X& m) {
         return m.single() && m.late(150) && m.lenE < 0.1500000001 * m.lenMin && m.lenE < 0.1000000001;
     }},
    {1.270000001, [](const X& m) { return m.single() && m.late(150) && m.hMin > 0.62000001; }},
    {1.430000001,
     [](const X& m) {
         return m.single() && m.late(150) && m.lenE < 0.380000001 * m.lenMin && m.edge(0.35000000001) &&
                m.hMin > 0.90000001;
     }},
    {1.290000001, [](const X& m) { return m.single() && m.late(150) && m.hMin > 0.64000001; }},
    {1.440000001,
     [](const X& m) {
         return m.hMin > 0.87000001 && m.late(150) && m.lenE < 0.1000001 * m.lenMin &&
                m.lenE < 0.120000000001;
     }},
    {1.350000001,
     [](const X& m) { return m.hMin > 1.05000001 && m.late(150) && m.lenE < 1.1000001 * m.lenMin; }},
}};

} // namespace

// noiseMeasures calls this before each costly walk to a second neighbour, so hRel, gap, pos, hMin
// and nE must be filled by then. It has to stay at least as wide as the table row that reads
// p2Near and n2Near: if it were narrower, the walk would be skipped and the row could miss a
// match.
bool secondNeighbourAsked(const NoiseMeasures& m, int side)
{
    return m.hRel < kFarH && m.gap < kFarGap && farSide(m, side);
}

// Taken from the table, so a changed row moves the early exit in eventIsNoisePeak with it. The
// present maximum is 1.15000000001, so an event 1.2 times the normalized height is passed over
// without a neighbour search.
double noiseRuleHeightBound()
{
    // Worked out on the first call and kept, as the table is constant.
    static const double bound = [] {
        double b = -std::numeric_limits<double>::infinity();
        for (const NoiseRow& r : kNoise)
            b = std::max(b, r.hRel);
        return b;
    }();
    return bound;
}

// Returns the 1-based number of the first matching row, or 0 for none; eventIsNoisePeak only asks
// whether it is nonzero. The measures must be complete: noiseMeasures stops early when the gap is
// over its limit, and eventIsNoisePeak tests the gap again so that such a partly filled set does
// not get here.
int noiseRule(const NoiseMeasures& m)
{
    for (std::size_t i = 0; i < kNoise.size(); ++i) {
        const NoiseRow& r = kNoise[i];
        // The two bounds come first, so `more` runs only for rows they admit.
        if (m.hRel < r.hRel && m.gap < r.gap && r.more(m))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

int multipletRule(const MultipletMeasures& m)
{
    for (std::size_t i = 0; i < kMultiplet.size(); ++i)
        if (m.gap < kMultiplet[i].gap && kMultiplet[i].more(m))
            return static_cast<int>(i) + 1;
    return 0;
}

// All arguments are ratios: room and span in intervals, heightRatio the tallest peak over the
// lowest. With an interval of 10, neighbours at 100 and 130 give room 3.0, outer peaks at 109 and
// 121 give span 1.2, and heights from 90 to 100 give about 1.11, so the middle is extra. Three
// peaks a full interval apart would span 2 and be kept. On true, removeMiddleOfTripplet zeroes the
// scan midway between the two dips and reshapes the trace on both sides of it.
bool tripletMiddleIsExtra(double room, double span, double heightRatio)
{
    return room < 3.25000001 && span < 1.40000001 && heightRatio < 1.250000001;
}

} // namespace seqfit
