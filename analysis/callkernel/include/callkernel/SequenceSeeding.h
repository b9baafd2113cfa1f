// SequenceSeeding.h -- the gaps between the seeds of a read filled from the band events found
// there: as many bases as the gap has room for, a doublet read as two where it stands out, a
// doublet's weak side lobe cut away, or bases fitted over the events.
#pragma once

#include <algorithm>
#include <cmath>

namespace callkernel {

/// Where the generations part in filling the gaps between seeds.
struct SeedGapRules {
    /// The middle of two scans is their sum times this: 0.5 in the older caller, 0.500001 in the newer.
    double midpoint = 0.5;
    /// The score of a high doublet alone in a gap for one base sums its terms from the gap's width
    /// on (older) or from the dip's depth on (newer), and the older one counts a dip of no depth
    /// or less as infinitely deep: the same terms, parting in the last bits.
    bool scoreFromDip = false;
};

/// Walks the gaps wider than 1.2 intervals from the list's first base and fills each. interval(x)
/// is the expected base interval at scan x; widthAt(scan) the expected band width there.
/// Host offers: kSeedGapRules; its EventList and Event types; seedEventsInGap(lo, hi, list);
/// firstEvent(list); centroid(event), in scans; refHeight(); walkLimit(); insertSingle(event, dir);
/// insertPeaks(event, near, confidence), every fitted peak of the event; findNextEvent(scan, event,
/// dir), the next event from scan over all channels; fitMulti(k, list, lo, hi, stride);
/// insertNullBase(loc); and determMissingBases(gap, interval), a range of the bases it has room for.
template <class Host, class List, class Interval, class WidthAt>
void fillSeedGaps(Host& host, List& list, const Interval& interval, const WidthAt& widthAt)
{
    constexpr SeedGapRules r = Host::kSeedGapRules;
    auto* b = list.firstBasePnter(1);
    if (!b)
        return;
    double minGap = 1.20000001 * interval(b->getLocatn(0));
    for (long gaps = 0; gaps < host.walkLimit(); ++gaps) {
        double lo = 0.0, hi = 0.0;
        auto* w = list.findNextGap(b, minGap, lo, hi);
        if (!w)
            return;
        const auto* v = w->pnterToNext(-1);
        b = w;
        const double I = interval(w->getLocatn(0));
        minGap = 1.20000001 * I;
        const auto range = host.determMissingBases(hi - lo, I);
        int min = range.getMin(), max = range.getMax();
        // A gap with room for no base is passed over whatever it holds: its events are not sought.
        if (max == 0)
            continue;
        typename Host::EventList L;
        host.seedEventsInGap(lo, hi, L);
        const double hb = v ? std::min(v->getHeight(0), w->getHeight(0)) : w->getHeight(0);
        const double M = L.getMaxHeight();
        const double ratio = (hi - lo) / I;
        if ((M < 0.30000001 * hb && min == 0) || (M < 0.350000001 * hb && ratio < 1.50000001))
            continue;
        auto* only = L.getNumEvents() == 1 ? host.firstEvent(L) : nullptr;
        if (only && ratio < 1.50000001 && M < 0.50000001 * hb) {
            const double c = (host.centroid(*only) - lo) / (hi - lo);
            if (c < 0.250000001 || c > 0.7499999989999999)
                continue;
        }
        if (only && hi - lo > 2.00000001 * I && max == 1 && only->getNumPeaks() == 2) {
            const auto& e = *only;
            const double hLim = host.refHeight() * 0.850000001;
            const double sepMin = 0.30000001 * I;
            const double hFirst = e.getPeakHeight(0), hLast = e.getPeakHeight(e.getNumPeaks() - 1);
            if (e.arePeaksWellSeprated(sepMin) && hFirst > hLim && hLast > hLim) {
                const double depth = e.getRelativeDepthOfDipAfterPeak(0);
                const double span = (e.getLastPeakLocatn() - e.getFirstPeakLocatn() + 1) * 1.2 / sepMin;
                const double wide = (hi - lo) * 1.5 / (2.00000001 * I);
                const double score = r.scoreFromDip ? 0.3 / depth + span + wide + hLast / hLim + hFirst / hLim
                                                    : wide + hFirst / hLim + hLast / hLim + span +
                                                          (depth > 0 ? 0.3 / depth : HUGE_VAL);
                const bool vHas = v && v->getTraceCode(0) == e.getChnlID();
                const bool wHas = w->getTraceCode(0) == e.getChnlID();
                if (score >= 7.00000001 ? !(vHas && wHas) : (!vHas && !wHas))
                    min = max = 2;
            }
        }
        const int nP = L.getNumPeaks();
        if (min <= nP && nP <= max) {
            if (min == 1 && nP == 2 && only) {
                auto& e = *only;
                const double wExp = widthAt(e.getSummitLocatn());
                if (e.getWidthAtHalfHeight() < 1.60000001 * wExp) {
                    const double g = 0.60000001 * (hi - lo), hq = 0.750000001 * e.getMaxHeight();
                    bool cut = false;
                    if (e.getLastPeakLocatn() - lo < g && e.getPeakHeight(0) < hq &&
                        e.getFirstLobeWidth() < wExp) {
                        e.truncatFirstPeak();
                        cut = true;
                    }
                    if (e.getNumPeaks() > 1 && hi - e.getLastPeakLocatn() < g &&
                        e.getPeakHeight(e.getNumPeaks() - 1) < hq && e.getLastLobeWidth() < wExp) {
                        e.truncatLastPeak();
                        cut = true;
                    }
                    if (cut) {
                        host.insertSingle(e, w);
                        continue;
                    }
                }
            }
            const double conf = min == max ? 1.0 : 0.0;
            for (auto* e = host.firstEvent(L); e; e = e->getPnterToNext())
                host.insertPeaks(*e, w, conf);
            continue;
        }
        const int k = nP > max ? max : min;
        double stride = std::max((hi - lo) / (k + 1), I);
        double d = hi - lo;
        typename Host::Event E1, E2;
        if (host.findNextEvent(static_cast<int>(lo + 1.0), E1, -1) &&
            host.findNextEvent(static_cast<int>(hi - 1.0), E2, 1)) {
            d = host.centroid(E2) - host.centroid(E1);
            stride = std::max(stride, d / (k + 1));
        }
        if (L.getNumEvents() > 0)
            host.fitMulti(k, L, lo, hi, stride);
        else if (d / I > 2.50000001)
            host.insertNullBase((lo + hi) * r.midpoint);
    }
}

} // namespace callkernel
