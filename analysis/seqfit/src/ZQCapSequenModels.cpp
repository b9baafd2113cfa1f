// ZQCapSequenModels.cpp -- the capillary's spacing and peak-width models, fed by its event walkers.
#include <seqfit/SeqModels.h>
#include <seqfit/ZQCapSequen.h>

#include <algorithm>
#include <span>
#include <vector>

namespace seqfit {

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
            if (eventIsOverlapping(ev2) || !ev2.isGoodEvent(hLo, hHi, 4) ||
                (ev2.getChnlID() == ev1.getChnlID() && ev2.getStartScan() - ev1.getEndScan() < 3))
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

int ZQCapSequen::modelingPeakWidth(double* widths, int n, double scale, const double* prior) const
{
    if (!widths || n < 2)
        return 0;
    std::vector<std::vector<ZQBandEvent>> channels(static_cast<std::size_t>(std::min(numTraces, 4)));
    const int hi = std::min(seqEndPnt, signalEndPnt);
    for (int c = 0; c < static_cast<int>(channels.size()); ++c) {
        int scan = signalStartPnt;
        ZQBandEvent ev;
        for (long step = 0; step < walkLimit() && findFirstEvent(scan, traces[c], c, signalStartPnt, hi, ev);
             ++step) {
            channels[static_cast<std::size_t>(c)].push_back(ev);
            scan = ev.getEndScan() + 1;
        }
    }
    return seqfit::modelingPeakWidth(channels, signalStartPnt, normalizedHeight,
                                     std::span<double>(widths, static_cast<std::size_t>(n)), scale, prior);
}

} // namespace seqfit
