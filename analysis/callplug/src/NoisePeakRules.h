// NoisePeakRules.h -- the measures and the ordered rule table of the noise-peak decision, apart so that
// each row can be checked alone.
#pragma once

#include <callplug/adapter/ZQCapSequen.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace callplug {
// Only a pointer to this class appears below, so the declaration is enough and no header of the
// walk is needed here.
class ForwardWalk;
}

namespace callplug::noise {

// Stands for "no bound" in a rule row: each finite value is below it, while NaN still fails the
// compare. Its negative serves as the bound that nothing passes.
inline constexpr double kNone = std::numeric_limits<double>::infinity();

/// Everything the rules read, computed once per event. The second neighbours (B2, A2) are searched
/// for only when a row that reads them is tried (secondPending): most events end before any such
/// row, or try one for a single side.
struct NoiseMeasures {
    // Both pointers are borrowed and have no default, so they must be set before a rule is tried,
    // and the capture and event must outlive these measures. Rules read samples through well and
    // scan limits through e.
    const ZQCapSequen* well;
    const ZQBandEvent* e;
    /// The neighbours found by a search; a walk's events are read where the walk keeps them
    /// (walkBefore, walkAfter), with no copy of their samples.
    ZQBandEvent before, after;
    // A non-null walk pointer hides the matching before or after field. When a neighbour comes
    // from a search instead, its pointer must be null, or the rules would go on reading the walk's
    // event.
    const ZQBandEvent* walkBefore = nullptr;
    const ZQBandEvent* walkAfter = nullptr;
    // Rules must read a neighbour through these two accessors and not through the fields, since
    // the field may hold nothing current while the walk supplies the event.
    const ZQBandEvent& beforeEvent() const { return walkBefore != nullptr ? *walkBefore : before; }
    const ZQBandEvent& afterEvent() const { return walkAfter != nullptr ? *walkAfter : after; }
    // Rules 21 and 51 use these as the limits of the scans they may read through value().
    double S = 0, Send = 0;
    double hE = 0, r = 0, h = 0;
    // The peak counts must agree with the events they were taken from: rules 18 and 25 turn nB
    // into peak indices such as nB - 1 and nB - 2, and read fixed indices in the after event on
    // the strength of nA.
    int cE = 0, cB = 0, cA = 0, nE = 0, nB = 0, nA = 0;
    // Many rows divide by I, which starts at 0, so it must be filled in before a row is tried.
    double x = 0, I = 0, xs = 0, pB = 0, pA = 0, G = 0, o = 0, N = 0;
    double gB = 0, gA = 0, L = 0, t = 0, tp = 0;
    double aB = 0, aA = 0, A = 0, u = 0, v = 0, m = 0;
    // The starting values make the rows that test them fail: nz at 0 is under each lower limit
    // asked of it, and qB, qA and Q at 1 are over each upper limit, the loosest being 0.8200001 in
    // rule 95.
    double xtE = 0, xtB = 0, xtA = 0, nz = 0, qB = 1, qA = 1, Q = 1;
    // Corrections taken off scan positions before two events are compared: rule 18 applies shBxs
    // and shAxs to neighbour peak locations, rule 40 applies shEx, shBx and shAx to starts and
    // ends.
    double shBxs = 0, shAxs = 0, shEx = 0, shBx = 0, shAx = 0;
    /// Whether the search for each second neighbour is still to be made, by the first row that
    /// reads it; the fields below hold what it found once made (or as set).
    mutable bool b2Pending = false, a2Pending = false;
    // Mutable because the rules receive the measures as const, yet the first one to need a second
    // neighbour triggers the search that fills these in. For that reason one object must not be
    // shared between threads while rules run on it.
    mutable bool b2 = false, a2 = false;
    /// Whether before and after were searched for (not when no row can hold), and whether the
    /// searches found them (after is sought only after before).
    bool searched = false, foundB = false, foundA = false;
    mutable int b2Chnl = -1, a2Chnl = -1;
    // Meaningful only after the search for that side was made, so a rule has to call B2 or A2
    // before it reads the height; until then the height is just its starting value.
    mutable double b2Peak = 0, hB2 = 0, a2Peak = 0, hA2 = 0;

    bool far(double K) const { return S + K * I < xs; }
    // Strictly outside the range from a to b: nOut(0.3, 0.7) holds for 0.25 and fails for 0.3 and
    // 0.5. It puts no outer limit on N, so values below 0 or above 1 also pass, and rules that
    // must exclude them add 0 < N and N < 1 themselves.
    bool nOut(double a, double b) const { return N < a || N > b; }
    // Strictly inside, so both ends fail. This is not the negation of nOut, because a value equal
    // to an end fails both, as does NaN.
    bool nIn(double a, double b) const { return a < N && N < b; }
    bool singles() const { return nB == 1 && nA == 1; }
    // One side is enough, but the channel match and the g test must come from the same side: a
    // before event on e's channel with a small gB is not helped by a large gA on another channel.
    bool same(double g) const { return (cB == cE && gB > g) || (cA == cE && gA > g); }
    bool sameAdj(double g) const
    {
        // As same(), with the further need that the matching neighbour lies close to e in scans.
        // If the before event ends at scan 100, e may start at 102 (difference 2) but not at 103.
        // Overlapping events give a negative difference and pass.
        return (cB == cE && gB > g && e->getStartScan() - beforeEvent().getEndScan() < 3) ||
               (cA == cE && gA > g && afterEvent().getStartScan() - e->getEndScan() < 3);
    }
    bool B2(double d, bool channelOk) const
    {
        // The search has to come before b2 is read, since b2 still holds its starting value while
        // the search is pending.
        if (b2Pending)
            findSecond(-1);
        return b2 && channelOk && (x - b2Peak) / I < d;
    }
    bool A2(double d, bool channelOk) const
    {
        if (a2Pending)
            findSecond(1);
        // The distance on this side starts at e's last peak, whereas B2 starts from x, so the two
        // sides are not exact mirrors for an event with several peaks.
        return a2 && channelOk && (a2Peak - e->getLastPeakLocatn()) / I < d;
    }
    /// B2 and A2 where the second neighbour itself must be of channel c.
    bool B2Of(double d, int c) const
    {
        // The search is made here already, because b2Chnl is read to form the argument of B2,
        // before B2 itself could start it. Without this step the compare would use the starting
        // value -1.
        if (b2Pending)
            findSecond(-1);
        return B2(d, b2Chnl == c);
    }
    bool A2Of(double d, int c) const
    {
        // Needed for the same reason as in B2Of: a2Chnl must be known before the call to A2 is
        // built.
        if (a2Pending)
            findSecond(1);
        return A2(d, a2Chnl == c);
    }
    /// The pending search for the second neighbour before (dir -1) or after (1).
    void findSecond(int dir) const;
    // Makes no range check of its own; rules 21 and 51 compare the scan with S and Send first.
    double value(int c, int scan) const { return well->getValue(c, scan); }
};

// One row of the table. The two bounds are kept as plain data outside the condition so that they
// can be compared in bulk; holds does not test them again, so calling it alone does not tell
// whether the rule applies.
struct NoiseRule {
    // Strict upper bound on r. Many limits in the table sit slightly above a round number, so a
    // value of exactly 0.7 passes 0.7000001; rounding them would change the result for such
    // values.
    double rBelow;
    double oBelow;
    // A plain function pointer, so a row's lambda can capture nothing and must take all it needs
    // from the measures.
    bool (*holds)(const NoiseMeasures&);
};

// The rules in their order. Each row: r < rBelow, o < oBelow, and the further conditions.
inline const NoiseRule kNoiseRules[] = {
    /* 1 */ {0.050000001, kNone, [](const NoiseMeasures& q) { return q.cB == q.cE && q.cA == q.cE && q.h > 10.00000001; }},
    /* 2 */ {0.250000001, 1.950000001, [](const NoiseMeasures& q) {
                // The two tests on N together leave two bands, just above 0 up to 0.270001 and
                // 0.7299990000000001 up to just below 1. This row reads t where the later rows
                // read tp.
                return 0 < q.N && q.N < 1 && q.t < 0.400001 && q.far(100) && q.L > 4.000000001 &&
                       q.nOut(0.270001, 0.7299990000000001);
            }},
    /* 3 */ {0.5000001, 1.3000001, [](const NoiseMeasures& q) {
                return q.nE == 1 && q.singles() && q.far(30) && q.nOut(0.3000001, 0.6999999);
            }},
    /* 4 */ {0.6000001, 1.300001, [](const NoiseMeasures& q) { return q.nE == 1 && q.tp < 0.40000001 && q.L > 1.25000001; }},
    /* 5 */ {0.7000001, 1.3000001, [](const NoiseMeasures& q) {
                // Carries rule 4 on from r of 0.6 to 0.7, at the price of a neighbour on e's
                // channel with a g value above 2.
                return q.nE == 1 && q.tp < 0.400001 && q.L > 1.25000001 && q.same(2.0000001);
            }},
    /* 6 */ {0.7000001, 1.1000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.tp < 0.4000001 && q.A > 1.7000001; }},
    /* 7 */ {0.3000001, 1.4000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.L > 1.25000001; }},
    /* 8 */ {0.3000001, 1.55000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.L > 2.5000001; }},
    /* 9 */ {0.25000001, 1.7000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.L > 1.25000001; }},
    /* 10 */ {0.25000001, 1.8000001, [](const NoiseMeasures& q) {
                 return q.nE == 1 && q.L > 3.500000001 && q.nOut(0.33000001, 0.66999999);
             }},
    /* 11 */ {0.15000001, 1.75000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.L > 1.25000001 && q.singles(); }},
    /* 12 */ {0.5000001, 0.9000001, [](const NoiseMeasures& q) { return q.far(20) && q.nE == 1 && q.L > 1.25000001; }},
    /* 13 */ {0.4000001, 1.35000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.L > 1.65000001; }},
    /* 14 */ {0.4000001, 1.4000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.singles() && q.A > 4.0000001; }},
    /* 15 */ {0.4000001, 1.6000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.singles() && q.A > 5.0000001; }},
    /* 16 */ {0.4000001, 1.1000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.singles() && q.A > 2.5000001; }},
    /* 17 */ {0.5000001, 1.3000001, [](const NoiseMeasures& q) { return q.nE > 1 && q.singles(); }},
    /* 18 */ {0.65000001, 1.5000001, [](const NoiseMeasures& q) {
                 // The cheap tests come first, so the neighbour events are read only for an event
                 // that can still pass.
                 if (!(q.far(30) && q.nE == 1))
                     return false;
                 // With nB equal to 2, index nB - 1 is the before event's last peak, the one
                 // nearest e, and it must be higher than e. The distance runs from that event's
                 // first peak across e to pA: with pA = 130, a first peak at 112, shBxs = 1 and I
                 // = 10 it is (130 - 111) / 10 = 1.9, which passes.
                 const bool side1 = q.nB == 2 && q.cB == q.cE && q.beforeEvent().getPeakHeight(q.nB - 1) > q.hE &&
                                    (q.pA - (q.beforeEvent().getPeakLocatn(0) - q.shBxs)) / q.I < 2.0000001;
                 // The mirror case: the after event's nearest peak is index 0, and the distance
                 // runs from pB to its last peak.
                 const bool side2 = q.nA == 2 && q.cA == q.cE && q.afterEvent().getPeakHeight(0) > q.hE &&
                                    ((q.afterEvent().getLastPeakLocatn() - q.shAxs) - q.pB) / q.I < 2.0000001;
                 return side1 || side2;
             }},
    /* 19 */ {0.75000001, kNone, [](const NoiseMeasures& q) {
                 // Since cB and cA differ, e matches exactly one of its neighbours. The row has no
                 // bound on o, yet it is not reached past 1.900001, because firstRule stops after
                 // two rows there.
                 return q.tp < 0.1000001 && q.cB != q.cA && (q.cE == q.cB || q.cE == q.cA);
             }},
    /* 20 */ {0.75000001, 1.35000001, [](const NoiseMeasures& q) {
                 // Equal u and v are turned away here, as the final compare would otherwise treat
                 // a tie as if the before side were the shorter.
                 if (!(q.tp < 0.2000001 && q.cB == q.cE && q.cA == q.cE && q.L > 1.0000001 && q.u != q.v &&
                       q.m < 0.4000001))
                     return false;
                 // Nearer to the shorter neighbour.
                 return q.u <= q.v ? q.xs - q.pB < q.pA - q.xs : q.pA - q.xs < q.xs - q.pB;
             }},
    /* 21 */ {0.75000001, 1.00000001, [](const NoiseMeasures& q) {
                 // Looks on e's own channel two scans outside each end of e for a value above
                 // zero; one side is enough.
                 const int s = q.e->getStartScan() - 2, t = q.e->getEndScan() + 2;
                 // The limit is tested before value() is called, so no scan beyond it is read. The
                 // compares are strict here and inclusive in rule 51: with e starting at 50 and S
                 // at 48, scan 48 is skipped here but read there.
                 return (s > q.S && q.value(q.cE, s) > 0) || (t < q.Send && q.value(q.cE, t) > 0);
             }},
    /* 22 */ {0.7000001, 1.35000001, [](const NoiseMeasures& q) {
                 // Works like sameAdj but tests aB and aA in place of gB and gA, and wants a
                 // single peak only in the neighbour that matches.
                 return q.tp < 0.3000001 && q.cB == q.cE && q.cA == q.cE &&
                        ((q.nB == 1 && q.aB > 2.5000001 && q.e->getStartScan() - q.beforeEvent().getEndScan() < 3) ||
                         (q.nA == 1 && q.aA > 2.5000001 && q.afterEvent().getStartScan() - q.e->getEndScan() < 3));
             }},
    /* 23 */ {0.4500001, 1.20000001, [](const NoiseMeasures& q) { return q.nE == 1 && q.L > 2.0000001; }},
    /* 24 */ {0.6500001, 1.50000001, [](const NoiseMeasures& q) {
                 // Unlike singles(), this asks for one peak only in the neighbour that shares e's
                 // channel; the other may have several.
                 return q.nE == 1 && q.L > 1.7500001 && q.tp < 0.350000001 && q.A > 4.0000001 &&
                        ((q.cB == q.cE && q.nB == 1) || (q.cA == q.cE && q.nA == 1));
             }},
    /* 25 */ {0.70000001, 1.40000001, [](const NoiseMeasures& q) {
                 if (!(q.nE == 1 && q.L > 1.3000001))
                     return false;
                 // The after side wins when both sides qualify.
                 double d = 10000.01;
                 // The start value lies far outside the accepted range, so the row fails when
                 // neither side qualifies. nB > 1 must be tested before the next line, which would
                 // otherwise form a negative peak index.
                 if (q.cB == q.cE && q.nB > 1 && q.gB > 2.000001)
                     d = (q.beforeEvent().getLastPeakLocatn() - q.beforeEvent().getPeakLocatn(q.nB - 2)) / q.I;
                 // An after side that qualifies replaces d even when the before side gave an
                 // accepted value: 0.6 from the before side followed by 1.2 from this one makes
                 // the row fail.
                 if (q.cA == q.cE && q.nA > 1 && q.gA > 2.000001)
                     d = (q.afterEvent().getPeakLocatn(1) - q.afterEvent().getPeakLocatn(0)) / q.I;
                 // Here d is the spacing, in units of I, of the two peaks nearest to e in the
                 // chosen neighbour. Peaks at 106 and 112 with I = 10 give 0.6, which is accepted.
                 return 0.40000001 < d && d < 0.80000001;
             }},
    /* 26 */ {0.70000001, 1.25000001, [](const NoiseMeasures& q) {
                 return q.tp < 0.25000001 && q.A > 4.0000001 && q.singles() && q.same(1.800000001);
             }},
    /* 27 */ {0.55000001, 1.50000001, [](const NoiseMeasures& q) {
                 // The same tests as rule 26 with higher limits on A and g, which buys a looser
                 // bound on o but a tighter one on r. An event with r = 0.5 and o = 1.4 can pass
                 // here and not there.
                 return q.tp < 0.25000001 && q.A > 5.0000001 && q.singles() && q.same(2.200000001);
             }},
    /* 28 */ {0.50000001, 1.15000001, [](const NoiseMeasures& q) { return q.L > 2.0000001 && q.far(30); }},
    /* 29 */ {0.80000001, 1.25000001, [](const NoiseMeasures& q) { return q.same(2.0000001); }},
    /* 30 */ {0.80000001, 1.35000001, [](const NoiseMeasures& q) {
                 // Different height thresholds on the two sides.
                 return q.L > 1.2000001 && ((q.cB == q.cE && q.gB > 1.7000001 && q.N > 0.709999999) ||
                                            (q.cA == q.cE && q.gA > 1.2000001 && q.N < 0.290000001));
             }},
    /* 31 */ {0.85000001, 1.40000001, [](const NoiseMeasures& q) {
                 return q.nOut(0.130000001, 0.869999999) && q.L > 1.10000001 && q.tp < 0.100000001;
             }},
    /* 32 */ {0.80000001, 1.37000001, [](const NoiseMeasures& q) {
                 return q.A > 3.50000001 && q.singles() && q.same(1.750000001);
             }},
    /* 33 */ {0.80000001, 0.98000001, [](const NoiseMeasures& q) { return q.same(1.850000001); }},
    /* 34 */ {0.75000001, 0.64000001, [](const NoiseMeasures& q) { return q.tp < 0.100000001 && q.A > 4.00000001; }},
    /* 35 */ {0.55000001, 1.38000001, [](const NoiseMeasures& q) {
                 // Besides the limit on L, e must end no later than the before event or start no
                 // earlier than the after event starts, so its scan range is not clear of the
                 // order the two names suggest.
                 return q.L > 2.000000001 &&
                        (q.e->getEndScan() <= q.beforeEvent().getEndScan() || q.e->getStartScan() >= q.afterEvent().getStartScan());
             }},
    /* 36 */ {0.90000001, 1.16000001, [](const NoiseMeasures& q) {
                 return q.L > 0.950000001 && q.far(30) && q.same(1.400000001);
             }},
    /* 37 */ {1.00000001, 0.77000001, [](const NoiseMeasures& q) { return q.far(100) && q.same(1.250000001); }},
    /* 38 */ {0.750000001, 1.25000001, [](const NoiseMeasures& q) { return q.far(100) && q.same(1.950000001); }},
    /* 39 */ {0.380000001, 1.63000001, [](const NoiseMeasures& q) {
                 return q.far(100) && q.nOut(0.300000001, 0.699999999) && q.same(3.00000001);
             }},
    /* 40 */ {0.650000001, 0.95000001, [](const NoiseMeasures& q) {
                 // Leaves before the overlaps are worked out, as they matter only for N outside
                 // this range.
                 if (!q.nOut(0.260000001, 0.739999999))
                     return false;
                 // Overlap of the before event's end with e's start, in units of I, after each
                 // position has its own correction taken off. An end at 110, a start at 104, shBx
                 // = 1, shEx = 2 and I = 10 give 0.7. With tp = 0.5 the limit is about 0.3, so
                 // that side passes if gB does.
                 const double overB =
                     (q.beforeEvent().getEndScan() - q.e->getStartScan() - q.shBx + q.shEx) / q.I;
                 // The same measure at the other end, with the signs of the corrections reversed
                 // because e's position now comes first in the subtraction.
                 const double overA = (q.e->getEndScan() - q.afterEvent().getStartScan() - q.shEx + q.shAx) / q.I;
                 return (q.gB > 2.00000001 && overB > 0.60000001 * q.tp) ||
                        (q.gA > 2.00000001 && overA > 0.60000001 * q.tp);
             }},
    /* 41 */ {0.470000001, 1.65000001, [](const NoiseMeasures& q) {
                 return q.nOut(0.300000001, 0.699999999) && q.same(2.7500000001);
             }},
    /* 42 */ {0.720000001, 1.28000001, [](const NoiseMeasures& q) { return q.A > 2.7500000001 && q.same(1.3000000001); }},
    /* 43 */ {0.900000001, 1.60000001, [](const NoiseMeasures& q) {
                 return q.A > 4.5000000001 && q.nOut(0.330000001, 0.6699999990000001) && q.singles() &&
                        q.same(1.6000000001);
             }},
    /* 44 */ {0.800000001, 0.90000001, [](const NoiseMeasures& q) {
                 return q.nOut(0.200000001, 0.799999999) && (q.cB == q.cE || q.cA == q.cE);
             }},
    /* 45 */ {0.750000001, 1.30000001, [](const NoiseMeasures& q) {
                 return q.nOut(0.2200000001, 0.7799999999) && q.same(2.0000000001);
             }},
    /* 46 */ {0.470000001, 1.550000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.A > 2.3000000001 && q.same(2.75000000001);
             }},
    /* 47 */ {1.000000001, 0.800000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.A > 1.8500000001 && q.same(1.27000000001);
             }},
    /* 48 */ {1.1000000001, 1.0700000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.A > 2.0000000001 && q.singles() && q.same(1.1000000001);
             }},
    /* 49 */ {0.28000000001, 1.7200000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.nOut(0.36000000001, 0.63999999999) && q.L > 2.3000000001;
             }},
    /* 50 */ {0.43000000001, 1.3200000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.nOut(0.425000000001, 0.574999999999) && q.L > 2.5000000001;
             }},
    /* 51 */ {0.82000000001, 0.9200000001, [](const NoiseMeasures& q) {
                 // Same probe as rule 21 with the limits themselves included, a wider r bound, a
                 // tighter o bound and a lower limit on L.
                 const int s = q.e->getStartScan() - 2, t = q.e->getEndScan() + 2;
                 return q.L > 1.0000000001 &&
                        ((s >= q.S && q.value(q.cE, s) > 0) || (t <= q.Send && q.value(q.cE, t) > 0));
             }},
    /* 52 */ {0.67000000001, 1.4500000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.A > 3.00000000001 && q.singles() && q.sameAdj(1.4000000001);
             }},
    /* 53 */ {0.45000000001, 1.7800000001, [](const NoiseMeasures& q) {
                 // The two neighbours are crossed on purpose of the test: the channel and g are
                 // checked on one side, the scan position on the other. A match before e counts
                 // only if the after event already starts ahead of e, and a match after e only if
                 // the before event ends beyond it.
                 return q.far(150) && q.nOut(0.100000001, 0.899999999) && q.L > 1.75000000001 &&
                        ((q.cB == q.cE && q.gB > 2.10000000001 && q.afterEvent().getStartScan() < q.e->getStartScan()) ||
                         (q.cA == q.cE && q.gA > 2.10000000001 && q.beforeEvent().getEndScan() > q.e->getEndScan()));
             }},
    /* 54 */ {1.15000000001, 0.7500000001, [](const NoiseMeasures& q) {
                 // Its r bound of 1.15000000001 is the highest finite one in the table, so this
                 // row sets the limit that anyRowReachable uses.
                 return q.far(150) && q.A > 1.40000000001 && q.sameAdj(1.2000000001);
             }},
    /* 55 */ {0.75000000001, 1.3000000001, [](const NoiseMeasures& q) { return q.A > 2.7000000001 && q.sameAdj(1.3000000001); }},
    /* 56 */ {0.30000000001, 1.75000000001, [](const NoiseMeasures& q) { return q.L > 4.0000000001 && q.same(4.0000000001); }},
    /* 57 */ {0.42000000001, 1.43000000001, [](const NoiseMeasures& q) { return q.L > 2.2000000001 && q.same(2.2000000001); }},
    /* 58 */ {0.82000000001, 1.28000000001, [](const NoiseMeasures& q) {
                 return q.L > 0.92000000001 && q.A > 1.50000001 && q.same(1.75000000001);
             }},
    /* 59 */ {0.88000000001, 1.33000000001, [](const NoiseMeasures& q) {
                 return q.L > 1.25000000001 &&
                        ((q.cB == q.cE && q.nB == 1 && q.aB > 3.00000001 &&
                          q.e->getStartScan() - q.beforeEvent().getEndScan() < 3) ||
                         (q.cA == q.cE && q.nA == 1 && q.aA > 3.00000001 &&
                          q.afterEvent().getStartScan() - q.e->getEndScan() < 3));
             }},
    /* 60 */ {0.72000000001, 1.36000000001, [](const NoiseMeasures& q) {
                 return q.nOut(0.4400000001, 0.5599999999) && q.L > 1.25000000001 && q.same(1.90000000001);
             }},
    /* 61 */ {0.62000000001, 1.64000000001, [](const NoiseMeasures& q) {
                 return q.nOut(0.3400000001, 0.6599999999) && q.far(150) && q.A > 2.0000000001 &&
                        q.same(2.20000000001);
             }},
    /* 62 */ {1.10000000001, 1.34000000001, [](const NoiseMeasures& q) {
                 // The matching side must also have the smaller of u and v by more than tp: u =
                 // 0.3, tp = 0.4 and v = 0.8 give 0.76 > 0.7, which passes for a match before e.
                 // Rule 73 has the same shape with a factor of practically 1.
                 return q.nOut(0.4300000001, 0.5699999999) && q.far(150) && q.A > 1.750000000001 && q.singles() &&
                        ((q.cB == q.cE && q.gB > 1.120000000001 && 0.9500000001 * q.v > q.u + q.tp) ||
                         (q.cA == q.cE && q.gA > 1.120000000001 && 0.9500000001 * q.u > q.v + q.tp));
             }},
    /* 63 */ {0.460000000001, 1.14000000001, [](const NoiseMeasures& q) { return q.far(80) && q.L > 1.650000000001; }},
    /* 64 */ {0.870000000001, 1.17000000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.L > 1.220000000001 && q.same(1.220000001);
             }},
    /* 65 */ {0.720000000001, 1.31000000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.A > 1.50000000001 && q.same(1.900000000001);
             }},
    /* 66 */ {0.950000000001, 1.00000000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.A > 2.50000000001 && q.same(1.600000000001);
             }},
    /* 67 */ {0.350000000001, 1.400000000001, [](const NoiseMeasures& q) { return q.L > 2.000000000001; }},
    /* 68 */ {0.670000000001, 1.100000000001, [](const NoiseMeasures& q) {
                 // Two windows that mirror each other about 0.5, since 1 - 0.66 = 0.34 and 1 -
                 // 0.85 = 0.15. Values near 0 or 1, such as 0.1 and 0.9, are outside both.
                 return q.far(50) && (q.nIn(0.6599999999999, 0.8499999999999) || q.nIn(0.1500000000001, 0.3400000000001)) &&
                        q.singles() && q.L > 1.42000000000001;
             }},
    /* 69 */ {0.720000000001, 0.900000000001, [](const NoiseMeasures& q) {
                 return q.far(50) && (q.nIn(0.6299999999999, 0.8499999999999) || q.nIn(0.1500000000001, 0.3700000000001)) &&
                        q.L > 1.15000000000001 && q.singles();
             }},
    /* 70 */ {1.070000000001, 1.220000000001, [](const NoiseMeasures& q) {
                 return q.far(80) && (q.nIn(0.6999999999999, 0.8499999999999) || q.nIn(0.1500000000001, 0.3000000000001)) &&
                        q.L > 0.92000000000001 && q.singles() && q.same(1.6000000000001);
             }},
    /* 71 */ {0.820000000001, 1.480000000001, [](const NoiseMeasures& q) {
                 // The order inside each side matters. N is tested first, so a search is made only
                 // for the side that can pass, and B2 or A2 runs before hB2 or hA2 is read,
                 // because that call is what fills in the height.
                 return q.far(150) && q.L > 1.0500000001 && q.nE >= 1 &&
                        ((q.N < 0.2200000001 && q.B2(1.50000000001, q.cB == q.cE) && q.hB2 / q.hE > 1.5000001) ||
                         (q.N > 0.7799999999 && q.A2(1.50000000001, q.cA == q.cE) && q.hA2 / q.hE > 1.5000001));
             }},
    /* 72 */ {0.600000000001, 1.620000000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.L > 1.0500000001 && q.nOut(0.32000000001, 0.6799999999899999) &&
                        q.A > 2.20000000001 && q.same(2.0000000001);
             }},
    /* 73 */ {0.8700000000001, 1.390000000001, [](const NoiseMeasures& q) {
                 return q.far(150) && q.L > 1.3200000001 && q.A > 1.95000000001 && q.singles() &&
                        ((q.cB == q.cE && q.gB > 1.45000000001 && 1.00000000001 * q.v > q.u + q.tp) ||
                         (q.cA == q.cE && q.gA > 1.45000000001 && 1.00000000001 * q.u > q.v + q.tp));
             }},
    /* 74 */ {0.8500000000001, 1.200000000001, [](const NoiseMeasures& q) { return q.far(150) && q.same(1.55000000001); }},
    /* 75 */ {0.9200000000001, 1.100000000001, [](const NoiseMeasures& q) { return q.far(150) && q.same(1.45000000001); }},
    /* 76 */ {1.000000001, 1.000000000001, [](const NoiseMeasures& q) {
                 // The tests for xtB and xtA above zero protect the divisions that follow. With
                 // xtE = 0.9, gB = 2 and xtB = 0.4 the quotient is 4.5, above the limit of 4. No
                 // channel match is asked for here.
                 return q.far(50) && 0 <= q.N && q.N <= 1 &&
                        ((q.N < 0.2500001 && q.xtB > 0 && q.gB > 1.000000001 && q.xtE * q.gB / q.xtB > 4.000000001) ||
                         (q.N > 0.7499998999999999 && q.xtA > 0 && q.gA > 1.000000001 &&
                          q.xtE * q.gA / q.xtA > 4.000000001));
             }},
    /* 77 */ {0.700000001, 1.000000000001, [](const NoiseMeasures& q) {
                 return q.far(50) && 0 <= q.N && q.N <= 1 &&
                        ((q.N < 0.2200001 && q.xtB > 0 && q.gB > 1.500000001 && q.xtE * q.gB / q.xtB > 3.000000001) ||
                         (q.N > 0.7799999 && q.xtA > 0 && q.gA > 1.500000001 && q.xtE * q.gA / q.xtA > 3.000000001));
             }},
    /* 78 */ {0.850000001, 1.050000000001, [](const NoiseMeasures& q) {
                 // The quotient needs to exceed only 2 here, against 3 in rule 77 and 4 in rule
                 // 76, but N must be much nearer an end and tp must stay below 0.8 of u or v.
                 return q.far(50) && 0 <= q.N && q.N <= 1 &&
                        ((q.N < 0.1000001 && q.xtB > 0 && 0.800000001 * q.u > q.tp && q.gB > 1.150000001 &&
                          q.xtE * q.gB / q.xtB > 2.000000001) ||
                         (q.N > 0.8999999 && q.xtA > 0 && 0.800000001 * q.v > q.tp && q.gA > 1.150000001 &&
                          q.xtE * q.gA / q.xtA > 2.000000001));
             }},
    /* 79 */ {0.300000001, 1.900001, [](const NoiseMeasures& q) { return q.far(30) && q.same(3.00000001); }},
    /* 80 */ {0.850000001, 1.380000001, [](const NoiseMeasures& q) {
                 return q.far(50) && q.tp < 0.20000001 &&
                        ((q.cB == q.cE && q.gB > 1.500000001 && 0.30000001 * q.u > q.tp && q.nB == 1) ||
                         (q.cA == q.cE && q.gA > 1.500000001 && 0.30000001 * q.v > q.tp && q.nA == 1));
             }},
    /* 81 */ {0.750000001, 1.450000001, [](const NoiseMeasures& q) {
                 // The two questions put to the event come last, so they are asked only when the
                 // plain compares have passed. They dereference well.
                 return q.far(100) && q.L > 1.300000001 && q.e->isSummitCoveredByOtherChnl(*q.well) &&
                        q.e->hasOtherChnlPeakAtSummit(*q.well);
             }},
    /* 82 */ {0.600000001, 1.150000001, [](const NoiseMeasures& q) {
                 return q.far(100) && q.L > 1.400000001 && 0 < q.N && q.N < 1 && q.tp < 0.4500001 &&
                        1.200001 * q.u > q.tp && 1.200001 * q.v > q.tp && q.nOut(0.250001, 0.7499990000000001);
             }},
    /* 83 */ {0.630000001, 1.530000001, [](const NoiseMeasures& q) {
                 return q.far(100) && q.L > 1.1500000001 && q.tp < 0.2800001 && 0.6000001 * q.m > q.tp && 0 < q.N &&
                        q.N < 1 && q.cB == q.cE && q.cA == q.cE &&
                        ((q.N > 0.5949999 && q.gA > 1.6500000001) || (q.N < 0.4050001 && q.gB > 1.6500000001));
             }},
    /* 84 */ {0.800000001, 1.080000001, [](const NoiseMeasures& q) {
                 return q.far(100) && q.L > 1.1800000001 && q.tp < 0.3500001 && 0.5700001 * q.m > q.tp && 0 < q.N &&
                        q.N < 1 && q.nOut(0.180001, 0.819999);
             }},
    /* 85 */ {0.600000001, 0.850000001, [](const NoiseMeasures& q) {
                 return q.far(100) && q.L > 1.500000001 && q.tp < 0.4500001 && 0.7000001 * q.m > q.tp;
             }},
    /* 86 */ {0.750000001, 1.150000001, [](const NoiseMeasures& q) {
                 return q.far(100) && q.L > 1.4500000001 && q.tp < 0.3300001 && 0.6200001 * q.m > q.tp && 0 < q.N &&
                        q.N < 1 && q.nOut(0.300001, 0.699999);
             }},
    /* 87 */ {0.950000001, 1.030000001, [](const NoiseMeasures& q) {
                 return q.far(100) && q.L > 0.900000001 && q.tp < 0.3000001 && 0.65000001 * q.m > q.tp &&
                        q.same(1.400000001);
             }},
    /* 88 */ {0.360000001, 0.70000001, [](const NoiseMeasures& q) { return q.nOut(0.200001, 0.799999); }},
    /* 89 */ {kNone, 1.3000001, [](const NoiseMeasures& q) {
                 // With no bound on r, this row and rule 90 are the only ones left for a high r,
                 // and anyRowReachable relies on the tp limit here. The factor 1.00001 lets a
                 // second neighbour exactly as high as e pass.
                 return q.tp < 0.5000001 &&
                        ((q.N < 0.270001 && q.B2(0.600001, q.cB == q.cE) && 1.00001 * q.hB2 > q.hE) ||
                         (q.N > 0.7299990000000001 && q.A2(0.600001, q.cA == q.cE) && 1.00001 * q.hA2 > q.hE));
             }},
    /* 90 */ {kNone, 1.1000001, [](const NoiseMeasures& q) {
                 // A slightly lower second neighbour is accepted here: against hE = 10, a height
                 // of 9.1 gives about 10.01 and passes, while 9.0 gives about 9.9 and fails. Its
                 // tp limit is under that of rule 89, so the shortcut in anyRowReachable covers it
                 // too.
                 return q.tp < 0.4000001 && q.L > 0.90001 && q.far(30) &&
                        ((q.N < 0.370001 && q.B2(0.700001, q.cB == q.cE) && 1.10001 * q.hB2 > q.hE) ||
                         (q.N > 0.629999 && q.A2(0.700001, q.cA == q.cE) && 1.10001 * q.hA2 > q.hE));
             }},
    /* 91 */ {0.750001, 1.1300001, [](const NoiseMeasures& q) {
                 // N selects the side whose g value counts, and each window is open at both ends:
                 // N = 0.2 looks at gB, N = 0.8 at gA, and N = 0.1 or 0.5 fails whatever the g
                 // values are.
                 return q.far(50) && ((0.1500001 < q.N && q.N < 0.3500001 && q.gB > 1.300001) ||
                                      (0.6499999000000001 < q.N && q.N < 0.8499999 && q.gA > 1.300001));
             }},
    /* 92 */ {0.500001, 1.0500001, [](const NoiseMeasures& q) { return q.far(50) && q.L > 1.400001; }},
    /* 93 */ {0.500001, 1.1300001, [](const NoiseMeasures& q) { return q.far(50) && q.L > 1.600001 && q.Q < 0.250001; }},
    /* 94 */ {0.800001, 1.0500001, [](const NoiseMeasures& q) {
                 return q.tp < 0.500001 && q.far(50) && q.L > 1.170001 && q.Q < 0.500001;
             }},
    /* 95 */ {0.720001, 1.2300001, [](const NoiseMeasures& q) {
                 return 1.00001 * q.m > q.tp && q.nz > 0.250001 && q.far(50) && q.L > 1.250001 && q.Q < 0.8200001;
             }},
    /* 96 */ {0.580001, 1.100001, [](const NoiseMeasures& q) {
                 return q.far(50) && ((q.N < 0.100001 && q.gB > 1.700001) || (q.N > 0.899999 && q.gA > 1.700001));
             }},
    /* 97 */ {0.600001, 1.4200001, [](const NoiseMeasures& q) {
                 return q.far(50) && q.nOut(0.180001, 0.819999) && q.L > 1.600001 && q.nz > 0.200001 &&
                        ((q.gB > 2.000001 && q.cB == q.cE) || (q.gA > 2.000001 && q.cA == q.cE));
             }},
    /* 98 */ {0.700001, 1.1000001, [](const NoiseMeasures& q) {
                 return q.far(50) && q.L > 1.250001 && q.nz > 0.2300001 &&
                        ((q.N < 0.310001 && q.qB < 0.7000001) || (q.N > 0.689999 && q.qA < 0.7000001));
             }},
    /* 99 */ {0.7200001, 1.21000001, [](const NoiseMeasures& q) {
                 return q.nz > 0.2000001 && q.far(50) &&
                        ((q.N < 0.100001 && q.gB > 1.400001) || (q.N > 0.899999 && q.gA > 1.400001));
             }},
    /* 100 */ {0.7200001, 1.11000001, [](const NoiseMeasures& q) { return q.nz > 0.2000001 && q.L > 1.320001 && q.far(50); }},
    /* 101 */ {0.8300001, 0.93000001, [](const NoiseMeasures& q) {
                  return q.nz > 0.1800001 && q.far(50) &&
                         ((q.N < 0.3400001 && q.gB > 1.250001) || (q.N > 0.6599999 && q.gA > 1.250001));
              }},
    /* 102 */ {0.9000001, 1.10000001, [](const NoiseMeasures& q) {
                  // Here the second neighbour's own channel must be e's.
                  return q.far(50) &&
                         ((q.N < 0.2500001 && q.gB > 1.500001 && q.B2Of(0.750001, q.cE) &&
                           1.000001 * q.hB2 > q.hE) ||
                          (q.N > 0.7499998999999999 && q.gA > 1.500001 && q.A2Of(0.750001, q.cE) &&
                           1.000001 * q.hA2 > q.hE));
              }},
    /* 103 */ {0.05000001, 1.50000001, [](const NoiseMeasures& q) {
                  // Takes about the same small r as rule 1, but with any channels and no test of
                  // h, in exchange for a bound on o and the limits on L and N.
                  return q.L > 1.000001 && q.nOut(0.3000001, 0.6999999) && q.far(50);
              }},
};

// A row's position gives the number firstRule returns, so adding or moving one renumbers those
// after it. A change in the count also calls for a look at kRows, at the two rows firstRule tries
// for a large o, and at anyRowReachable if the row has no bound on r.
static_assert(std::size(kNoiseRules) == 103);

/// Whether any row can hold for an event of relative height r and relative length tp, known before
/// its neighbours are searched for: every row bounds r but 89 and 90, which need tp below 0.5000001.
inline bool anyRowReachable(double r, double tp)
{
    // Taken from the table once, on the first call, so a changed r bound is picked up without
    // editing this function.
    static const double highestBound = [] {
        double m = 0;
        // Rows without an r bound are left out, as their infinity would become the maximum and
        // make the test pass for every finite r.
        for (const NoiseRule& rule : kNoiseRules)
            if (rule.rBelow != kNone)
                m = std::max(m, rule.rBelow);
        return m;
    }();
    // For r = 1.2 and tp = 0.6 nothing can hold; with tp = 0.45 rule 89 still might. A further row
    // with no bound on r would need its own limit added here, or events it accepts would be turned
    // away early.
    return r < highestBound || tp < 0.5000001;
}

/// The rows' two bounds side by side, two rows a register, padded to an even count with a row no
/// event passes.
struct NoiseRowBounds {
    // Has to be a multiple of 8 as well as at least the number of rules, because firstRule asks
    // for whole groups of eight: the last group covers indices 96 to 103. A 105th rule would need
    // 112.
    static constexpr int kRows = 104;
    // The aligned loads in rowsInBounds8 require 16-byte addresses. Two doubles fill 16 bytes, so
    // each even index is aligned.
    alignas(16) double rBelow[kRows];
    alignas(16) double oBelow[kRows];
};

inline const NoiseRowBounds& noiseRowBounds()
{
    static const NoiseRowBounds bounds = [] {
        NoiseRowBounds b{};
        for (int i = 0; i < NoiseRowBounds::kRows; ++i) {
            // Past the end of the table the bounds become minus infinity. No value is less than
            // that, so the padding never sets a bit and kNoiseRules is never indexed beyond its
            // last row.
            const bool row = i < static_cast<int>(std::size(kNoiseRules));
            b.rBelow[i] = row ? kNoiseRules[i].rBelow : -kNone;
            b.oBelow[i] = row ? kNoiseRules[i].oBelow : -kNone;
        }
        return b;
    }();
    return bounds;
}

/// Bit j set when q passes the bounds of row first + j, for j below 8 (r < rBelow, o < oBelow; a NaN
/// passes none). Whether an event passes a bound is data, not a pattern: asked row by row, the
/// branches mispredict, so eight rows are asked at once without a branch.
inline unsigned rowsInBounds8(const NoiseMeasures& q, int first)
{
    // first must be even for the aligned loads, and first + 7 must stay below kRows; firstRule
    // meets both by stepping in eights from 0.
    const NoiseRowBounds& b = noiseRowBounds();
    unsigned bits = 0;
#if defined(__SSE2__)
    const __m128d r = _mm_set1_pd(q.r), o = _mm_set1_pd(q.o);
    for (int j = 0; j < 8; j += 2) {
        // Each compare yields all ones or all zeros per lane, and the AND keeps a lane only when
        // both bounds are passed.
        const __m128d in = _mm_and_pd(_mm_cmplt_pd(r, _mm_load_pd(b.rBelow + first + j)),
                                      _mm_cmplt_pd(o, _mm_load_pd(b.oBelow + first + j)));
        // The mask has one bit per lane, so shifting by j puts the pair in place: for first = 8
        // and j = 2, indices 10 and 11 land in bits 2 and 3.
        bits |= static_cast<unsigned>(_mm_movemask_pd(in)) << j;
    }
#else
    for (int j = 0; j < 8; ++j)
        bits |= static_cast<unsigned>(q.r < b.rBelow[first + j] && q.o < b.oBelow[first + j]) << j;
#endif
#ifndef NDEBUG
    // In debug builds each bit is checked against the table itself, which would show bounds that
    // no longer match their rows or a padding row that lets an event through.
    for (int j = 0; j < 8; ++j) {
        const int i = first + j;
        const bool in = i < static_cast<int>(std::size(kNoiseRules)) && q.r < kNoiseRules[i].rBelow &&
                        q.o < kNoiseRules[i].oBelow;
        if (in != (((bits >> j) & 1U) != 0)) {
            std::fprintf(stderr, "noise row %d: its bounds' bit differs from the row's compares\n", i + 1);
            std::abort();
        }
    }
#endif
    return bits;
}

/// The number (1-based) of the first rule that holds, 0 when none does. Past 1.9 intervals only
/// rules 1 and 2 are tried. The rows whose bounds the event passes are tried in their order, as
/// the table reads.
inline int firstRule(const NoiseMeasures& q)
{
    // Most events lie that far from their neighbours: two rows are not worth a mask.
    if (q.o > 1.900001) {
        // This is more than a shortcut: rule 19 has no bound on o and could otherwise hold here.
        // Apart from it, the rows after the second have o bounds no higher than 1.900001, so they
        // would fail anyway.
        for (int i = 0; i < 2; ++i) {
            const NoiseRule& rule = kNoiseRules[i];
            if (q.r < rule.rBelow && q.o < rule.oBelow && rule.holds(q))
                return i + 1;
        }
        return 0;
    }
    // Groups are masked one at a time, so an early hit saves the rest. Clearing the lowest set bit
    // keeps the table order: with first = 16 and a mask of binary 10100, rule 19 is tried, then
    // rule 21.
    for (int first = 0; first < NoiseRowBounds::kRows; first += 8)
        for (unsigned m = rowsInBounds8(q, first); m != 0; m &= m - 1) {
            const int i = first + __builtin_ctz(m);
            // The bounds are already known to pass from the mask, so only the further conditions
            // are left to test.
            if (kNoiseRules[i].holds(q))
                return i + 1;
        }
    return 0;
}

/// The noise-peak decision of well's event e into the caller's measures, whose neighbour events keep
/// their sample storage from call to call. A walk that gave e last (or null) may answer the search
/// for the neighbour after it.
bool isNoisePeak(const ZQCapSequen& well, const ZQBandEvent& e, NoiseMeasures& q,
                 callplug::ForwardWalk* walk = nullptr);

} // namespace callplug::noise
