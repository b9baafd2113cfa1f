// NoisePeakRules.cpp -- whether a band event is a noise peak: an ordered table of rules over measures of
// the event and its nearest high neighbours; the first rule that holds answers true.
#include <callplug/adapter/ZQCapSequen.h>

#include "EventPosition.h"
#include "ForwardWalk.h"
#include "NoisePeakRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace callplug {

namespace {

#ifndef NDEBUG
// Debug builds always search the second neighbours and check that no row read what a release
// build skips.
constexpr bool kCheckSkippedSearches = true;
#else
constexpr bool kCheckSkippedSearches = false;
#endif

// Debug builds also search for both second neighbours up front and check that the rows answer the
// same.
int firstRuleWithBothSeconds(const noise::NoiseMeasures& q)
{
    noise::NoiseMeasures full = q;
    if (full.b2Pending)
        full.findSecond(-1);
    if (full.a2Pending)
        full.findSecond(1);
    return noise::firstRule(full);
}

} // namespace

void noise::NoiseMeasures::findSecond(int dir) const
{
    // The nearest high event beyond the neighbour on that side.
    ZQBandEvent second;
    if (dir < 0) {
        b2Pending = false;
        const int b2 = beforeEvent().getFirstPeakLocatn() - 1;
        const int posB2[4] = {b2, b2, b2, b2};
        if ((this->b2 = well->findNextHighEvent(posB2, second, h, -1))) {
            b2Chnl = second.getChnlID();
            b2Peak = second.getLastPeakLocatn();
            hB2 = second.getPeakHeight(second.getNumPeaks() - 1);
        }
    } else {
        a2Pending = false;
        const int a2 = afterEvent().getFirstPeakLocatn() + 1;
        const int posA2[4] = {a2, a2, a2, a2};
        if ((this->a2 = well->findNextHighEvent(posA2, second, h, 1))) {
            a2Chnl = second.getChnlID();
            a2Peak = second.getFirstPeakLocatn();
            hA2 = second.getPeakHeight(0);
        }
    }
}

bool ZQCapSequen::eventIsNoisePeak(const ZQBandEvent& e) const
{
    noise::NoiseMeasures q;
    return noise::isNoisePeak(*this, e, q);
}

bool noise::isNoisePeak(const ZQCapSequen& well, const ZQBandEvent& e, NoiseMeasures& q, ForwardWalk* walk)
{
    const double refHeight = well.getRefHeight();
    q.well = &well;
    q.e = &e;
    q.S = well.getSignalStartPnt();
    q.Send = well.getSignalEndPnt();
    q.hE = e.getMaxHeight();
    q.r = q.hE / refHeight;
    q.h = std::min(0.500001 * refHeight, 1.1000001 * q.hE);
    const ZQMobilShift& mm = well.model();
    q.x = e.getFirstPeakLocatn();
    q.I = mm.calculateInterval(q.x);
    q.t = e.getLength() / q.I;
    q.tp = e.getLength() < 3 ? 0.0 : q.t;
    // A high, long event passes no row whatever its neighbours are, so they are not searched for
    // (debug builds search anyway and check that no row holds).
    const bool reachable = noise::anyRowReachable(q.r, q.tp);
    if (!reachable && !kCheckSkippedSearches)
        return false;
    q.searched = reachable;
    const int b = e.getFirstPeakLocatn() - 1, a = e.getLastPeakLocatn() + 1;
    const int posB[4] = {b, b, b, b}, posA[4] = {a, a, a, a};
    // The walk's events usually tell both neighbours without a search.
    const ZQBandEvent* before = nullptr;
    if (walk != nullptr && walk->highEventBefore(e, q.h, before)) {
        q.foundB = before != nullptr;
        if (q.foundB)
            q.walkBefore = before;
    } else {
        q.foundB = well.findNextHighEvent(posB, q.before, q.h, -1);
    }
    if (!q.foundB)
        return false;
    const ZQBandEvent* after = nullptr;
    // A low next event that the walk cannot look past is passed over by the search itself.
    int pastLow[4] = {a, a, a, a};
    if (walk != nullptr && walk->highEventAfter(a, q.h, after, pastLow)) {
        q.foundA = after != nullptr;
        if (q.foundA)
            q.walkAfter = after;
    } else {
        q.foundA = well.findNextHighEvent(pastLow, q.after, q.h, 1);
        if (kCheckSkippedSearches) {
            ZQBandEvent fresh;
            const bool f = well.findNextHighEvent(posA, fresh, q.h, 1);
            if (f != q.foundA || (f && (fresh.getChnlID() != q.after.getChnlID() ||
                                        fresh.getStartScan() != q.after.getStartScan() ||
                                        fresh.getEndScan() != q.after.getEndScan()))) {
                std::fprintf(stderr, "a search after a scan past the low next events found another event\n");
                std::abort();
            }
        }
    }
    if (!q.foundA)
        return false;
    q.cE = e.getChnlID();
    const ZQBandEvent& B = q.beforeEvent();
    const ZQBandEvent& A = q.afterEvent();
    q.cB = B.getChnlID();
    q.cA = A.getChnlID();
    q.nE = e.getNumPeaks();
    q.nB = B.getNumPeaks();
    q.nA = A.getNumPeaks();
    // The event's own shift is one value, read twice.
    q.shEx = mm.calculateMobShift(q.x, q.cE);
    q.xs = q.x - q.shEx;
    q.shBx = mm.calculateMobShift(q.x, q.cB);
    q.shAx = mm.calculateMobShift(q.x, q.cA);
    q.shBxs = mm.calculateMobShift(q.xs, q.cB);
    q.shAxs = mm.calculateMobShift(q.xs, q.cA);
    q.pB = positionBefore(B) - q.shBx;
    q.pA = positionAfter(A) - q.shAx;
    q.G = q.pA - q.pB;
    q.o = q.G / q.I;
    q.N = (q.xs - q.pB) / q.G;
    q.gB = B.getPeakHeight(q.nB - 1) / q.hE;
    q.gA = A.getPeakHeight(0) / q.hE;
    q.L = std::min(q.gB, q.gA);
    // The event's area is one sum over its samples, the same for both ratios.
    const double areaE = e.getArea();
    q.aB = B.getArea() / areaE;
    q.aA = A.getArea() / areaE;
    q.A = std::min(q.aB, q.aA);
    q.u = B.getLength() / q.I;
    q.v = A.getLength() / q.I;
    q.m = std::min(q.u, q.v);
    q.xtE = well.getTrace(q.cE).getXTalkRatio();
    q.xtB = well.getTrace(q.cB).getXTalkRatio();
    q.xtA = well.getTrace(q.cA).getXTalkRatio();
    q.nz = well.getTrace(q.cE).getNoiseLevel();
    if (q.nz > 0) {
        q.qB = well.getTrace(q.cB).getNoiseLevel() / q.nz;
        q.qA = well.getTrace(q.cA).getNoiseLevel() / q.nz;
    }
    q.Q = std::max(q.qB, q.qA);
    q.b2Pending = q.a2Pending = true;
    const int rule = noise::firstRule(q);
    if (kCheckSkippedSearches && firstRuleWithBothSeconds(q) != rule) {
        std::fprintf(stderr, "a noise row read a second neighbour it did not search for\n");
        std::abort();
    }
    if (!reachable && rule > 0) {
        std::fprintf(stderr, "noise row %d holds for an event no row was to reach\n", rule);
        std::abort();
    }
    return rule > 0;
}

} // namespace callplug
