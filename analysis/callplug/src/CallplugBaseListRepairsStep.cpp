// CallplugBaseListRepairsStep.cpp -- the repairs that run over the called bases once the read is started and
// extended: a second peak that does not belong, gaps with missing bases, one band called where two
// are due, a base split off its neighbour, one base too many in a run, null bases without room,
// duplicated peaks. Each walks the list once from its first base.
#include "CallplugKernelHost.h"

#include <callplug/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace callplug {

namespace {

// Repairs the called bases by editing baseList in place, either with rules spelled out here or by
// handing the list to callkernel through a CallplugKernelHost. The rules written here weigh a base
// against its live neighbours in height, width, trace code and spacing. Spacing is measured in
// expected base intervals, which come from the mobility model, from a constant when there is no
// model, or from a polynomial fitted to the list. Steps that split bases walk a snapshot, while
// the step that deletes bases moves between anchor bases it never deletes.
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
    // The pointers stay usable only while no listed base is removed, so the loops over a snapshot
    // may split bases or drop single peaks but must not delete a base.
    std::vector<ZQBase*> out;
    for (ZQBase* b = list.firstBasePnter(1); b; b = right(b))
        out.push_back(b);
    return out;
}

} // namespace

double ZQCapSequen::synthesize(const double* coeffs, int order, double x, double floor)
{
    // Horner's scheme from the highest coefficient down, so coeffs needs order + 1 entries. With
    // {1, 2, 3}, order 2 and x = 2, v runs 3, 8, 17; a floor of 20 would return 20 instead.
    double v = 0.0;
    for (int k = order; k >= 0; --k)
        v = v * x + coeffs[k];
    return std::max(floor, v);
}

void ZQCapSequen::resolveTwoPeakBases()
{
    auto mobInterval = [&](double x) {
        return mobilityModel ? mobilityModel->calculateInterval(x) : 3.00000001;
    };
    for (ZQBase* B : snapshot(baseList)) {
        if (B->getNumPeaks() != 2)
            continue;
        // Both codes index getTrace below, so a base with a peak outside the traces is left alone.
        const int c0 = B->getTraceCode(0), c1 = B->getTraceCode(1);
        if (c0 < 0 || c0 >= m_numChnls || c1 < 0 || c1 >= m_numChnls)
            continue;
        // Heights, widths and trace levels are read before anything is removed, so both verdicts
        // rest on the same two-peak state.
        const double h0 = B->getHeight(0), h1 = B->getHeight(1);
        const double w0 = B->getSigma(0), w1 = B->getSigma(1);
        const double L0 = getTrace(c0).getXTalkRatio(), L1 = getTrace(c1).getXTalkRatio();
        const double N0 = getTrace(c0).getNoiseLevel(), N1 = getTrace(c1).getNoiseLevel();
        const ZQBase* P = left(B);
        const ZQBase* N = right(B);
        // False at either end of the list, because both neighbours must exist.
        auto neighbourHas = [&](int c) { return P && N && (code(N) == c || code(P) == c); };
        // The smaller the height lead of peak 0, the stronger the other evidence must be. Heights
        // 130 and 100 with ratios L0 = 0.2 and L1 = 0.5 pass here, since 130 > 120 and 0.25 > 0.2,
        // but fail the 1.4 height test of B1.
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
        // For positive heights the two verdicts exclude each other, as each needs its own peak to
        // be at least 1.2 times the other. Index 0 in the second removal therefore still means the
        // original peak 0.
        if (drop1)
            B->removeAmbiguityPeak(1);
        if (drop0)
            B->removeAmbiguityPeak(0);
        // The count is read again because a peak may just have gone. Two survivors become two
        // bases when they lie more than 0.35 intervals apart: at an interval of 3, a distance of
        // 1.2 splits and 1.0 does not.
        if (B->getNumPeaks() == 2 &&
            std::abs(B->getLocatn(0) - B->getLocatn(1)) / mobInterval(B->getLocatn(0)) > 0.350001)
            baseList.splitTwoPeakBase(B);
    }
}

void ZQCapSequen::fillGaps()
{
    // The host lives only for this call and gives the kernel access to this object; the list goes
    // in separately. The other forwarding repairs work the same way.
    CallplugKernelHost host{*this};
    callkernel::fillGaps(host, baseList);
}

void ZQCapSequen::splitLargeBase()
{
    CallplugKernelHost host{*this};
    callkernel::splitLargeBase(host, baseList);
}

void ZQCapSequen::removeSplitBase()
{
    CallplugKernelHost host{*this};
    callkernel::removeSplitBase(host, baseList);
}

void ZQCapSequen::checkTripplet()
{
    CallplugKernelHost host{*this};
    callkernel::checkTripplet(host, baseList);
}

void ZQCapSequen::splitHighPeakBase()
{
    const int S0 = m_signalStartPnt;
    // Subtracting a truncated negative adds about half the signal range: a start of 1000 and an
    // end of 9000 give 5000.
    const int limit = S0 - static_cast<int>(-0.5001000165939331 * (dataEndPnt - S0));
    double threshold[4];
    {
        int n[4] = {0, 0, 0, 0};
        double sum[4] = {0, 0, 0, 0};
        for (ZQBase* b = baseList.firstBasePnter(1); b; b = right(b)) {
            // The first base counts even beyond the limit. Stopping at the first later one relies
            // on the list running in order of location.
            if (b != baseList.firstBasePnter(1) && loc(b) > limit)
                break;
            const int c = code(b);
            if (c >= 0 && c < 4) {
                ++n[c];
                // The spread is taken about refHeight, not about the mean of the code's own
                // heights.
                sum[c] += (b->getHeight(0) - refHeight) * (b->getHeight(0) - refHeight);
            }
        }
        for (int c = 0; c < 4; ++c) {
            // One code with fewer than two bases in this stretch ends the whole step without a
            // split; it also keeps n - 1 from being zero.
            if (n[c] <= 1)
                return;
            const double sd = std::sqrt(sum[c] / (n[c] - 1));
            const double r = sd / refHeight;
            // The more the heights scatter, the more deviations a base must stand out. With
            // refHeight 1000 and sd 250, r is 0.25, f about 4.5 and the threshold about 1125, so
            // only bases above roughly 2125 qualify. Above r = 0.3 the huge factor in effect stops
            // splitting for that code.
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
        // Looked up in the live list, so splits made earlier in this loop count as neighbours.
        const ZQBase* P = left(B);
        const ZQBase* N = right(B);
        const bool alone = (!P || code(P) != c) && (!N || code(N) != c);
        // A missing neighbour gives a huge distance, so a base at either end of the list passes
        // the 2.2 test and needs only to be alone.
        const double rel = P && N ? (loc(N) - loc(P)) / mobInterval(loc(B)) : 999999.0;
        const double hMax =
            std::max(P ? P->getHeight(0) / refHeight : 0.0, N ? N->getHeight(0) / refHeight : 0.0);
        const double hr = B->getHeight(0) / refHeight;
        bool split = alone && (rel >= 2.2 || hMax <= 0.900000001 || hr >= 1.900000001);
        // Second way to a split, for a base next to one with code 4, which has no dye trace: 1.5
        // times refHeight is enough if the other neighbour has a single peak. The code's threshold
        // must still be passed.
        if (!split && P && N && B->getHeight(0) - refHeight > 0.500001 * refHeight)
            split = (code(P) == 4 && N->getNumPeaks() == 1) || (code(N) == 4 && P->getNumPeaks() == 1);
        if (split)
            baseList.split(B);
    }
}

void ZQCapSequen::removeNullBase()
{
    CallplugKernelHost host{*this};
    callkernel::removeNullBase(host, baseList);
}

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
        // With an interval of 10 and neighbours at 100 and 140, rel is 4. A base at 118 has pos
        // 0.45, near enough to the middle, and is split if its area at least about matches the
        // larger neighbour's.
        const double rel = (loc(N) - loc(P)) / mobInterval(loc(B));
        const double pos = (loc(B) - loc(P)) / (loc(N) - loc(P));
        if (rel > 3.50001 && 0.40001 < pos && pos < 0.59999 &&
            0.999999 * std::max(P->getArea(0), N->getArea(0)) < B->getArea(0))
            baseList.split(B);
    }
}

void ZQCapSequen::removeDuplicatedPeakBases()
{
    // Order 4 needs five coefficients, which sets the size of cI. Without a fit the list stays as
    // it is.
    const int order = baseList.getNumBases() >= 1000 ? 4 : 3;
    double cI[5];
    if (!baseList.polynomialFitInterval(order, cI))
        return;
    constexpr double third = 0.33330000333300003;
    for (ZQBase* A = baseList.firstDistinctBase(); A;) {
        ZQBase* Z = A->nextDistinctBase();
        if (!Z)
            break;
        // Counts the bases strictly between the anchors A and Z; two or fewer are left alone.
        const int n = Z->stepsFrom(A) - 1;
        if (n <= 2) {
            A = Z;
            continue;
        }
        const double lA = loc(A), lZ = loc(Z), span = lZ - lA;
        const double pred = synthesize(cI, order, (lA + lZ) * 0.500001, 5.0);
        // Length that n + 1 expected intervals would take. For n = 4 and pred = 10 it is 50, so
        // the branch for four bases acts only on spans below about 41.7.
        const double t = (n + 1) * pred;
        if (n >= 8) {
            // Collects every second base after A: for n = 8 the first, third, fifth and seventh.
            const int m = n / 2;
            std::vector<ZQBase*> S;
            for (ZQBase* s = right(A); s && static_cast<int>(S.size()) < m;
                 s = right(s) ? right(right(s)) : nullptr)
                S.push_back(s);
            if (static_cast<int>(S.size()) == m) {
                // Distance between the collected bases on either side of the k-th, with A and Z
                // standing in at the ends. As m is at least 4 here, S[1] and S[m - 2] exist.
                auto d = [&](int k) {
                    if (k == 0)
                        return loc(S[1]) - lA;
                    if (k == m - 1)
                        return lZ - loc(S[static_cast<std::size_t>(m - 2)]);
                    return loc(S[static_cast<std::size_t>(k + 1)]) - loc(S[static_cast<std::size_t>(k - 1)]);
                };
                const double d0 = d(0), h0 = S[0]->getHeight(0), s0 = S[0]->getSigma(0);
                if (d0 > 0 && h0 > 0 && s0 > 0) {
                    // Each collected base is compared with the first in spacing, width and height,
                    // whose own ratio is 1. If all mean ratios stay within 0.2 the group is
                    // uniform and is removed whole, halving a run of eight.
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
            ZQBase* X1 = right(A);
            ZQBase* X4 = left(Z);
            const double d1 = loc(X1) - lA, d4 = lZ - loc(X4);
            if (d4 > 0 && X4->getHeight(0) > 0 && X4->getSigma(0) > 0) {
                // Weighs the outer two of the four by width, height and distance to their anchor.
                // Equal widths, heights 800 and 1000 and distances 8 and 10 give about 0.87, so X1
                // goes; between 0.9 and 1.1 both stay.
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
            // Each distance spans the gap around one candidate: d3 around X1, dA around X3, dB
            // around X6.
            const double d3 = loc(X3) - lA, dA = loc(X6) - loc(X1), dB = lZ - loc(X3);
            if (dA > 0 && X3->getHeight(0) > 0 && X3->getSigma(0) > 0) {
                const double rA = (X1->getSigma(0) * 1.0001 / X3->getSigma(0) +
                                   X1->getHeight(0) * 1.0001 / X3->getHeight(0) + d3 * 1.0001 / dA) *
                                  third;
                const double rB = (X6->getSigma(0) * 1.0001 / X3->getSigma(0) +
                                   X6->getHeight(0) * 1.0001 / X3->getHeight(0) + dB * 1.0001 / dA) *
                                  third;
                // The clearly weakest of the three is removed. With no clear loser, X3 goes only
                // if it shares its code with X1 or X6.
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
        // Only bases between the anchors were removed, so Z is still in the list and can open the
        // next stretch.
        A = Z;
    }
}

} // namespace callplug
