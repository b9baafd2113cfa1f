// SideLobes.cpp -- removal of weak side lobes at the ends of multi-peak band events: a lobe and its main
// peak become one synthetic peak.
#include <callplug/adapter/ZQCapSequen.h>

#include "ForwardWalk.h"

#include <algorithm>

namespace callplug {

// Merges a weak first or last peak of a multi-peak band event into the peak beside it.
// removeSidelobes walks the events of all channels, finds the neighbour before and after each one,
// and asks endPeakIsSidelobe about the first peak and then the last. A yes makes the trace rewrite
// the lobe and its main peak as one synthetic peak. The decision combines height, distance in
// local peak intervals and, where a neighbour exists on the lobe's side, positions corrected for
// the channels' mobility shifts.
int ZQCapSequen::removeSidelobes()
{
    int count = 0;
    ForwardWalk walk(*this);
    // The neighbours keep their sample storage from event to event; one not found is the empty event.
    const ZQBandEvent none;
    ZQBandEvent prevFound, nextFound;
    while (const ZQBandEvent* found = walk.next()) {
        const ZQBandEvent& e = *found;
        const int cE = e.getChnlID();
        const int n = e.getNumPeaks();
        // A lobe needs a second peak to merge into, and the calls below read peak n - 2 and the
        // dips between peaks.
        if (n <= 1)
            continue;
        const double I = model().calculateInterval(e.getSummitLocatn());
        // Neighbours; the event's own channel searches from its ends so that it never finds itself.
        // The walk's events usually tell both without a search.
        int around[4];
        const ZQBandEvent* b = nullptr;
        if (!walk.eventBeforeStart(e, b)) {
            std::fill_n(around, 4, e.getFirstPeakLocatn() - 1);
            around[cE] = e.getStartScan() - 1;
            b = findNextEvent(around, prevFound, -1) ? &prevFound : nullptr;
        }
        const ZQBandEvent& prev = b != nullptr ? *b : none;
        std::fill_n(around, 4, e.getLastPeakLocatn() + 1);
        around[cE] = e.getEndScan() + 1;
        const ZQBandEvent* a = nullptr;
        if (!walk.eventAfter(around, a))
            a = findNextEvent(around, nextFound, 1) ? &nextFound : nullptr;
        const ZQBandEvent& next = a != nullptr ? *a : none;

        ZQTraceSequen& trace = getTrace(cE);
        // An empty prev starts at -1 and so is counted.
        const bool counted = prev.getStartScan() <= dataEndPnt;
        if (endPeakIsSidelobe(e, 0, e.getPeakHeight(0), I, prev, next, 1)) {
            // With more than two peaks the rewrite stops one scan short of the dip behind the main
            // peak, so the later peaks stay: a dip at 118 ends the stretch at 117. With two peaks
            // the whole event is rewritten.
            const int b = n > 2 ? e.getDipLocatnAfterPeak(1) - 1 : e.getEndScan();
            trace.synthSinglePeak(e.getStartScan(), b);
            samplesChanged(cE, e.getStartScan(), b);
            // The edit is made either way; only the count depends on where the previous event
            // starts. An event with a lobe at both ends can add two.
            if (counted)
                ++count;
        }
        if (endPeakIsSidelobe(e, n - 1, e.getPeakHeight(n - 1), I, prev, next, -1)) {
            // Mirror of the front case: the dip after peak n - 3 lies just before the main peak n
            // - 2, so the stretch starts one scan past it.
            const int a = n > 2 ? e.getDipLocatnAfterPeak(n - 3) + 1 : e.getStartScan();
            trace.synthSinglePeak(a, e.getEndScan());
            samplesChanged(cE, a, e.getEndScan());
            if (counted)
                ++count;
        }
    }
    return count;
}

// Peak k is the end peak under test and k + dir its main peak, so e must have at least two peaks.
// dir is 1 for the first peak, judged against prev, and -1 for the last, judged against next.
bool ZQCapSequen::endPeakIsSidelobe(const ZQBandEvent& e, int k, double hk, double I, const ZQBandEvent& prev,
                                    const ZQBandEvent& next, int dir) const
{
    const double H = refHeight;
    const int cE = e.getChnlID();
    const double hn = e.getPeakHeight(k + dir);
    const int pk = e.getPeakLocatn(k), pn = e.getPeakLocatn(k + dir);
    // Multiplying by dir makes the distance positive at both ends: peaks at 140 and 128 with dir
    // -1 give 12.
    const double dd = static_cast<double>(pn - pk) * dir;
    // Half the main peak's height, capped at 0.6 of the reference height: with H = 1, hn = 0.8
    // gives 0.4, but hn = 2 gives 0.6.
    const double lvl = std::min(0.50000001 * hn, 0.60000001 * H);

    // How much of the stretch between lobe and main peak another channel rises over.
    const int from = dir == 1 ? e.getPeakLocatn(0) + 1 : e.getPeakLocatn(k - 1) + 1;
    const int to = dir == 1 ? e.getPeakLocatn(1) - 1 : e.getLastPeakLocatn() - 1;
    int over = 0, len = 0;
    for (int t = std::max(from, 0); t <= to && t < m_numScans; ++t) {
        ++len;
        const double own = getValue(cE, t);
        for (int c = 0; c < m_numChnls; ++c)
            if (c != cE && getValue(c, t) > own) {
                // A scan counts once, however many channels rise above this one there.
                ++over;
                break;
            }
    }
    // Peaks on adjacent scans leave len at 0, and the strict comparison then makes covered false.
    const bool covered = over > 0.40000001 * len;

    // With H = hn = 1, lvl is 0.5: a lobe of 0.4 passes A1 only within 1.2 intervals, while one of
    // 0.14 passes A2 at any distance.
    const bool A1 = hk < lvl && dd < 1.20000001 * I;
    const bool A2 = 0.30000001 * lvl > hk;
    const bool A3 = dd < 0.70000001 * I && 0.70000001 * hn > hk && covered;

    const ZQBandEvent& O = dir == 1 ? prev : next;
    const int cO = O.getChnlID();
    // With no neighbour on the lobe's side the event's own shape decides alone, and O's peaks are
    // never read. With one, A1 and A2 no longer suffice by themselves.
    if (cO < 0)
        return A1 || A2 || A3;
    if (A3)
        return true;

    const ZQMobilShift& mm = model();
    const double S = e.getSummitLocatn();
    const double shE = mm.calculateMobShift(S, cE);
    // The neighbour on the far side may still be missing; its shift is then 0 and no negative
    // channel is passed on.
    const double shP = prev.getChnlID() < 0 ? 0.0 : mm.calculateMobShift(S, prev.getChnlID());
    const double shN = next.getChnlID() < 0 ? 0.0 : mm.calculateMobShift(S, next.getChnlID());
    const double corr = dir == 1 ? shE - shP : shE - shN;
    // Distance from the neighbour's nearest peak to the main peak, not to the lobe, in intervals.
    // With peaks at 130 and 112, corr 2 and I 12 it is 16 / 12, about 1.33.
    const double dO = dir == 1 ? ((e.getPeakLocatn(1) - prev.getLastPeakLocatn()) - corr) / I
                               : ((next.getFirstPeakLocatn() - e.getPeakLocatn(k - 1)) + corr) / I;
    const int nO = O.getNumPeaks();
    const double hO = dir == 1 ? O.getPeakHeight(nO - 1) : O.getPeakHeight(0);
    const int k2 = dir == 1 ? nO - 2 : 1;
    const double h2 = O.getPeakHeight(k2);
    const int p2 = O.getPeakLocatn(k2);
    const double wE = dir == 1 ? e.getFirstLobeWidth() : e.getLastLobeWidth();
    // This is the lobe at the event's other end, which is the main peak only when the event has
    // two peaks.
    const double wF = dir == 1 ? e.getLastLobeWidth() : e.getFirstLobeWidth();
    const double dip = e.getDipHeightAfterPeak(dir == 1 ? 0 : k - 1);
    // The neighbour's height at the lobe's place, moved into the neighbour's channel and rounded:
    // pk 118 with corr 2.3 reads scan 116.
    const double vO = O.getHeight(static_cast<int>(pk + 0.500001 - corr));
    const bool bothNeighbours = prev.getChnlID() >= 0 && next.getChnlID() >= 0;
    // When a neighbour is missing the gap is 0, so the upper limits on gN below hold by
    // themselves.
    const double gN =
        bothNeighbours ? ((next.getFirstPeakLocatn() - shN) - prev.getLastPeakLocatn() + shP) / I : 0.0;

    const bool low = A1 || A2;
    // One true entry is enough. In F2, k == 2 can hold only for the last peak of a three-peak
    // event, since the first peak has k = 0.
    const bool rules[] = {
        /* B1 */ low && vO >= 1.350000001 * hk,
        /* B2 */ low && nO == 1 && O.getPeakHeight(0) > 0.70000001 * H && dO < 1.50000001 &&
            wE < 0.250000001 * I && cO != cE,
        /* C1 */ hk < hn && nO == 1 && dip > 0.80000001 * hk && dO < 1.40000001,
        /* C2 */ dd < 0.50000001 * I && hk < hO && 0.750000001 * hn > hk && dip > 0.750000001 * hk &&
            dO<1.40000001,
               /* C3 */ nO> 1 &&
            0.70000001 * H > hk && h2 > hk && hO > hk && h2 > hO && ((pn + corr - p2) * dir) / I < 1.40000001,
        /* C4 */ dO < 1.30000001 && 0.750000001 * H > hk && 0.70000001 * hn > hk,
        /* C5 */ dO < 1.50000001 && 0.60000001 * H > hk && hk < 0.50000001 * hn,
        /* D1 */ dO < 0.850000001 && 0.80000001 * hn > hk && hO > 0.80000001 * H,
        /* D2 */ dO < 1.250000001 && 1.00000001 * hO > hk && 0.70000001 * hn > hk,
        /* D3 */ dO < 1.150000001 && 1.10000001 * hO > hk && 0.70000001 * hn > hk,
        /* E1 */ dO < 1.200000001 && 0.25000001 * wF > wE,
        /* E2 */ 0.75000001 * hn > hk && 0.25000001 * wF > wE && dO < 1.250000001,
        /* E3 */ dO < 1.550000001 && 0.750000001 * hO > hk && 0.45000001 * hn > hk,
        /* F1 */ dO < 1.250000001 && 0.55000001 * wF > wE && 0.85000001 * hn > hk && gN < 2.35000000001,
        /* F2 */ dO < 1.400000001 && gN < 3.2500000001 && k == 2 && 0.70000001 * hn > hk,
        /* F3 */ dO < 1.330000001 && gN < 2.5500000001 && 0.85000001 * hn > hk && 1.9000001 * hO > hk &&
            (1.00000001 * hO > hk || nO == 1),
        /* F4 */ dO < 1.150000001 && gN < 2.3000000001 && 0.50000001 * wF > wE,
        /* F5 */ dO < 1.420000001 && gN < 2.27000000001 && 0.630000001 * wF > wE &&
            m_signalStartPnt + 30 * I < S && (next.getChnlID() == cE || prev.getChnlID() == cE),
        /* F6 */ dO < 1.20000001 && 1.3000000001 * hk < hO && 0.450000001 * wF > wE && cO == cE && nO > 1,
    };
    return std::any_of(std::begin(rules), std::end(rules), [](bool b) { return b; });
}

} // namespace callplug
