// BaseListRepairs.cpp -- the walks that repair the called bases against their neighbours and the read's trends.
#include <seqfit/SeqModels.h>
#include <seqfit/ZQCapSequen.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace seqfit {

namespace {

double loc(const ZQBase* b)
{
    return b->getLocatn(0);
}
int code(const ZQBase* b)
{
    return b->getTraceCode(0);
}
bool ambiguous(const ZQBase* b)
{
    return b->isAmbiguious() != 0;
}

// A trend fit of the list: order + 1 coefficients, evaluated with a floor.
struct Trend {
    // Four slots hold the largest fit made in this file, the cubic of removeNullBase with order +
    // 1 = 4 coefficients.
    double coef[4] = {};
    int order = 0;
    double at(double x, double floor) const
    {
        return synthesize(std::span<const double>(coef, static_cast<std::size_t>(order + 1)), order, x,
                          floor);
    }
};

} // namespace

// Walks each pair of neighbouring bases and looks for uncalled signal where their distance exceeds
// the fitted interval I. The right neighbour is fetched before anything is inserted, so bases
// added in a gap are not themselves visited, and prevB stays the base that stood before b when the
// walk began. Without a trend fit the list stays as it is.
void ZQCapSequen::fillGaps()
{
    Trend fi{{}, 2};
    if (!baseList.polynomialFitInterval(2, fi.coef))
        return;
    const double nH = normalizedHeight;
    const double hHigh = 0.60000001 * nH;
    ZQBase* prevB = nullptr;
    for (ZQBase* b = baseList.getPntLeft(); b;) {
        ZQBase* next = b->pnterToRight();
        if (!next)
            break;
        const double xL = loc(b), xR = loc(next);
        const double gap = xR - xL;
        const double mid = (xL + xR) * 0.5;
        const double I = fi.at(mid, 5.0000001);
        // Within the first 50 intervals after signalStartPnt a gap just over one interval is
        // searched; later it takes more than 1.5.
        const double f = mid < signalStartPnt + 50 * I ? 1.00000001 : 1.50000001;
        ZQBandEventList L;
        // A gap between 1.5 and 1.65 intervals also needs a high event. With I = 10 late in the
        // read, a gap of 16 passes the 15 limit but not 16.5, so some event must exceed 0.6 of
        // normalizedHeight; a gap of 17 needs no such event.
        if (gap > f * I && findEventsInGapIncludingPartial(xL, xR, L) && L.getNumEvents() > 0 &&
            (gap > 1.650000001 * I || L.getMaxHeight() > hHigh)) {
            for (ZQBandEvent* e = L.getFirstPnter(); e;) {
                // Taken before the event can be removed below, since e is not to be used after
                // removeEvent.
                ZQBandEvent* after = e->getPnterToNext();
                const int np = e->getNumPeaks();
                bool keep = true;
                // Such an event reaches into a neighbouring base, so some of its peaks may be
                // called already. It is kept only when both surrounding bases are unambiguous and
                // it holds more peaks than the contiguous count at b.
                if ((np >= 2 && e->getStartScan() <= xL) || e->getEndScan() >= xR) {
                    if (!prevB || ambiguous(prevB) || ambiguous(next))
                        keep = false;
                    else if (np <= baseList.getNumBasesContiguous(b))
                        keep = false;
                    else {
                        // Peaks within a fifth of an interval of either neighbour, or beyond it,
                        // are cut off. With xL = 100, xR = 120, I = 10 and peaks at 101, 110 and
                        // 119, the tolerance is 2, first and last both become 1, and one peak goes
                        // from each end. The number cut is worked out from np, the count before
                        // any truncation.
                        const double tol = 0.20000001 * I;
                        int first = 0, last = np - 1;
                        for (int k = 0; k < np; ++k)
                            if (e->getPeakLocatn(k) <= xL + tol)
                                first = k + 1;
                        for (int k = 0; k < np; ++k)
                            if (e->getPeakLocatn(k) >= xR - tol) {
                                last = k - 1;
                                break;
                            }
                        if (first > last)
                            keep = false;
                        else {
                            for (int i = 0; i < first; ++i)
                                e->truncatFirstPeak();
                            for (int i = 0; i < np - 1 - last; ++i)
                                e->truncatLastPeak();
                            // What is left of a trimmed event must reach 0.8 of the normalized
                            // height, while an event that needed no trimming passes with 0.5.
                            keep = !(e->getMaxHeight() < 0.80000001 * nH);
                        }
                    }
                }
                if (!keep || e->getMaxHeight() < 0.50000001 * nH)
                    L.removeEvent(e);
                e = after;
            }
            if (L.getNumEvents() > 0) {
                if (L.getNumPeaks() == 1) {
                    ZQPeakSequen peak;
                    L.getFirstPnter()->fitSinglePeak(peak, 0);
                    const double one = 1.0;
                    baseList.insert(std::span<const ZQPeakSequen>(&peak, 1), std::span<const double>(&one, 1),
                                    1, 0.0);
                } else if (I > 0) {
                    fitMultiBases(static_cast<int>(gap / I), L, xL, xR, 0.65000001, I, 0.30000001 * I, 1);
                }
            }
        }
        prevB = b;
        b = next;
    }
}

// Splits a single-peak base that stands in too much room and is both larger and wider than the
// trends at its location. Height, spacing, then area and sigma must all agree, and a bigger
// neighbour can still veto the split.
void ZQCapSequen::splitLargeBase()
{
    Trend fi{{}, 2}, fa{{}, 2}, fw{{}, 1};
    if (!baseList.polynomialFitInterval(2, fi.coef) || !baseList.polynomialFitArea(2, fa.coef) ||
        !baseList.polynomialFitPeakWidth(1, fw.coef))
        return;
    // These bounds are single precision numbers.
    const double c08 = 0.8f, c28 = 2.8f, c26 = 2.6f, c20 = 2.0f, c13 = 1.3f, c15 = 1.5f, c14 = 1.4f,
                 c32 = 3.2f;
    const double hLim = static_cast<double>(1.0f) * normalizedHeight;
    ZQBase* prev = nullptr;
    for (ZQBase* b = baseList.getPntLeft(); b;) {
        ZQBase* next = b->pnterToRight();
        bool split = false;
        if (b->getNumPeaks() == 1 && code(b) < 4 && b->getHeight(0) > hLim && prev && next) {
            const double x = loc(b);
            const double I = fi.at(x, 5.0);
            const double dL = x - loc(prev), dR = loc(next) - x, D = dL + dR;
            // Two spacing rules share this minimum side distance. With I = 10, the neighbours must
            // be more than 28 apart with over 8 on each side, or more than 26 apart with over 10
            // on each side. The tighter total thus asks for a more central base.
            const double m = std::max(c08 * I, c20);
            bool s = D > c28 * I && dL > m && dR > m;
            if (!s)
                s = D > c26 * I && dL > m / c08 && dR > m / c08;
            if (s) {
                const double aE = fa.at(x, 0.0), wE = fw.at(x, 0.0);
                const double area = b->getArea(0), sigma = b->getSigma(0);
                // More excess in one measure allows less in the other: over 2 times the expected
                // area needs 1.3 times the width, over 1.5 times the area needs 1.4 times the
                // width.
                s = (area > c20 * aE && sigma > c13 * wE) || (area > c15 * aE && sigma > c14 * wE);
            }
            auto bigger = [&](const ZQBase* o) {
                return o->getArea(0) > b->getArea(0) && o->getHeight(0) > b->getHeight(0);
            };
            // Below 3.2 intervals of room, a neighbour that beats b in both area and height shows
            // that b is not the outstanding base here, so it stays whole.
            if (s && D < c32 * I && (bigger(next) || bigger(prev)))
                s = false;
            if (s)
                split = baseList.split(b) != 0;
        }
        // After a split the base to the right of b becomes prev, so the left distance of the next
        // base is measured from its nearest neighbour and not across the new one.
        prev = split ? b->pnterToRight() : b;
        b = next;
    }
}

// Removes an unambiguous base that looks like a fragment of its neighbour, by either of two
// independent tests. Both need a base on each side and judge distances by the fitted interval at
// b.
void ZQCapSequen::removeSplitBase()
{
    Trend fi{{}, 2}, fw{{}, 1};
    if (!baseList.polynomialFitInterval(2, fi.coef) || !baseList.polynomialFitPeakWidth(1, fw.coef))
        return;
    ZQBase* prev = nullptr;
    for (ZQBase* b = baseList.getPntLeft(); b;) {
        ZQBase* next = b->pnterToRight();
        bool removed = false;
        if (!ambiguous(b) && prev && next) {
            const double w0 = fw.at(loc(b), 0.0);
            const double I = fi.at(loc(b), 5.0);
            ZQBase* before = prev->pnterToLeft();
            ZQBase* beyond = next->pnterToRight();
            const bool touching = (code(next) == code(b) && next->getStartPnt(0) - b->getEndPnt(0) < 3) ||
                                  (code(prev) == code(b) && b->getStartPnt(0) - prev->getEndPnt(0) < 3);
            // First test: b nearly touches a neighbour of the same code, is under half the
            // expected width, and sits between bases less than 1.2 intervals apart, where there is
            // no room for a third.
            if (!ambiguous(prev) && !ambiguous(next) && touching &&
                loc(next) - loc(prev) < double(1.200001f) * I && b->getSigma(0) < double(0.500001f) * w0) {
                // A same-code base further out, with more than 1.6 intervals between it and the
                // neighbour, speaks for a real base and cancels the first test. The second test
                // below still runs.
                const bool spaced =
                    (before && code(before) == code(b) && loc(prev) - loc(before) > 1.60000001 * I) ||
                    (beyond && code(beyond) == code(b) && loc(beyond) - loc(next) > 1.60000001 * I);
                removed = !spaced;
            }
            // Second test: b starts on the same scan as a neighbour. With I = 10, prev and next
            // must be under 15 apart, and the three bases left after removal must span under 23,
            // close to the 20 that two intervals take.
            if (!removed && (loc(b) - loc(prev)) + (loc(next) - loc(b)) < 1.50000001 * I)
                removed = (beyond && next->getStartPnt(0) == b->getStartPnt(0) &&
                           loc(beyond) - loc(prev) < 2.30000001 * I) ||
                          (before && prev->getStartPnt(0) == b->getStartPnt(0) &&
                           loc(next) - loc(before) < 2.30000001 * I);
            if (removed)
                baseList.remove(b);
        }
        // When b has been removed, prev stays put because it is now the direct left neighbour of
        // next.
        if (!removed)
            prev = b;
        b = next;
    }
}

// Exchanges a base of code 4 for a second base split off the neighbour whose peak reaches closest
// to it, so the number of bases is kept.
void ZQCapSequen::replaceNullBase()
{
    ZQBase* prev = nullptr;
    for (ZQBase* b = baseList.getPntLeft(); b;) {
        ZQBase* next = b->pnterToRight();
        bool replaced = false;
        if (code(b) == 4 && prev && next && !ambiguous(prev) && !ambiguous(next)) {
            const double dPrev = loc(b) - loc(prev), dNext = loc(next) - loc(b);
            // The distances run from the neighbours' edges to b and count as 0 when a peak reaches
            // past it. If prev sits at 100 and ends at 108, b is at 110 and next starts at 116,
            // then gL = 2 and gR = 6; 2 is below both 4.2 and 3, so prev is split.
            const double gL = std::max(0.0, loc(b) - prev->getEndPnt(0));
            const double gR = std::max(0.0, next->getStartPnt(0) - loc(b));
            if (gL < 0.70000001 * gR && gL < 0.30000001 * dPrev)
                replaced = baseList.split(prev) != 0;
            else if (gR < 0.70000001 * gL && gR < 0.30000001 * dNext)
                replaced = baseList.split(next) != 0;
            // Only a successful split may drop b; otherwise the base would be lost without a
            // substitute.
            if (replaced)
                baseList.remove(b);
        }
        if (replaced) {
            prev = next;
            b = next->pnterToRight();
        } else {
            prev = b;
            b = next;
        }
    }
}

// Removes one base from a run of three that fills the room of two. The run must have a base on
// both sides, as their locations decide how much room there is.
void ZQCapSequen::checkTripplet()
{
    Trend fw{{}, 1}, fi{{}, 2};
    if (!baseList.polynomialFitPeakWidth(1, fw.coef) || !baseList.polynomialFitInterval(2, fi.coef))
        return;
    ZQBase* prev = nullptr;
    for (ZQBase* b = baseList.getPntLeft(); b;) {
        ZQBase* next = b->pnterToRight();
        if (!prev || !next || baseList.getNumBasesContiguous(b) != 3) {
            prev = b;
            b = next;
            continue;
        }
        ZQBase* b1 = b;
        ZQBase* b2 = b1->pnterToRight();
        ZQBase* b3 = b2 ? b2->pnterToRight() : nullptr;
        ZQBase* after = b3 ? b3->pnterToRight() : nullptr;
        // The run then ends the list, so there is no right-hand reference and nothing further to
        // walk.
        if (!after)
            return;
        if (b2->getStartPnt(0) - b1->getEndPnt(0) - 1 <= 2 &&
            b3->getStartPnt(0) - b2->getEndPnt(0) - 1 <= 2) {
            const double lp = loc(prev), la = loc(after);
            const double mid = (lp + la) * 0.5;
            const double I = fi.at(mid, 5.0);
            const double wLim = 4.0 * fw.at(mid, 0.0);
            // Two bases between prev and after span three intervals and three bases span four.
            // With I = 10 that is 30 against 40, and the limit of 33 accepts only the first case.
            if (la - lp < 3.30000001 * I && b1->getSigma(0) < wLim && b2->getSigma(0) < wLim &&
                b3->getSigma(0) < wLim) {
                const double x1 = loc(b1), x2 = loc(b2), x3 = loc(b3);
                ZQBase* extra = b2;
                if (x2 > mid) {
                    // With x1 kept, the other survivor should lie halfway between x1 and after.
                    // For prev = 100, after = 130 and the run at 108, 118 and 123, c is 119; 118
                    // is 1 away and 123 is 4 away, so b3 goes.
                    const double c = (x1 + la) * 0.5;
                    if (std::fabs(c - x2) < std::fabs(x3 - c))
                        extra = b3;
                } else {
                    const double c = (x2 + lp) * 0.5;
                    if (std::fabs(c - x1) > std::fabs(x2 - c))
                        extra = b1;
                }
                baseList.remove(extra);
            }
        }
        b = after;
        // Read back from the list because the third base, the usual left neighbour of after, may
        // just have been removed.
        prev = after->pnterToLeft();
    }
}

// Splits a single peak more than 1.65 times the normalized height when neither neighbour has the
// same code. This looks at height, not at spare room as splitLargeBase does.
void ZQCapSequen::splitHighPeakBase()
{
    // Relative heights need a reference height; before normalisation there is none.
    if (!(normalizedHeight > 0))
        return;
    const double nH = normalizedHeight;
    ZQBase* prev = nullptr;
    for (ZQBase* b = baseList.getPntLeft(); b;) {
        ZQBase* next = b->pnterToRight();
        bool split = false;
        const double h = b->getHeight(0) / nH;
        if (b->getNumPeaks() == 1 && code(b) < 4 && h > 1.65) {
            bool ok = !(prev && code(prev) == code(b)) && !(next && code(next) == code(b));
            if (ok && prev && next && mobilShift) {
                const double I = intervalAt(loc(b));
                // Between two near full-height neighbours at normal spacing the bar rises to 1.9.
                // With I = 10, neighbours 20 apart and heights of 0.95 and 1.0, a peak of 1.7
                // stays whole and one of 1.95 is split. Without mobilShift there is no interval to
                // compare with, and 1.65 alone decides.
                if ((loc(next) - loc(prev)) / I < 2.2 &&
                    std::min(prev->getHeight(0), next->getHeight(0)) / nH > 0.900000001)
                    ok = h >= 1.900000001;
            }
            if (ok)
                split = baseList.split(b) != 0;
        }
        prev = split ? b->pnterToRight() : b;
        b = next;
    }
}

// Deletes a code 4 base squeezed between two unambiguous bases of different codes. With a fitted
// interval of 10, neighbours 16 apart lose it, while neighbours 20 apart leave room for a base and
// keep it. Neighbours of equal code are left alone.
void ZQCapSequen::removeNullBase()
{
    Trend fi{{}, 3};
    if (!baseList.polynomialFitInterval(3, fi.coef))
        return;
    ZQBase* prev = nullptr;
    for (ZQBase* b = baseList.getPntLeft(); b;) {
        ZQBase* next = b->pnterToRight();
        bool removed = false;
        if (code(b) == 4 && prev && next && !ambiguous(prev) && !ambiguous(next) &&
            code(prev) != code(next) && loc(next) - loc(prev) < 1.70000001 * fi.at(loc(b), 5.00000001)) {
            baseList.remove(b);
            removed = true;
        }
        if (removed) {
            prev = next;
            b = next->pnterToRight();
        } else {
            prev = b;
            b = next;
        }
    }
}

// Seeds the list from one run of events, extends it both ways, repairs it and then grades it. A
// failed seed or fewer than 10 bases gives 0.0, in the second case with the short list left in
// place.
double ZQCapSequen::callBase()
{
    // Calling reads the traces and never writes them.
    const WalkIndexScope indexed(*this);
    if (!initiateSeq(findLongestNonoverlappingRun(), 0.50000001 * normalizedHeight))
        return 0.0;
    extendSequence(0.65000001 * normalizedHeight, -1);
    extendSequence(0.65000001 * normalizedHeight, 1);
    if (baseList.getNumBases() < 10)
        return 0.0;
    fillGaps();
    splitLargeBase();
    removeSplitBase();
    // Code 4 bases are first offered a replacement here; removeNullBase deletes crowded ones only
    // after the other splits and removals. Each repair that uses a trend fits it again from the
    // list as the steps before left it.
    replaceNullBase();
    checkTripplet();
    splitHighPeakBase();
    removeNullBase();
    baseList.resolveAmbiguity();
    // Grading comes last, once no repair can add or drop a base.
    assignBaseQuality(baseList);
    return baseList.assignOverallQuality(1000, 0.97);
}

} // namespace seqfit
