// MultipletRules.h -- the measures and the ordered rule table of the extra-multiplet decision, apart
// so that each row can be checked alone.
#pragma once

#include <callplug/adapter/ZQBandEvent.h>
#include <callplug/adapter/ZQCapSequen.h>

namespace callplug::multiplet {

/// The measures of the event e between its same-channel neighbours prev and next.
struct MultipletMeasures {
    // Borrowed and without a default, so it must be set before firstRule runs, since rule 6
    // dereferences it. isExtraBetween sets it again from its own argument.
    const ZQBandEvent* e;
    // Held by value and filled by the caller; isExtraBetween derives nearly every other measure
    // from them.
    ZQBandEvent prev, next;
    double H = 0, E = 0;
    // gP and gN subtract the earlier event's end scan from the later one's start scan: an end at
    // 100 and a start at 102 give 2.
    int nP = 0, nN = 0, gP = 0, gN = 0;
    // Lengths and distances are divided by I, the interval at e's peak x. With neighbour positions
    // 1000 and 1015, x = 1006 and I = 12, o is 1.25 and N is 0.4. L and A take the weaker
    // neighbour relative to e, so L above 1 means both facing peaks are higher than e.
    double x = 0, I = 0, o = 0, t = 0, u = 0, v = 0, C = 0, L = 0, N = 0, A = 0;
    bool far300 = false, far100 = false, far150 = false;

    bool singles() const { return nP == 1 && nN == 1; }
};

struct MultipletRule {
    // Exclusive upper limit on q.o, tested before holds is called.
    double oBelow;
    // A plain function pointer, so a row's lambda cannot capture anything and must read all it
    // needs from q.
    bool (*holds)(const MultipletMeasures&);
};

// Order decides only which number firstRule reports; isExtraBetween asks just whether some row
// holds.
inline const MultipletRule kMultipletRules[] = {
    /* 1 */ {1.3000001,
             [](const MultipletMeasures& q) {
                 return q.L > 0.90000001 && q.t < 0.10000001 && q.t / q.C < 0.20000001;
             }},
    /* 2 */
    {1.45000001,
     [](const MultipletMeasures& q) {
         return q.L > 1.15000001 && q.t < 0.15000001 && (q.N < 0.350000001 || q.N > 0.649999999) &&
                q.t / q.C < 0.25000001;
     }},
    /* 3 */
    {1.1500001,
     [](const MultipletMeasures& q) {
         return q.L > 0.85000001 && q.t < 0.25000001 && q.t / q.C < 0.55000001;
     }},
    /* 4 */
    {1.1800001, [](const MultipletMeasures& q) { return q.L > 0.95000001 && q.t < 0.45000001 && q.far300; }},
    /* 5 */ {1.1200001, [](const MultipletMeasures& q) { return q.L > 0.80000001 && q.far300; }},
    /* 6 */
    {1.30000001,
     [](const MultipletMeasures& q) {
         // One neighbour must be at least as long as e and the other neighbour taken together:
         // prev starting at 100 and e ending at 112 need a next of length 12 or more.
         return q.singles() && (q.N < 0.320000001 || q.N > 0.6799999990000001) &&
                (q.e->getEndScan() - q.prev.getStartScan() <= q.next.getLength() ||
                 q.next.getEndScan() - q.e->getStartScan() <= q.prev.getLength());
     }},
    /* 7 */ {1.37000001, [](const MultipletMeasures& q) { return q.singles() && q.A > 1.8500000001; }},
    /* 8 */
    {1.41000001,
     [](const MultipletMeasures& q) {
         // One neighbour dwarfs the rest: u = 1.0, v = 0.4, t = 0.2 passes because 0.65 exceeds
         // 0.6.
         return q.singles() && (0.6500000001 * q.u > q.v + q.t || 0.6500000001 * q.v > q.u + q.t);
     }},
    /* 9 */
    {1.36000001,
     [](const MultipletMeasures& q) {
         // Looser on width than rule 8 but stricter on spacing: u = 1.0, v = 0.5, t = 0.2 passes
         // here (0.77 over 0.7) and fails there.
         return q.singles() && (0.7700000001 * q.u > q.v + q.t || 0.7700000001 * q.v > q.u + q.t);
     }},
    /* 10 */ {1.3500001, [](const MultipletMeasures& q) { return q.t < 0.31000001 && q.far100; }},
    /* 11 */
    {1.3200001,
     [](const MultipletMeasures& q) {
         return q.singles() && q.far100 &&
                ((q.gP == 2 && q.gN > 0.5000001 * q.I) || (q.gN == 2 && q.gP > 0.5000001 * q.I));
     }},
    /* 12 */
    {1.5100001,
     [](const MultipletMeasures& q) {
         return q.singles() && q.t < 0.1200001 && q.A > 4.500000001 && q.L > 1.10000001;
     }},
    /* 13 */
    {1.250000001,
     [](const MultipletMeasures& q) {
         return q.singles() && q.far150 && q.L > 0.6000000001 &&
                (1.0000001 * q.u > q.t || 1.0000001 * q.v > q.t);
     }},
    /* 14 */
    {1.350000001,
     [](const MultipletMeasures& q) {
         return q.singles() && q.far150 && q.gP == 2 && 1.10000001 * q.v > q.u + q.t;
     }},
    /* 15 */ {1.400000001, [](const MultipletMeasures& q) { return q.singles() && q.gP == 2 && q.gN == 2; }},
    /* 16 */
    {1.380000001,
     [](const MultipletMeasures& q) {
         return q.singles() && 0.720000001 * q.C > q.t && (q.gP == 2 || q.gN == 2);
     }},
    /* 17 */
    {1.310000001, [](const MultipletMeasures& q) { return q.singles() && q.far150 && q.L > 0.92000000001; }},
    /* 18 */
    {1.430000001,
     [](const MultipletMeasures& q) {
         return q.singles() && q.far150 && 0.1700000001 * q.C > q.t && q.L > 0.93000000001;
     }},
    /* 19 */
    {1.380000001,
     [](const MultipletMeasures& q) {
         // The one row that reads H: with H = 1000, an E of 700 passes and 800 does not.
         return q.singles() && q.far150 && 0.4500000001 * q.C > q.t && q.t < 0.1800000001 &&
                q.L > 0.95000000001 && 0.7700000001 * q.H > q.E;
     }},
    /* 20 */
    {1.390000001,
     [](const MultipletMeasures& q) {
         return q.singles() && q.far150 && 0.1500000001 * q.C > q.t && q.t < 0.1000000001;
     }},
    /* 21 */
    {1.270000001, [](const MultipletMeasures& q) { return q.singles() && q.far150 && q.L > 0.62000001; }},
    /* 22 */
    {1.430000001,
     [](const MultipletMeasures& q) {
         return q.singles() && q.far150 && 0.380000001 * q.C > q.t &&
                (q.N < 0.35000000001 || q.N > 0.64999999999) && q.L > 0.90000001;
     }},
    /* 23 */
    {1.290000001, [](const MultipletMeasures& q) { return q.singles() && q.far150 && q.L > 0.64000001; }},
    /* 24 */
    {1.440000001,
     [](const MultipletMeasures& q) {
         return q.L > 0.87000001 && q.far150 && 0.1000001 * q.C > q.t && q.t < 0.120000000001;
     }},
    /* 25 */
    {1.350000001,
     [](const MultipletMeasures& q) { return q.L > 1.05000001 && q.far150 && 1.1000001 * q.C > q.t; }},
};

// Ties the table to the literal 25 in firstRule; adding or removing a row means changing both.
static_assert(std::size(kMultipletRules) == 25);

/// The number (1-based) of the first rule that holds, 0 when none does.
inline int firstRule(const MultipletMeasures& q)
{
    // At o = 1.42 only rows 2, 12, 18, 22 and 24 are still tried, and from 1.5100001 up none can
    // hold.
    for (int i = 0; i < 25; ++i)
        if (q.o < kMultipletRules[i].oBelow && kMultipletRules[i].holds(q))
            return i + 1;
    return 0;
}

/// The extra-multiplet decision of well's single-peak event e once q.prev and q.next hold its nearest
/// high neighbours before and after, both of e's channel.
bool isExtraBetween(const ZQCapSequen& well, const ZQBandEvent& e, MultipletMeasures& q);

} // namespace callplug::multiplet
