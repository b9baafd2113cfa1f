// MultipletRules.cpp -- whether a small single-peak event squeezed between two same-channel bands is an
// extra member of a multiplet: an ordered rule table; the first rule that holds answers true.
#include <callplug/adapter/ZQCapSequen.h>

#include "EventPosition.h"
#include "MultipletRules.h"

#include <algorithm>

namespace callplug {

bool ZQCapSequen::eventIsExtraMultiplet(const ZQBandEvent& e) const
{
    if (e.getNumPeaks() > 1)
        return false;
    multiplet::MultipletMeasures q;
    q.e = &e;
    const double h = 0.500001 * refHeight;
    const int b = e.getFirstPeakLocatn() - 1, a = e.getLastPeakLocatn() + 1;
    const int posB[4] = {b, b, b, b}, posA[4] = {a, a, a, a};
    if (!findNextHighEvent(posB, q.prev, h, -1) || q.prev.getChnlID() != e.getChnlID())
        return false;
    if (!findNextHighEvent(posA, q.next, h, 1) || q.next.getChnlID() != e.getChnlID())
        return false;

    return multiplet::isExtraBetween(*this, e, q);
}

bool multiplet::isExtraBetween(const ZQCapSequen& well, const ZQBandEvent& e, MultipletMeasures& q)
{
    q.e = &e;
    // Both neighbours share e's channel, so no mobility shift applies.
    q.H = well.getRefHeight();
    q.E = e.getMaxHeight();
    q.nP = q.prev.getNumPeaks();
    q.nN = q.next.getNumPeaks();
    const double pP = positionBefore(q.prev), pN = positionAfter(q.next);
    q.x = e.getFirstPeakLocatn();
    q.I = well.model().calculateInterval(q.x);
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
    const int S = well.getSignalStartPnt();
    q.far300 = S + 300 * well.getSampleRate() < q.x;
    q.far100 = S + 100 * q.I < q.x;
    q.far150 = S + 150 * q.I < q.x;
    return firstRule(q) > 0;
}

} // namespace callplug
