// BaseListRepairs.h -- the repairs both callers run over their called bases once the read is
// started and extended: gaps with missing bases, a base too large for one, a base split off its
// neighbour, one base too many in a run of three, null bases without room.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifndef NDEBUG
#include <bit>
#include <cstdint>
#endif

namespace callkernel {

/// Where the generations part in the repairs; each caller's host holds its own as kRepairRules.
struct RepairRules {
    /// The middle of two scans is their sum times this: 0.5 in the older caller, 0.500001 in the newer.
    double midpoint = 0.5;
    /// fillGaps: a neighbour of the gap with two peaks drops the one an event kept in the gap holds.
    bool stripNeighbourPeakInGap = false;
    /// removeSplitBase: the span of a base's neighbours in the second test (a shared start) is one
    /// difference (newer) or the sum of the two steps to the base (older); the two can part in the
    /// last bit. The first test (a narrow base touching its partner) takes one difference in both.
    bool spanAsOneDifference = false;
    /// checkTripplet: how far the bases either side of a run of three may lie, in base intervals.
    double tripletSpan = 3.30000001;
    /// checkTripplet: the run is taken only from its first base. Without it (older caller) a run of
    /// three at the very start of the read is looked at from its second base, with a base of another
    /// code as its third.
    bool tripletFromRunStart = false;
    /// splitLargeBase: the orders of the interval, area and width trends; reads of 1000 bases or
    /// more raise each by one when longReadOrders is set.
    int largeIntervalOrder = 2, largeAreaOrder = 2, largeWidthOrder = 1;
    bool longReadOrders = false;
    /// splitLargeBase: the wider room bound is the narrow one over 0.8f (older) rather than times
    /// its float reciprocal (newer); the two can part in the last bit.
    bool roomBoundByDivision = true;
    /// removeNullBase: a null base also goes where the neighbours lie within 2.4 intervals and
    /// either shares its peak with a neighbour of its own.
    bool nullBesideSharedPeak = false;
    /// removeNullBase: after a removal the walk goes on past the right neighbour (older), which
    /// then stands beside another base and is not judged in this walk; without it (newer) the
    /// right neighbour is judged next.
    bool skipAfterNullRemoval = true;
};

namespace detail {

template <class Base>
Base* leftOf(const Base* b)
{
    return b->pnterToNext(-1);
}

template <class Base>
Base* rightOf(const Base* b)
{
    return b->pnterToNext(1);
}

template <class Base>
double locOf(const Base* b)
{
    return b->getLocatn(0);
}

template <class Base>
int codeOf(const Base* b)
{
    return b->getTraceCode(0);
}

template <class Base>
bool sameCodes(const Base* a, const Base* b)
{
    if (a->getNumPeaks() != b->getNumPeaks())
        return false;
    for (int j = 0; j < a->getNumPeaks(); ++j)
        if (a->getTraceCode(j) != b->getTraceCode(j))
            return false;
    return true;
}

} // namespace detail

// Every repair takes the caller's host, which offers: kRepairRules; trend(coeffs, order, x, floor),
// the caller's evaluation of a fitted trend; refHeight() and signalStart(); and for fillGaps, its
// EventList type, eventsInGap(lo, hi, list), firstEvent(list), refreshMaxHeight(event) (after the
// event is cut), insertSingle(event, dir) and fitMulti(k, list, lo, hi, interval).

/// Fills the gaps wider than the interval trend allows from the high events found in them: a
/// partial event is cut to the peaks no neighbour owns and kept only when high and between plain
/// bases. Bases it adds are not visited again.
template <class Host, class List>
void fillGaps(Host& host, List& list)
{
    using namespace detail;
    constexpr RepairRules r = Host::kRepairRules;
    double cI[3];
    if (!list.polynomialFitInterval(2, cI))
        return;
    const double ref = host.refHeight();
    const double hLow = ref * 0.60000001;
    decltype(list.firstBasePnter(1)) prev = nullptr;
    for (auto* B = list.firstBasePnter(1); B;) {
        auto* N = rightOf(B);
        if (!N)
            break;
        const double lB = locOf(B), lN = locOf(N);
        const double mid = (lB + lN) * r.midpoint;
        const double pred = host.trend(cI, 2, mid, 5.0000001);
        const double gap = lN - lB;
        const double factor = host.signalStart() + 50.0 * pred > mid ? 1.00000001 : 1.50000001;
        typename Host::EventList events;
        if (gap > factor * pred && host.eventsInGap(lB, lN, events) && events.getNumEvents() > 0 &&
            (1.650000001 * pred < gap || events.getMaxHeight() > hLow)) {
            const bool neighboursPlain = prev && !prev->isAmbiguious() && !N->isAmbiguious();
            for (auto* E = host.firstEvent(events); E;) {
                auto* next = E->getPnterToNext();
                bool drop = false;
                const int np = E->getNumPeaks();
                if ((np > 1 && E->getStartScan() <= lB) || E->getEndScan() >= lN) {
                    if (np <= list.getNumBasesContiguous(B)) {
                        drop = true;
                    } else {
                        // Every peak within a fifth of an interval of either neighbour is that
                        // neighbour's.
                        const double d = 0.20000001 * pred;
                        int first = 0, last = np - 1;
                        for (int k = 0; k < np; ++k)
                            if (E->getPeakLocatn(k) <= lB + d)
                                first = k + 1;
                        for (int k = 0; k < np; ++k)
                            if (E->getPeakLocatn(k) >= lN - d) {
                                last = k - 1;
                                break;
                            }
                        if (first > last) {
                            drop = true;
                        } else {
                            for (int k = 0; k < first; ++k)
                                E->truncatFirstPeak();
                            for (int k = 0; k < np - 1 - last; ++k)
                                E->truncatLastPeak();
                            host.refreshMaxHeight(*E);
                            drop = E->getMaxHeight() < ref * 0.80000001 || !neighboursPlain;
                        }
                    }
                }
                if (drop || E->getMaxHeight() < ref * 0.50000001)
                    events.removeEvent(E);
                E = next;
            }
            if (events.getNumEvents() > 0) {
                if constexpr (r.stripNeighbourPeakInGap)
                    for (auto* E = host.firstEvent(events); E; E = E->getPnterToNext())
                        for (auto* X : {B, N}) {
                            int j = -1;
                            if (X->getNumPeaks() > 1 && X->findPeak(*E, j))
                                X->removeAmbiguityPeak(j);
                        }
                if (events.getNumPeaks() == 1)
                    host.insertSingle(*host.firstEvent(events), 1);
                else
                    host.fitMulti(static_cast<int>(gap / pred), events, lB, lN, pred);
            }
        }
        prev = B;
        B = N;
    }
}

/// Splits a high single base that is much larger and wider than the trends expect where its
/// neighbours leave room for two, unless a neighbour is larger still and the room is short. Each
/// trend is fitted when a base first needs it: few bases are high, and fewer still have room on
/// both sides. Until the first split the list is the one a fit made up front would read, so the
/// coefficients are the same and a fit that fails still returns before anything is split.
template <class Host, class List>
void splitLargeBase(Host& host, List& list)
{
    using namespace detail;
    constexpr RepairRules r = Host::kRepairRules;
    const int raise = r.longReadOrders && list.getNumBases() >= 1000 ? 1 : 0;
    const int oI = r.largeIntervalOrder + raise, oA = r.largeAreaOrder + raise,
              oW = r.largeWidthOrder + raise;
    double cI[5], cA[5], cW[5];
    bool haveI = false, haveShape = false;
#ifndef NDEBUG
    double eI[5], eA[5], eW[5];
    const bool eagerI = list.polynomialFitInterval(oI, eI);
    const bool eagerOk = eagerI && list.polynomialFitArea(oA, eA) && list.polynomialFitPeakWidth(oW, eW);
    bool splitDone = false;
    auto same = [](const double* a, const double* b, int order) {
        return std::equal(a, a + order + 1, b, [](double x, double y) {
            return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
        });
    };
#endif
    const double ref = host.refHeight();
    for (auto* B = list.firstBasePnter(1); B;) {
        auto* N = rightOf(B);
        const auto* P = leftOf(B);
        auto* const at = B;
        B = N;
        if (at->getNumPeaks() != 1 || codeOf(at) >= 4 || !(at->getHeight(0) > ref) || !P || !N)
            continue;
        if (!haveI) {
            if (!list.polynomialFitInterval(oI, cI))
                return;
            haveI = true;
#ifndef NDEBUG
            if (splitDone || !eagerI || !same(cI, eI, oI))
                std::abort();
#endif
        }
        const double lB = locOf(at);
        const double pred = host.trend(cI, oI, lB, 5.0);
        const double dL = lB - locOf(P), dR = locOf(N) - lB, span = dL + dR;
        const double lim = std::max(static_cast<double>(0.8f) * pred, 2.0);
        const double wide =
            r.roomBoundByDivision ? lim / static_cast<double>(0.8f) : 1.2499999813735487 * lim;
        const bool room = (span > static_cast<double>(2.8f) * pred && dL > lim && dR > lim) ||
                          (span > static_cast<double>(2.6f) * pred && dL > wide && dR > wide);
        if (!room)
            continue;
        if (!haveShape) {
            if (!list.polynomialFitArea(oA, cA) || !list.polynomialFitPeakWidth(oW, cW))
                return;
            haveShape = true;
#ifndef NDEBUG
            if (splitDone || !eagerOk || !same(cA, eA, oA) || !same(cW, eW, oW))
                std::abort();
#endif
        }
        const double predA = host.trend(cA, oA, lB, 0.0), predW = host.trend(cW, oW, lB, 0.0);
        const double area = at->getArea(0), sigma = at->getSigma(0), h = at->getHeight(0);
        const bool large = (area > 2 * predA && sigma > static_cast<double>(1.3f) * predW) ||
                           (area > 1.5 * predA && sigma > static_cast<double>(1.4f) * predW);
        if (!large)
            continue;
        auto bigger = [&](const auto* X) { return X->getArea(0) > area && X->getHeight(0) > h; };
        if (span >= static_cast<double>(3.2f) * pred || !(bigger(P) || bigger(N))) {
            list.split(at);
#ifndef NDEBUG
            splitDone = true;
#endif
        }
    }
}

/// Removes a plain base split off a neighbour: a narrow one touching a neighbour of its code where
/// the neighbours lie closer than an interval and a fifth, unless its code runs on beyond at a
/// wide step; or one sharing its start with a neighbour where the bases two away lie close.
template <class Host, class List>
void removeSplitBase(Host& host, List& list)
{
    using namespace detail;
    constexpr RepairRules r = Host::kRepairRules;
    double cI[3], cW[2];
    if (!list.polynomialFitInterval(2, cI) || !list.polynomialFitPeakWidth(1, cW))
        return;
    for (auto* B = list.firstBasePnter(1); B;) {
        auto* next = rightOf(B);
        const auto* P = leftOf(B);
        const auto* N = next;
        if (B->isAmbiguious() || !P || !N) {
            B = next;
            continue;
        }
        const double lB = locOf(B), lP = locOf(P), lN = locOf(N);
        const double predW = host.trend(cW, 1, lB, 0.0), predI = host.trend(cI, 2, lB, 5.0);
        const int c = codeOf(B);
        const int gapL = B->getStartPnt(0) - P->getEndPnt(0), gapR = N->getStartPnt(0) - B->getEndPnt(0);
        const double span = lN - lP;
        const double sharedStartSpan = r.spanAsOneDifference ? span : (lB - lP) + (lN - lB);
        const auto* PP = leftOf(P);
        const auto* NN = rightOf(N);
        bool remove = false;
        if (!P->isAmbiguious() && !N->isAmbiguious()) {
            const bool partner = (codeOf(N) == c && gapR < 3) || (codeOf(P) == c && gapL < 3);
            if (partner && span < static_cast<double>(1.200001f) * predI &&
                B->getSigma(0) < static_cast<double>(0.500001f) * predW) {
                const double lim = 1.60000001 * predI;
                const bool runBefore = PP && codeOf(PP) == c && lP - locOf(PP) > lim;
                const bool runAfter = NN && codeOf(NN) == c && locOf(NN) - lN > lim;
                remove = !runBefore && !runAfter;
            }
        }
        if (!remove && sharedStartSpan < 1.50000001 * predI) {
            const double lim2 = 2.30000001 * predI;
            remove = (NN && N->getStartPnt(0) == B->getStartPnt(0) && locOf(NN) - lP < lim2) ||
                     (PP && P->getStartPnt(0) == B->getStartPnt(0) && lN - locOf(PP) < lim2);
        }
        if (remove)
            list.remove(B);
        B = next;
    }
}

/// In a run of three bases of one code packed closer than the trends allow, removes the one that
/// sits furthest from where an even spacing puts it.
template <class Host, class List>
void checkTripplet(Host& host, List& list)
{
    using namespace detail;
    constexpr RepairRules r = Host::kRepairRules;
    double cW[2], cI[3];
    if (!list.polynomialFitPeakWidth(1, cW) || !list.polynomialFitInterval(2, cI))
        return;
    for (auto* B = list.firstBasePnter(1); B;) {
        const auto* P = leftOf(B);
        if (!P || (r.tripletFromRunStart && sameCodes(P, B)) || list.getNumBasesContiguous(B) != 3) {
            B = rightOf(B);
            continue;
        }
        auto* B1 = rightOf(B);
        auto* B2 = B1 ? rightOf(B1) : nullptr;
        auto* B3 = B2 ? rightOf(B2) : nullptr;
        if (!B3)
            return;
        const double M = (locOf(P) + locOf(B3)) * r.midpoint;
        const double predW = 4.0 * host.trend(cW, 1, M, 0.0);
        if (B1->getStartPnt(0) - B->getEndPnt(0) - 1 <= 2 && B2->getStartPnt(0) - B1->getEndPnt(0) - 1 <= 2 &&
            locOf(B3) - locOf(P) < r.tripletSpan * host.trend(cI, 2, M, 5.0) && B->getSigma(0) < predW &&
            B1->getSigma(0) < predW && B2->getSigma(0) < predW) {
            if (locOf(B1) > M) {
                const double m = (locOf(B) + locOf(B3)) * r.midpoint;
                list.remove(std::abs(m - locOf(B1)) < std::abs(locOf(B2) - m) ? B2 : B1);
            } else {
                const double m = (locOf(B1) + locOf(P)) * r.midpoint;
                list.remove(std::abs(m - locOf(B)) > std::abs(locOf(B1) - m) ? B : B1);
            }
        }
        B = B3;
    }
}

/// Removes a null base between plain bases of different codes that lie closer than the interval
/// trend leaves room for. Most reads hold few such null bases: the trend is fitted when the first
/// one is met, over the list as it still is then, since nothing is removed before.
template <class Host, class List>
void removeNullBase(Host& host, List& list)
{
    using namespace detail;
    constexpr RepairRules r = Host::kRepairRules;
    double cI[4];
    enum { unfitted, fitted, unfit } trend = unfitted;
    for (auto* B = list.firstBasePnter(1); B;) {
        auto* next = rightOf(B);
        const auto* P = leftOf(B);
        const auto* N = next;
        if (codeOf(B) == 4 && P && N && !P->isAmbiguious() && !N->isAmbiguious() && codeOf(P) != codeOf(N)) {
            if (trend == unfitted)
                trend = list.polynomialFitInterval(3, cI) ? fitted : unfit;
            if (trend == unfit)
                return;
            const double pred = host.trend(cI, 3, locOf(B), 5.00000001);
            const double gap = locOf(N) - locOf(P);
            bool remove = gap < 1.70000001 * pred;
            if constexpr (r.nullBesideSharedPeak)
                remove = remove || (gap < 2.40000001 * pred &&
                                    (P->sharesPeakWithNeighbour() || N->sharesPeakWithNeighbour()));
            if (remove) {
                list.remove(B);
                if constexpr (r.skipAfterNullRemoval) {
                    B = rightOf(next);
                    continue;
                }
            }
        }
        B = next;
    }
}

} // namespace callkernel
