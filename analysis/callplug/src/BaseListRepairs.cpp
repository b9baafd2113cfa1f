// BaseListRepairs.cpp -- the repairs that run over the called bases once the read is started and
// extended: a second peak that does not belong, gaps with missing bases, one band called where two
// are due, a base split off its neighbour, one base too many in a run, null bases without room,
// duplicated peaks. Each walks the list once from its first base.
#include <callplug/ZQCapSequen.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace callplug {

namespace {

double loc(const ZQBase* b)
{
    return b->getLocatn(0);
}

int code(const ZQBase* b)
{
    return b->getTraceCode(0);
}

ZQBase* left(const ZQBase* b)
{
    return b->pnterToNext(-1);
}

ZQBase* right(const ZQBase* b)
{
    return b->pnterToNext(1);
}

// The bases as the list stands before a step that adds bases, so that the step does not visit
// what it made itself.
std::vector<ZQBase*> snapshot(ZQBaseList& list)
{
    std::vector<ZQBase*> out;
    for (ZQBase* b = list.firstBasePnter(1); b; b = right(b))
        out.push_back(b);
    return out;
}

// Equal means the same number of peaks with the same trace codes in the same order, so two bases
// holding the same pair of codes the other way round count as different.
bool sameCodes(const ZQBase* a, const ZQBase* b)
{
    if (a->getNumPeaks() != b->getNumPeaks())
        return false;
    for (int j = 0; j < a->getNumPeaks(); ++j)
        if (a->getTraceCode(j) != b->getTraceCode(j))
            return false;
    return true;
}

} // namespace

// Horner's scheme: coeffs[k] belongs to x to the power k, so the array must hold order + 1 values.
// With {1, 2, 3}, order 2 and x = 2, v runs 3, 8, 17. The floor keeps callers that divide by the
// result away from zero, and a NaN also comes back as the floor, because std::max keeps its first
// argument when the comparison is false.
double ZQCapSequen::synthesize(const double* coeffs, int order, double x, double floor)
{
    double v = 0.0;
    for (int k = order; k >= 0; --k)
        v = v * x + coeffs[k];
    return std::max(floor, v);
}

// A peak goes only when the other one is clearly higher and a second sign agrees: a lower
// cross-talk ratio on the higher peak's channel, more than twice the width, or less channel noise.
// What still has two peaks afterwards is split if they stand too far apart to be one base.
void ZQCapSequen::resolveTwoPeakBases()
{
    // Without a fitted model a fixed interval of about 3 scans stands in, so the division below
    // always has a divisor.
    auto mobInterval = [&](double x) {
        return mobilityModel ? mobilityModel->calculateInterval(x) : 3.00000001;
    };
    for (ZQBase* B : snapshot(baseList)) {
        if (B->getNumPeaks() != 2)
            continue;
        // The codes index the traces below, so a base with a code outside the channels is left as
        // it is.
        const int c0 = B->getTraceCode(0), c1 = B->getTraceCode(1);
        if (c0 < 0 || c0 >= m_numChnls || c1 < 0 || c1 >= m_numChnls)
            continue;
        const double h0 = B->getHeight(0), h1 = B->getHeight(1);
        const double w0 = B->getSigma(0), w1 = B->getSigma(1);
        const double L0 = getTrace(c0).getXTalkRatio(), L1 = getTrace(c1).getXTalkRatio();
        const double N0 = getTrace(c0).getNoiseLevel(), N1 = getTrace(c1).getNoiseLevel();
        const ZQBase* P = left(B);
        const ZQBase* N = right(B);
        // Needs both neighbours: at either end of the list it is false, and the looser test that
        // uses it cannot fire.
        auto neighbourHas = [&](int c) { return P && N && (code(N) == c || code(P) == c); };
        const bool A1 = h0 > 1.200001 * h1 && 0.50001 * L1 > L0;
        const bool B1 = 1.400001 * h1 < h0 && 0.60001 * L1 > L0;
        const bool C1 = h0 > 1.200001 * h1 && 0.60001 * L1 > L0 && neighbourHas(c1);
        const bool D1 = 1.4000001 * h1 < h0 && 2.0000001 * w1 < w0;
        const bool E1 = 1.500001 * h1 < h0 && 1.180001 * N0 < N1;
        const bool drop1 = A1 || B1 || C1 || D1 || E1;
        const bool A0 = h1 > 1.200001 * h0 && 0.50001 * L0 > L1;
        const bool B0 = 1.400001 * h0 < h1 && 0.60001 * L0 > L1;
        const bool C0 = h1 > 1.200001 * h0 && 0.60001 * L0 > L1 && neighbourHas(c0);
        const bool D0 = 1.4000001 * h0 < h1 && 2.0000001 * w0 < w1;
        const bool drop0 = A0 || B0 || C0 || D0;
        if (drop1)
            B->removeAmbiguityPeak(1);
        // For positive heights the two verdicts exclude each other, since each needs its own peak
        // to be over 1.2 times the other. Index 0 therefore still means the first peak here.
        if (drop0)
            B->removeAmbiguityPeak(0);
        // The count is read again because a peak may just have gone. With an interval of 12, peaks
        // 5 scans apart (0.42) become two bases, while peaks 4 apart (0.33) stay one ambiguous
        // base.
        if (B->getNumPeaks() == 2 &&
            std::abs(B->getLocatn(0) - B->getLocatn(1)) / mobInterval(B->getLocatn(0)) > 0.350001)
            baseList.splitTwoPeakBase(B);
    }
}

// Looks between each pair of neighbours for band events that no base accounts for. Events that
// belong to the neighbours are dropped or trimmed first, and what is left is fitted as new bases.
// The interval trend is fitted once, before the first insertion, and serves every gap.
void ZQCapSequen::fillGaps()
{
    double cI[3];
    if (!baseList.polynomialFitInterval(2, cI))
        return;
    const double hLow = refHeight * 0.60000001;
    // The pairs are collected before anything is inserted, so a gap is judged once, between its
    // original neighbours, and the new bases open no further gaps.
    std::vector<std::pair<ZQBase*, ZQBase*>> pairs;
    for (ZQBase* b = baseList.firstBasePnter(1); b && right(b); b = right(b))
        pairs.emplace_back(b, right(b));
    const double one = 1.0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        ZQBase* B = pairs[i].first;
        ZQBase* N = pairs[i].second;
        const double lB = loc(B), lN = loc(N);
        const double mid = (lB + lN) * 0.500001;
        const double pred = synthesize(cI, 2, mid, 5.0000001);
        const double gap = lN - lB;
        // Within the first 50 predicted intervals of the signal any gap wider than one interval is
        // examined; later it must exceed one and a half. With pred = 12 that is 12 scans early on
        // and 18 after.
        const double factor = m_signalStartPnt + 50.0 * pred > mid ? 1.00000001 : 1.50000001;
        if (!(gap > factor * pred))
            continue;
        ZQBandEventList events;
        findEventsInGap(lB, lN, events);
        // A gap of up to 1.65 intervals is wide enough to be looked at but hardly to hold a base,
        // so it needs a high event as evidence.
        if (events.getNumEvents() == 0 || !(1.650000001 * pred < gap || events.getMaxHeight() > hLow))
            continue;
        // The first pair has no base before it, so the flag is false there and an event trimmed at
        // the gap's edge is not used.
        const bool neighboursPlain = i > 0 && !pairs[i - 1].first->isAmbiguious() && !N->isAmbiguious();
        for (ZQBandEvent* E = events.getFirstEvent(); E;) {
            // Read before E may be removed from the list.
            ZQBandEvent* next = E->getPnterToNext();
            bool drop = false;
            // An event that reaches a neighbour's position may be that neighbour's own band. It is
            // dropped whole if the contiguous bases at B already number at least its peaks;
            // otherwise the neighbours' peaks are cut off it.
            if ((E->getNumPeaks() > 1 && E->getStartScan() <= lB) || E->getEndScan() >= lN) {
                const int run = baseList.getNumBasesContiguous(B);
                const int np = E->getNumPeaks();
                if (np <= run) {
                    drop = true;
                } else {
                    // Every peak within a fifth of an interval of either neighbour is that
                    // neighbour's.
                    const double d = 0.20000001 * pred;
                    // first ends up just past the last peak near B, last just before the first
                    // peak near N. With lB = 100, lN = 130, pred = 12 and peaks at 101, 113 and
                    // 129, d is 2.4, both become 1, and only the peak at 113 is kept.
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
                        // np is still the count from before the cuts, so the number of peaks to
                        // take off the end does not depend on those just taken off the front.
                        for (int k = 0; k < np - 1 - last; ++k)
                            E->truncatLastPeak();
                        // The highest peak may have been one of those cut off, and the test below
                        // must judge the remaining ones.
                        E->calculateMaxHeight();
                        drop = E->getMaxHeight() < refHeight * 0.80000001 || !neighboursPlain;
                    }
                }
            } else {
                drop = E->getMaxHeight() < refHeight * 0.50000001;
            }
            if (drop)
                events.removeEvent(E);
            E = next;
        }
        if (events.getNumEvents() == 0)
            continue;
        // The event is about to become bases of its own. If a neighbour holds one of its peaks as
        // an extra peak, that peak is taken away, or it would be called twice. A neighbour with a
        // single peak keeps it.
        for (ZQBandEvent* E = events.getFirstEvent(); E; E = E->getPnterToNext())
            for (ZQBase* X : {B, N}) {
                int j = -1;
                if (X->getNumPeaks() > 1 && X->findPeak(*E, j))
                    X->removeAmbiguityPeak(j);
            }
        if (events.getNumPeaks() == 1) {
            ZQPeakSequen p;
            events.getFirstEvent()->fitSinglePeak(p, false);
            baseList.insert(1, &p, &one, 1, 0.0);
        } else {
            // The expected number of bases is the gap in whole intervals: a gap of 40 with pred =
            // 12 gives 3. The floor of about 5 in pred keeps the division sound.
            fitMultiBases(static_cast<int>(gap / pred), events, lB, lN, 0.65000001, pred, 0.30000001 * pred,
                          1);
        }
    }
}

// A high single-peak base is split when three things hold: its neighbours leave room for another
// base, its area and width lie well above the trends, and no neighbour outdoes it in both area and
// height, unless the room is ample.
void ZQCapSequen::splitLargeBase()
{
    const bool longRead = baseList.getNumBases() >= 1000;
    const int oI = longRead ? 4 : 3, oA = longRead ? 4 : 3, oW = longRead ? 3 : 2;
    double cI[5], cA[5], cW[5];
    // Each trend is fitted when a base first needs it: few bases are high, and fewer still have
    // room on both sides, so most reads never need the area and width trends. Until the first
    // split the list is the one a fit made up front would read: the same coefficients, and a fit
    // that fails still returns before anything is split.
    bool haveI = false, haveShape = false;
#ifndef NDEBUG
    // Debug builds fit all three trends up front and abort if a later fit differs in a single bit
    // or comes after a split.
    double eI[5], eA[5], eW[5];
    const bool eagerI = baseList.polynomialFitInterval(oI, eI);
    const bool eagerOk =
        eagerI && baseList.polynomialFitArea(oA, eA) && baseList.polynomialFitPeakWidth(oW, eW);
    bool splitDone = false;
    auto same = [](const double* a, const double* b, int order) {
        return std::equal(a, a + order + 1, b, [](double x, double y) {
            return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
        });
    };
#endif
    for (ZQBase* B : snapshot(baseList)) {
        // Neighbours come from the list as it stands now, not from the snapshot, so the halves of
        // an earlier split are seen here.
        const ZQBase* P = left(B);
        const ZQBase* N = right(B);
        if (B->getNumPeaks() != 1 || code(B) >= 4 || !(B->getHeight(0) > refHeight) || !P || !N)
            continue;
        if (!haveI) {
            if (!baseList.polynomialFitInterval(oI, cI))
                return;
            haveI = true;
#ifndef NDEBUG
            if (splitDone || !eagerI || !same(cI, eI, oI))
                std::abort();
#endif
        }
        const double lB = loc(B);
        const double pred = synthesize(cI, oI, lB, 5.0);
        const double dL = lB - loc(P), dR = loc(N) - lB, span = dL + dR;
        const double lim = std::max(0.800000011920929 * pred, 2.0);
        // Two regular steps give a span of about 2 pred. With pred = 12, lim is 9.6: a span over
        // 33.6 needs more than 9.6 scans on each side, while a span over 31.2 is enough if each
        // side has more than 12.
        const bool room = (span > 2.799999952316284 * pred && dL > lim && dR > lim) ||
                          (span > 2.5999999046325684 * pred && dL > 1.2499999813735487 * lim &&
                           dR > 1.2499999813735487 * lim);
        if (!room)
            continue;
        if (!haveShape) {
            if (!baseList.polynomialFitArea(oA, cA) || !baseList.polynomialFitPeakWidth(oW, cW))
                return;
            haveShape = true;
#ifndef NDEBUG
            if (splitDone || !eagerOk || !same(cA, eA, oA) || !same(cW, eW, oW))
                std::abort();
#endif
        }
        const double predA = synthesize(cA, oA, lB, 0.0), predW = synthesize(cW, oW, lB, 0.0);
        const double area = B->getArea(0), sigma = B->getSigma(0), h = B->getHeight(0);
        // Area and width trade off: a base of more than twice the predicted area needs less extra
        // width than one of only one and a half times.
        const bool large = (area > 2 * predA && sigma > 1.2999999523162842 * predW) ||
                           (area > 1.5 * predA && sigma > 1.399999976158142 * predW);
        if (!large)
            continue;
        auto bigger = [&](const ZQBase* X) { return X->getArea(0) > area && X->getHeight(0) > h; };
        if (span >= 3.200000047683716 * pred || !(bigger(P) || bigger(N))) {
            baseList.split(B);
#ifndef NDEBUG
            splitDone = true;
#endif
        }
    }
}

// Removes a base that crowds its neighbours, either as a narrow fragment beside a base of the same
// code or as one of four bases squeezed into too little room. The first and last bases are never
// removed, and both trends stay as fitted before the first removal.
void ZQCapSequen::removeSplitBase()
{
    double cI[3], cW[2];
    if (!baseList.polynomialFitInterval(2, cI) || !baseList.polynomialFitPeakWidth(1, cW))
        return;
    for (ZQBase* B = baseList.firstBasePnter(1); B;) {
        ZQBase* next = right(B);
        const ZQBase* P = left(B);
        const ZQBase* N = next;
        if (B->isAmbiguious() || !P || !N) {
            B = next;
            continue;
        }
        const double lB = loc(B), lP = loc(P), lN = loc(N);
        const double predW = synthesize(cW, 1, lB, 0.0), predI = synthesize(cI, 2, lB, 5.0);
        const int c = code(B);
        const int gapL = B->getStartPnt(0) - P->getEndPnt(0), gapR = N->getStartPnt(0) - B->getEndPnt(0);
        const double span = lN - lP;
        const ZQBase* PP = left(P);
        const ZQBase* NN = right(N);
        bool remove = false;
        if (!P->isAmbiguious() && !N->isAmbiguious()) {
            const bool partner = (code(N) == c && gapR < 3) || (code(P) == c && gapL < 3);
            // With predI = 10 and predW = 4, B is a fragment if P and N are less than 12 scans
            // apart, where two steps should take about 20, and its width is under 2.
            if (partner && span < 1.2000010013580322 * predI && B->getSigma(0) < 0.5000010132789612 * predW) {
                const double lim = 1.60000001 * predI;
                // B stays if the base two places away on either side has its code and stands more
                // than 1.6 intervals from the base between: the spacing there is already wide.
                const bool keepForRunBefore = PP && code(PP) == c && lP - loc(PP) > lim;
                const bool runAfter = NN && code(NN) == c && loc(NN) - lN > lim;
                remove = !keepForRunBefore && !runAfter;
            }
        }
        // This test also applies beside ambiguous neighbours. Four bases make three steps, so
        // about 30 scans at predI = 10; if they fit in less than 23 and B starts at the same scan
        // as the base two places away, B goes.
        if (!remove && span < 1.50000001 * predI) {
            const double lim2 = 2.30000001 * predI;
            remove = (NN && N->getStartPnt(0) == B->getStartPnt(0) && loc(NN) - lP < lim2) ||
                     (PP && P->getStartPnt(0) == B->getStartPnt(0) && lN - loc(PP) < lim2);
        }
        if (remove)
            baseList.remove(B);
        B = next;
    }
}

// Handles runs of exactly three equal bases between two others. The four steps from P to B3 should
// take about four intervals; if they take less than 2.8 and the three bands nearly touch, one base
// is removed.
void ZQCapSequen::checkTripplet()
{
    double cW[2], cI[3];
    if (!baseList.polynomialFitPeakWidth(1, cW) || !baseList.polynomialFitInterval(2, cI))
        return;
    for (ZQBase* B = baseList.firstBasePnter(1); B;) {
        ZQBase* P = left(B);
        // A run is taken up only at its first base, where the base before differs. A run that
        // opens the list has no P to measure from and is passed over.
        if (!P || sameCodes(P, B) || baseList.getNumBasesContiguous(B) != 3) {
            B = right(B);
            continue;
        }
        ZQBase* B1 = right(B);
        ZQBase* B2 = right(B1);
        ZQBase* B3 = right(B2);
        // The run ends the list, so there is no outer base to measure to and nothing further to
        // examine.
        if (!B3)
            return;
        const double M = (loc(P) + loc(B3)) * 0.500001;
        const double predW = 4.0 * synthesize(cW, 1, M, 0.0);
        if (B1->getStartPnt(0) - B->getEndPnt(0) - 1 <= 2 && B2->getStartPnt(0) - B1->getEndPnt(0) - 1 <= 2 &&
            loc(B3) - loc(P) < 2.80000001 * synthesize(cI, 2, M, 5.0) && B->getSigma(0) < predW &&
            B1->getSigma(0) < predW && B2->getSigma(0) < predW) {
            if (loc(B1) > M) {
                // B1 lies past the middle, so the crowding is on the right and one of B1 and B2
                // goes: the one farther from the midpoint of B and B3. With P, B, B1, B2, B3 at
                // 100, 108, 118, 124, 132, M is 116 and m is 120, so B2 is removed.
                const double m = (loc(B) + loc(B3)) * 0.500001;
                baseList.remove(std::abs(m - loc(B1)) < std::abs(loc(B2) - m) ? B2 : B1);
            } else {
                const double m = (loc(B1) + loc(P)) * 0.500001;
                baseList.remove(std::abs(m - loc(B)) > std::abs(loc(B1) - m) ? B : B1);
            }
        }
        // B3 is never a candidate for removal, so the walk can go on from it whichever base of the
        // run was taken out.
        B = B3;
    }
}

// Sets a height threshold for each trace from the spread of its bases in the first half of the
// data, then splits single-peak bases above it when their surroundings also suggest a missing
// base.
void ZQCapSequen::splitHighPeakBase()
{
    const int S0 = m_signalStartPnt;
    // Half way through the data: with S0 = 1000 and dataEndPnt = 9000 the cast gives -4000 and the
    // limit is 5000.
    const int limit = S0 - static_cast<int>(-0.5001000165939331 * (dataEndPnt - S0));
    double threshold[4];
    {
        int n[4] = {0, 0, 0, 0};
        double sum[4] = {0, 0, 0, 0};
        for (ZQBase* b = baseList.firstBasePnter(1); b; b = right(b)) {
            if (b != baseList.firstBasePnter(1) && loc(b) > limit)
                break;
            const int c = code(b);
            if (c >= 0 && c < 4) {
                ++n[c];
                // The spread is taken about refHeight, not about the trace's own mean, because the
                // heights below are compared with refHeight too.
                sum[c] += (b->getHeight(0) - refHeight) * (b->getHeight(0) - refHeight);
            }
        }
        for (int c = 0; c < 4; ++c) {
            // One base gives no spread to divide by, so a single trace with fewer than two bases
            // calls off the whole step.
            if (n[c] <= 1)
                return;
            const double sd = std::sqrt(sum[c] / (n[c] - 1));
            const double r = sd / refHeight;
            // The more the heights scatter, the more deviations are asked for. At r = 0.25, f is
            // about 4.35 plus 0.15, so a base must exceed refHeight by about 1.125 refHeight.
            // Above r = 0.3 the factor is so large that in effect nothing on that trace is split.
            double f = (r - 0.150001) * 3.50001 + 4.000001;
            if (r > 0.200001)
                f += (r - 0.200001) * 3.0;
            if (r > 0.300001)
                f = 10000000000.0;
            threshold[c] = f * sd;
        }
    }
    auto mobInterval = [&](double x) {
        return mobilityModel ? mobilityModel->calculateInterval(x) : 3.00000001;
    };
    for (ZQBase* B : snapshot(baseList)) {
        const int c = code(B);
        if (B->getNumPeaks() != 1 || c < 0 || c >= 4 || !(B->getHeight(0) - refHeight > threshold[c]))
            continue;
        const ZQBase* P = left(B);
        const ZQBase* N = right(B);
        const bool alone = (!P || code(P) != c) && (!N || code(N) != c);
        // Two regular steps give about 2. At an end of the list the large value makes the spacing
        // test pass.
        const double rel = P && N ? (loc(N) - loc(P)) / mobInterval(loc(B)) : 999999.0;
        const double hMax =
            std::max(P ? P->getHeight(0) / refHeight : 0.0, N ? N->getHeight(0) / refHeight : 0.0);
        const double hr = B->getHeight(0) / refHeight;
        bool split = alone && (rel >= 2.2 || hMax <= 0.900000001 || hr >= 1.900000001);
        // A second chance for a base over one and a half times refHeight beside a null base. It
        // depends on null bases still being in the list, so this step must come before
        // removeNullBase.
        if (!split && P && N && B->getHeight(0) - refHeight > 0.500001 * refHeight)
            split = (code(P) == 4 && N->getNumPeaks() == 1) || (code(N) == 4 && P->getNumPeaks() == 1);
        if (split)
            baseList.split(B);
    }
}

// Drops a null base when its two plain neighbours, differing in code, stand too close together to
// have a base between them.
void ZQCapSequen::removeNullBase()
{
    // Most reads hold few null bases between plain neighbours: the trend is fitted when the first
    // one is met, over the list as it still is then, since nothing is removed before.
    double cI[4];
    enum { unfitted, fitted, unfit } trend = unfitted;
    [[maybe_unused]] const int before = baseList.getNumBases();
    for (ZQBase* B = baseList.firstBasePnter(1); B;) {
        ZQBase* next = right(B);
        const ZQBase* P = left(B);
        const ZQBase* N = next;
        if (code(B) == 4 && P && N && !P->isAmbiguious() && !N->isAmbiguious() && code(P) != code(N)) {
            assert(trend != unfitted || baseList.getNumBases() == before);
            if (trend == unfitted)
                trend = baseList.polynomialFitInterval(3, cI) ? fitted : unfit;
            if (trend == unfit)
                return;
            const double pred = synthesize(cI, 3, loc(B), 5.00000001);
            const double gap = loc(N) - loc(P);
            // Two steps should take about 24 scans at pred = 12. Below 20.4 there is no room for
            // the null base; if a neighbour shares its peak with another base, anything below 28.8
            // is enough to remove it.
            if (gap < 1.70000001 * pred ||
                (gap < 2.40000001 * pred && (P->sharesPeakWithNeighbour() || N->sharesPeakWithNeighbour())))
                baseList.remove(B);
        }
        B = next;
    }
}

// Splits a base that stands near the middle of a space meant for more than three intervals and is
// about as large in area as the larger of its neighbours, or larger.
void ZQCapSequen::splitIsolatedLargeBase()
{
    auto mobInterval = [&](double x) {
        return mobilityModel ? mobilityModel->calculateInterval(x) : 3.00000001;
    };
    for (ZQBase* B : snapshot(baseList)) {
        const ZQBase* P = left(B);
        const ZQBase* N = right(B);
        if (B->getNumPeaks() != 1 || code(B) >= 4 || !P || !N || P->getNumPeaks() != 1 ||
            N->getNumPeaks() != 1)
            continue;
        const double rel = (loc(N) - loc(P)) / mobInterval(loc(B));
        const double pos = (loc(B) - loc(P)) / (loc(N) - loc(P));
        // With neighbours at 100 and 145, an interval of 12 and B at 122, rel is 3.75 and pos
        // 0.49, so the position fits. If the neighbours coincide, pos is no usable number, but rel
        // is then 0 and fails first.
        if (rel > 3.50001 && 0.40001 < pos && pos < 0.59999 &&
            0.999999 * std::max(P->getArea(0), N->getArea(0)) < B->getArea(0))
            baseList.split(B);
    }
}

// Works on the bases lying between one distinct base and the next. Depending on their number, it
// compares chosen ones by width, height and spacing and removes those that look surplus. Other
// counts than 4, 6 and 8 or more are left alone.
void ZQCapSequen::removeDuplicatedPeakBases()
{
    const int order = baseList.getNumBases() >= 1000 ? 4 : 3;
    double cI[5];
    if (!baseList.polynomialFitInterval(order, cI))
        return;
    constexpr double third = 0.33330000333300003;
    for (ZQBase* A = baseList.firstDistinctBase(); A;) {
        ZQBase* Z = A->nextDistinctBase();
        if (!Z)
            break;
        const int n = Z->stepsFrom(A) - 1;
        if (n <= 2) {
            A = Z;
            continue;
        }
        const double lA = loc(A), lZ = loc(Z), span = lZ - lA;
        const double pred = synthesize(cI, order, (lA + lZ) * 0.500001, 5.0);
        // The room that the n + 1 steps from A to Z would take at the predicted interval.
        const double t = (n + 1) * pred;
        if (n >= 8) {
            const int m = n / 2;
            std::vector<ZQBase*> S;
            // Takes every second base, starting right after A: for n = 8 the first, third, fifth
            // and seventh. If they are all alike, the whole set is removed and the bases between
            // them stay.
            for (ZQBase* s = right(A); s && static_cast<int>(S.size()) < m;
                 s = right(s) ? right(right(s)) : nullptr)
                S.push_back(s);
            if (static_cast<int>(S.size()) == m) {
                // The distance between the neighbours of S[k] within the set, with A and Z closing
                // its ends. m is at least 4 here, so S[1] and S[m - 2] exist.
                auto d = [&](int k) {
                    if (k == 0)
                        return loc(S[1]) - lA;
                    if (k == m - 1)
                        return lZ - loc(S[static_cast<std::size_t>(m - 2)]);
                    return loc(S[static_cast<std::size_t>(k + 1)]) - loc(S[static_cast<std::size_t>(k - 1)]);
                };
                const double d0 = d(0), h0 = S[0]->getHeight(0), s0 = S[0]->getSigma(0);
                if (d0 > 0 && h0 > 0 && s0 > 0) {
                    // Each r is the mean of three ratios to S[0], which itself counts as 1. The
                    // set is regular if all of them lie within a band of 0.2.
                    double lo = 1.0, hi = 1.0;
                    for (int k = 1; k < m; ++k) {
                        const ZQBase* Sk = S[static_cast<std::size_t>(k)];
                        const double r = (d(k) * 1.0001 / d0 + Sk->getSigma(0) * 1.0001 / s0 +
                                          Sk->getHeight(0) * 1.0001 / h0) *
                                         third;
                        lo = std::min(lo, r);
                        hi = std::max(hi, r);
                    }
                    if (hi - lo < 0.200001)
                        for (ZQBase* s : S)
                            baseList.remove(s);
                }
            }
        } else if (n == 4 && 1.20001 * span < t) {
            // Five steps squeezed into less than about 4.2 intervals: one outer base is too many.
            // Ratios of 1.2, 1.3 and 1.1 average 1.2, so X4, the weaker, goes; between 0.9 and 1.1
            // neither stands out and both stay.
            ZQBase* X1 = right(A);
            ZQBase* X4 = left(Z);
            const double d1 = loc(X1) - lA, d4 = lZ - loc(X4);
            if (d4 > 0 && X4->getHeight(0) > 0 && X4->getSigma(0) > 0) {
                const double r = (X1->getSigma(0) * 1.0001 / X4->getSigma(0) +
                                  X1->getHeight(0) * 1.0001 / X4->getHeight(0) + d1 * 1.0001 / d4) *
                                 third;
                if (r > 1.10001)
                    baseList.remove(X4);
                else if (r < 0.89999)
                    baseList.remove(X1);
            }
        } else if (n == 6 && 0.750001 * span < t) {
            ZQBase* X1 = right(A);
            ZQBase* X3 = right(right(X1));
            ZQBase* X6 = left(Z);
            // Each distance spans the neighbours of one base in the row A, X1, X3, X6, Z: d3
            // belongs to X1, dA to X3 and dB to X6. rA and rB then rate X1 and X6 against X3.
            const double d3 = loc(X3) - lA, dA = loc(X6) - loc(X1), dB = lZ - loc(X3);
            if (dA > 0 && X3->getHeight(0) > 0 && X3->getSigma(0) > 0) {
                const double rA = (X1->getSigma(0) * 1.0001 / X3->getSigma(0) +
                                   X1->getHeight(0) * 1.0001 / X3->getHeight(0) + d3 * 1.0001 / dA) *
                                  third;
                const double rB = (X6->getSigma(0) * 1.0001 / X3->getSigma(0) +
                                   X6->getHeight(0) * 1.0001 / X3->getHeight(0) + dB * 1.0001 / dA) *
                                  third;
                // X3 goes if both others clearly outdo it. X1 or X6 goes only if it is weaker than
                // X3 and also than the other outer base. If none stands out, X3 goes when it has
                // the code of X1 or X6.
                if (rA > 1.10001 && rB > 1.10001)
                    baseList.remove(X3);
                else if (rA < 0.89999 && rA / rB < 0.89999)
                    baseList.remove(X1);
                else if (rB < 0.89999 && rB / rA < 0.89999)
                    baseList.remove(X6);
                else if (code(X3) == code(X1) || code(X3) == code(X6))
                    baseList.remove(X3);
            }
        }
        // All the bases removed lie strictly between A and Z, so Z is still in the list and can
        // open the next stretch.
        A = Z;
    }
}

} // namespace callplug
