// ZQCapSequenModels.cpp -- the capillary's spacing and peak-width models, fed by its event walkers.
#include <seqfit/SeqModels.h>
#include <seqfit/adapter/ZQCapSequen.h>

#include <callkernel/MobilityNormalSums.h>
#include <math/LegPol.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace seqfit {

// Chains neighbouring good events and fits centroid distance against position as a Legendre
// series. Each chain starts at a good event and grows while the next event is good too; a rejected
// event ends it, so no pair bridges a doubtful stretch. coef must have room for order + 1 values;
// a null coef or negative order gives 0.
int ZQCapSequen::modelSpacing(int from, int to, double* coef, int order) const
{
    if (!coef || order < 0)
        return 0;
    // The height band follows normalizedHeight: at 1000 an event must lie between 750.0001 and
    // 1300.0001.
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
            // On one channel a gap below 3 scans ends the chain: after an end at 100, a start at
            // 102 breaks it and one at 103 does not.
            if (!ev2.isGoodEvent(hLo, hHi, 4) ||
                (ev2.getChnlID() == ev1.getChnlID() && ev2.getStartScan() - ev1.getEndScan() < 3) ||
                eventIsOverlapping(ev2))
                break;
            const double c1 = ev1.getCentroid();
            const double c2 = ev2.getCentroid();
            // The pair's midpoint is mapped to [-1, 1]: with from 0 and to 1000, centroids 240 and
            // 260 give t = -0.5 and d = 20. An empty range puts every pair at -1.
            const double t =
                to > from ? std::clamp(2 * ((c1 + c2) / 2 - from) / (to - from) - 1, -1.0, 1.0) : -1.0;
            const double d = c2 - c1;
            if (d > 0)
                fit.add(t, d);
            ev1 = ev2;
            // Only this channel's cursor moves past the event; the others stay put, so events
            // there that overlap it in time can still be found.
            cur[static_cast<std::size_t>(ev2.getChnlID())] = ev2.getEndScan() + 1;
        }
        if (outOfEvents)
            break;
        scan = ev2.getLastPeakLocatn() + 1;
    }
    return fit.solve(std::span<double>(coef, static_cast<std::size_t>(order + 1)));
}

// Fits spacing and channel shifts together from the same kind of chains as modelSpacing, but each
// pair also carries its two channels. Returns 0 when fewer than 30 events are found or the solve
// fails, and the previous mobilShift then stays in place.
int ZQCapSequen::modelSpacingAndMobShift()
{
    const int chnls = std::min(numTraces, 4);
    if (chnls < 1)
        return 0;
    Cursors cur;
    cur.fill(signalStartPnt);
    ZQBandEvent ev;
    int walked = 0;
    // The count is tested before the search, so a full run leaves the 30th event in ev, and the
    // fit starts behind it.
    for (; walked < 30 && findNextEvent(cur, ev, 1); ++walked)
        cur[static_cast<std::size_t>(ev.getChnlID())] = ev.getEndScan() + 1;
    if (walked < 30)
        return 0;
    int scan = ev.getEndScan() + 1;
    const double lo = 0.7500001 * normalizedHeight;
    const double hi = 1.3000001 * normalizedHeight;
    callkernel::MobilityNormalSums sums(4, 4, chnls, callkernel::kOlderMobilityPairs);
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
            // An event may start before seqEndPnt while the pair's midpoint lies past it. With the
            // range 100 to 1100, a midpoint of 1110 gives u = 1.02 and ends the chain.
            const double u = getNormalizedLocatn((c1 + c2) * 0.5);
            if (u > 1.0)
                break;
            const double d = c2 - c1;
            std::array<double, 4> P{};
            for (int k = 0; k < 4; ++k)
                P[static_cast<std::size_t>(k)] = closedLegPol(k, u);
            if (d > 0)
                sums.addPair<4, 4>(P.data(), d, e1.getChnlID(), e2.getChnlID());
            e1 = e2;
            cur[static_cast<std::size_t>(e1.getChnlID())] = e1.getEndScan() + 1;
        }
        if (outOfEvents)
            break;
        scan = e2.getLastPeakLocatn() + 1;
    }
    ZQdbVector solution(0, static_cast<int>(sums.size()) - 1);
    if (!sums.solveDamped(solution))
        return 0;
    // The model gets the same two end points that getNormalizedLocatn used for u, so the
    // coefficients are evaluated on the scale they were fitted on.
    mobilShift =
        std::make_unique<ZQMobilShift>(signalStartPnt, seqEndPnt, static_cast<short>(numTraces), 3, 3);
    mobilShift->registerResult(solution);
    return 1;
}

// widths must hold n values and is written only after a successful fit.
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
    // The earlier of the two ends bounds the walk.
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
    // The qualifier is needed: inside this member the plain name would find the member itself.
    return seqfit::fitPeakWidth(std::span<const std::vector<PeakWidthSample>>(channels), signalStartPnt,
                                normalizedHeight, n, scale, prior, model);
}

} // namespace seqfit
