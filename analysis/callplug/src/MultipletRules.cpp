// MultipletRules.cpp -- whether a small single-peak event squeezed between two same-channel bands is an
// extra member of a multiplet: an ordered rule table; the first rule that holds answers true.
#include <callplug/ZQCapSequen.h>

#include "EventPosition.h"

#include <algorithm>

namespace callplug {

namespace {

/// The measures of the event e between its same-channel neighbours prev and next.
struct MultipletMeasures {
    const ZQBandEvent* e;
    ZQBandEvent prev, next;
    double H = 0, E = 0;
    int nP = 0, nN = 0, gP = 0, gN = 0;
    double x = 0, I = 0, o = 0, t = 0, u = 0, v = 0, C = 0, L = 0, N = 0, A = 0;
    bool far300 = false, far100 = false, far150 = false;

    bool singles() const { return nP == 1 && nN == 1; }
};

struct MultipletRule {
    double oBelow;
    bool (*holds)(const MultipletMeasures&);
};

const MultipletRule kMultipletRules[] = {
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
         return q.singles() && (q.N < 0.320000001 || q.N > 0.6799999990000001) &&
                (q.e->getEndScan() - q.prev.getStartScan() <= q.next.getLength() ||
                 q.next.getEndScan() - q.e->getStartScan() <= q.prev.getLength());
     }},
    /* 7 */ {1.37000001, [](const MultipletMeasures& q) { return q.singles() && q.A > 1.8500000001; }},
    /* 8 */
    {1.41000001,
     [](const MultipletMeasures& q) {
         return q.singles() && (0.6500000001 * q.u > q.v + q.t || 0.6500000001 * q.v > q.u + q.t);
     }},
    /* 9 */
    {1.36000001,
     [](const MultipletMeasures& q) {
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

static_assert(std::size(kMultipletRules) == 25);

} // namespace

bool ZQCapSequen::eventIsExtraMultiplet(const ZQBandEvent& e) const
{
    if (e.getNumPeaks() > 1)
        return false;
    MultipletMeasures q;
    q.e = &e;
    const double h = 0.500001 * refHeight;
    const int b = e.getFirstPeakLocatn() - 1, a = e.getLastPeakLocatn() + 1;
    const int posB[4] = {b, b, b, b}, posA[4] = {a, a, a, a};
    if (!findNextHighEvent(posB, q.prev, h, -1) || q.prev.getChnlID() != e.getChnlID())
        return false;
    if (!findNextHighEvent(posA, q.next, h, 1) || q.next.getChnlID() != e.getChnlID())
        return false;

    // Both neighbours share e's channel, so no mobility shift applies.
    q.H = refHeight;
    q.E = e.getMaxHeight();
    q.nP = q.prev.getNumPeaks();
    q.nN = q.next.getNumPeaks();
    const double pP = positionBefore(q.prev), pN = positionAfter(q.next);
    q.x = e.getFirstPeakLocatn();
    q.I = model().calculateInterval(q.x);
    q.o = (pN - pP) / q.I;
    q.t = e.getLength() / q.I;
    q.u = q.prev.getLength() / q.I;
    q.v = q.next.getLength() / q.I;
    q.C = std::min(q.u, q.v);
    q.L = std::min(q.prev.getPeakHeight(q.nP - 1), q.next.getPeakHeight(0)) / q.E;
    q.N = (q.x - pP) / (pN - pP);
    q.A = std::min(q.prev.getArea(), q.next.getArea()) / e.getArea();
    q.gP = e.getStartScan() - q.prev.getEndScan();
    q.gN = q.next.getStartScan() - e.getEndScan();
    q.far300 = m_signalStartPnt + 300 * m_sampleRate < q.x;
    q.far100 = m_signalStartPnt + 100 * q.I < q.x;
    q.far150 = m_signalStartPnt + 150 * q.I < q.x;

    for (const MultipletRule& rule : kMultipletRules)
        if (q.o < rule.oBelow && rule.holds(q))
            return true;
    return false;
}

} // namespace callplug
