// ZQCapSequenModels.cpp -- the capillary's spacing and peak-width models, fed by its event walkers.
#include <seqfit/SeqModels.h>
#include <seqfit/ZQCapSequen.h>

#include <math/LegPol.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace seqfit {

namespace {

// One pair's terms of the mobility model's normal equations: the row of the pair is v = P (the
// spacing block), minus P in the first event's channel block and plus P in the second's (channel 0
// has none). With every term finite only the blocks where v is not zero are added, v_i v_j as
// +-(P_k P_l) and d v_i as +-(d P_k): a sign changes no product's value, and the zeros left out
// leave the sums as they are (a sum that starts at +0.0 never becomes -0.0). A NaN or infinite term
// reaches every entry it reaches in the full product.
void addSpacingPair(std::array<double, 16 * 16>& A, std::array<double, 16>& b, const std::array<double, 4>& P,
                    double d, int c1, int c2, int K, bool finite)
{
    if (!finite) {
        std::array<double, 16> v{};
        for (int k = 0; k < 4; ++k) {
            const double p = P[static_cast<std::size_t>(k)];
            v[static_cast<std::size_t>(k)] = p;
            if (c1 > 0)
                v[static_cast<std::size_t>(4 * c1 + k)] -= p;
            if (c2 > 0)
                v[static_cast<std::size_t>(4 * c2 + k)] += p;
        }
        for (int i = 0; i < K; ++i) {
            b[static_cast<std::size_t>(i)] += d * v[static_cast<std::size_t>(i)];
            for (int j = 0; j < K; ++j)
                A[static_cast<std::size_t>(16 * i + j)] +=
                    v[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(j)];
        }
        return;
    }
    // The channel blocks and their signs; the same channel twice cancels.
    std::array<int, 3> block{0, 0, 0};
    std::array<bool, 3> negative{false, false, false};
    int n = 1;
    if (c1 > 0 && c1 != c2) {
        block[static_cast<std::size_t>(n)] = c1;
        negative[static_cast<std::size_t>(n++)] = true;
    }
    if (c2 > 0 && c2 != c1)
        block[static_cast<std::size_t>(n++)] = c2;
    // The products and their negatives, row by row.
    std::array<double, 16> PP, negPP;
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) {
            const double q = P[static_cast<std::size_t>(k)] * P[static_cast<std::size_t>(l)];
            PP[static_cast<std::size_t>(4 * k + l)] = q;
            negPP[static_cast<std::size_t>(4 * k + l)] = -q;
        }
    for (int x = 0; x < n; ++x) {
        const int r = 4 * block[static_cast<std::size_t>(x)];
        const bool nx = negative[static_cast<std::size_t>(x)];
        for (int k = 0; k < 4; ++k) {
            const double dp = d * P[static_cast<std::size_t>(k)];
            b[static_cast<std::size_t>(r + k)] += nx ? -dp : dp;
        }
        for (int y = 0; y < n; ++y) {
            const double* q = nx != negative[static_cast<std::size_t>(y)] ? negPP.data() : PP.data();
            double* row = &A[static_cast<std::size_t>(16 * r + 4 * block[static_cast<std::size_t>(y)])];
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l)
                    row[16 * k + l] += q[4 * k + l];
        }
    }
}

} // namespace

int ZQCapSequen::modelSpacing(int from, int to, double* coef, int order) const
{
    if (!coef || order < 0)
        return 0;
    const double hLo = 0.7500001 * normalizedHeight;
    const double hHi = 1.3000001 * normalizedHeight;
    LegendreRidge fit(order);
    int scan = from;
    ZQBandEvent ev1, ev2;
    for (long chain = 0; chain < walkLimit() && findNextGoodEvent(scan, hLo, hHi, 4, ev1); ++chain) {
        Cursors cur;
        cur.fill(ev1.getSummitLocatn() + 1);
        bool outOfEvents = false;
        for (long step = 0;; ++step) {
            if (step >= walkLimit() || !findNextEvent(cur, ev2, 1)) {
                outOfEvents = true;
                break;
            }
            if (!ev2.isGoodEvent(hLo, hHi, 4) ||
                (ev2.getChnlID() == ev1.getChnlID() && ev2.getStartScan() - ev1.getEndScan() < 3) ||
                eventIsOverlapping(ev2))
                break;
            const double c1 = ev1.getCentroid();
            const double c2 = ev2.getCentroid();
            const double t =
                to > from ? std::clamp(2 * ((c1 + c2) / 2 - from) / (to - from) - 1, -1.0, 1.0) : -1.0;
            const double d = c2 - c1;
            if (d > 0)
                fit.add(t, d);
            ev1 = ev2;
            cur[static_cast<std::size_t>(ev2.getChnlID())] = ev2.getEndScan() + 1;
        }
        if (outOfEvents)
            break;
        scan = ev2.getLastPeakLocatn() + 1;
    }
    return fit.solve(std::span<double>(coef, static_cast<std::size_t>(order + 1)));
}

int ZQCapSequen::modelSpacingAndMobShift()
{
    const int chnls = std::min(numTraces, 4);
    if (chnls < 1)
        return 0;
    Cursors cur;
    cur.fill(signalStartPnt);
    ZQBandEvent ev;
    int walked = 0;
    for (; walked < 30 && findNextEvent(cur, ev, 1); ++walked)
        cur[static_cast<std::size_t>(ev.getChnlID())] = ev.getEndScan() + 1;
    if (walked < 30)
        return 0;
    int scan = ev.getEndScan() + 1;
    const int K = 4 * chnls;
    ZQdbMatrix A(0, K - 1, 0, K - 1);
    ZQdbVector b(0, K - 1);
    const double lo = 0.7500001 * normalizedHeight;
    const double hi = 1.3000001 * normalizedHeight;
    // The normal equations, summed pair by pair in plain arrays (16 x 16 at most) and handed to the
    // matrix at the end: each entry receives the same additions in the same order.
    std::array<double, 16 * 16> sumA{};
    std::array<double, 16> sumB{};
    ZQBandEvent e1, e2;
    for (long chain = 0; chain < walkLimit(); ++chain) {
        if (!findNextGoodEvent(scan, lo, hi, 4, e1) || e1.getStartScan() > seqEndPnt)
            break;
        cur.fill(e1.getSummitLocatn() + 1);
        bool outOfEvents = false;
        for (long step = 0;; ++step) {
            if (step >= walkLimit() || !findNextEvent(cur, e2, 1)) {
                outOfEvents = true;
                break;
            }
            // The overlap test walks the other channels: it comes last, after the tests that read
            // only the event (all of them pure, so their order changes no answer).
            if (e2.getStartScan() > seqEndPnt || !e2.isGoodEvent(lo, hi, 4) ||
                (e2.getChnlID() == e1.getChnlID() && e2.getStartScan() - e1.getEndScan() < 3) ||
                eventIsOverlapping(e2))
                break;
            const double c1 = e1.getCentroid();
            const double c2 = e2.getCentroid();
            const double u = getNormalizedLocatn((c1 + c2) * 0.5);
            if (u > 1.0)
                break;
            const double d = c2 - c1;
            std::array<double, 4> P{};
            bool finite = std::isfinite(d);
            for (int k = 0; k < 4; ++k) {
                P[static_cast<std::size_t>(k)] = closedLegPol(k, u);
                finite = finite && std::isfinite(P[static_cast<std::size_t>(k)]);
            }
            if (d > 0)
                addSpacingPair(sumA, sumB, P, d, e1.getChnlID(), e2.getChnlID(), K, finite);
            e1 = e2;
            cur[static_cast<std::size_t>(e1.getChnlID())] = e1.getEndScan() + 1;
        }
        if (outOfEvents)
            break;
        scan = e2.getLastPeakLocatn() + 1;
    }
    for (int i = 0; i < K; ++i) {
        b(i) = sumB[static_cast<std::size_t>(i)];
        for (int j = 0; j < K; ++j)
            A(i, j) = sumA[static_cast<std::size_t>(16 * i + j)];
    }
    double trace = 0.0;
    for (int i = 0; i < K; ++i)
        trace += A(i, i);
    trace /= K;
    if (!(trace > 0.0))
        return 0;
    for (int i = 0; i < K; ++i)
        A(i, i) += 0.010000001 * trace;
    ZQdbMatrix inverse(0, K - 1, 0, K - 1);
    if (!inverse.beInverseOf(A))
        return 0;
    ZQdbVector solution(0, K - 1);
    solution.beProductOf(inverse, b);
    mobilShift =
        std::make_unique<ZQMobilShift>(signalStartPnt, seqEndPnt, static_cast<short>(numTraces), 3, 3);
    mobilShift->registerResult(solution);
    return 1;
}

int ZQCapSequen::modelingPeakWidth(double* widths, int n, double scale, const double* prior) const
{
    if (!widths)
        return 0;
    PeakWidthModel model;
    if (!fitPeakWidth(n, scale, prior, model))
        return 0;
    model.evaluate(std::span<double>(widths, static_cast<std::size_t>(n)));
    return 1;
}

int ZQCapSequen::fitPeakWidth(int n, double scale, const double* prior, PeakWidthModel& model) const
{
    if (n < 2)
        return 0;
    // Only what the model reads of each event is kept; one event's storage serves the whole walk.
    std::vector<std::vector<PeakWidthSample>> channels(static_cast<std::size_t>(std::min(numTraces, 4)));
    const int hi = std::min(seqEndPnt, signalEndPnt);
    ZQBandEvent ev;
    for (int c = 0; c < static_cast<int>(channels.size()); ++c) {
        int scan = signalStartPnt;
        for (long step = 0; step < walkLimit() && findFirstEvent(scan, traces[c], c, signalStartPnt, hi, ev);
             ++step) {
            channels[static_cast<std::size_t>(c)].push_back(peakWidthSample(ev, normalizedHeight));
            scan = ev.getEndScan() + 1;
        }
    }
    return seqfit::fitPeakWidth(std::span<const std::vector<PeakWidthSample>>(channels), signalStartPnt,
                                normalizedHeight, n, scale, prior, model);
}

} // namespace seqfit
