// SequenceSeeding.cpp -- the start of a read's calls: seeds from the high single bands of the
// longest clean region, the expected band width along the read, and the gaps between the seeds
// filled from the band events found there.
#include <callplug/ZQCapSequen.h>

#include <algorithm>
#include <vector>

namespace callplug {

// Returns false when no band qualifies as a seed or when the width fit fails; in the second case
// the seeds already inserted stay in baseList. The region limits the seeds only, while the width
// fit uses the samples up to dataEndPnt.
bool ZQCapSequen::initiateSeq(ZQRange region, double height)
{
    const int S0 = m_signalStartPnt;
    const double one = 1.0;
    int pos[4] = {region.getMin(), region.getMin(), region.getMin(), region.getMin()};
    ZQBandEvent E;
    while (nextEventForward(pos, E) && E.getLastPeakLocatn() <= region.getMax()) {
        if (E.getNumPeaks() != 1)
            continue;
        const double h = E.getPeakHeight(0);
        bool seed = h >= height;
        // A band a little under the limit still seeds if no other channel has a positive sample
        // across its scans. With height 100, a band of 85 needs that silence and one of 80 is
        // refused.
        if (!seed && 0.80000001 * height < h && h < height) {
            seed = true;
            for (int c = 0; c < m_numChnls && seed; ++c)
                for (int t = std::max(E.getStartScan(), 0);
                     c != E.getChnlID() && t <= E.getEndScan() && t < m_numScans; ++t)
                    if (getValue(c, t) > 0) {
                        seed = false;
                        break;
                    }
        }
        if (seed) {
            ZQPeakSequen p;
            E.fitSinglePeak(p, false);
            baseList.insert(1, &p, &one, -1, 1.0);
        }
    }
    if (baseList.getNumBases() == 0)
        return false;

    // A range of fewer than two scans makes the fit fail, so past this point n - 1 is a valid
    // index into widths.
    const int n = dataEndPnt - S0 + 1;
    std::vector<double> widths(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    if (!modelingPeakWidth(widths, n, 1.0))
        return false;

    auto interval = [&](double x) {
        return mobilityModel ? mobilityModel->calculateInterval(x) : 3.00000001;
    };
    ZQBase* b = baseList.firstBasePnter(1);
    double minGap = 1.20000001 * interval(b->getLocatn(0));
    double lo = 0.0, hi = 0.0;
    while (ZQBase* w = baseList.findNextGap(b, minGap, lo, hi)) {
        // b moves to w before any continue, so a gap left unfilled is not offered again, and
        // minGap follows the interval at w.
        const ZQBase* v = w->pnterToNext(-1);
        b = w;
        const double I = interval(w->getLocatn(0));
        minGap = 1.20000001 * I;
        // A gap of 25 at interval 10 is 2.5 intervals and gives 1 to 2 missing bases; a gap of
        // 12.5 gives none.
        const ZQRange range = determMissingBases(hi - lo, I);
        int min = range.getMin(), max = range.getMax();
        // A gap with room for no base is passed over whatever it holds: its events are not sought.
        if (max == 0)
            continue;
        ZQBandEventList L;
        findEventsInGapIncludingPartial(lo, hi, L);
        const double hb = std::min(v->getHeight(0), w->getHeight(0));
        const double M = L.getMaxHeight();
        const double r = (hi - lo) / I;
        auto centroid = [](const ZQBandEvent& e) {
            return e.getCentroid(0, e.getEndScan() - e.getStartScan()) + e.getStartScan();
        };
        // Weak signal in a gap that may hold no base is ignored. Below 1.5 intervals the limit
        // rises from 0.30 to 0.35 of the lower neighbour.
        if ((M < 0.30000001 * hb && min == 0) || (M < 0.350000001 * hb && r < 1.50000001))
            continue;
        // A lone low event in the outer quarter of a short gap is passed over: between 100 and
        // 114, a centroid at 103 lies at 0.21.
        if (r < 1.50000001 && L.getNumEvents() == 1 && M < 0.50000001 * hb) {
            const double c = (centroid(*L.getFirstEvent()) - lo) / (hi - lo);
            if (c < 0.250000001 || c > 0.7499999989999999)
                continue;
        }
        // Only gaps of about 2.0 to 2.3 intervals get here, where the count says one base but two
        // high, separate peaks may argue for two.
        if (hi - lo > 2.00000001 * I && max == 1 && L.getNumEvents() == 1 && L.getNumPeaks() == 2) {
            const ZQBandEvent& e = *L.getFirstEvent();
            const double hLim = refHeight * 0.850000001;
            const double hFirst = e.getPeakHeight(0), hLast = e.getPeakHeight(e.getNumPeaks() - 1);
            if (e.arePeaksWellSeprated(0.30000001 * I) && hFirst > hLim && hLast > hLim) {
                const double score =
                    0.3 / e.getRelativeDepthOfDipAfterPeak(0) +
                    (e.getLastPeakLocatn() - e.getFirstPeakLocatn() + 1) * 1.2 / (0.30000001 * I) +
                    (hi - lo) * 1.5 / (2.00000001 * I) + hLast / hLim + hFirst / hLim;
                const bool vHas = v->getTraceCode(0) == e.getChnlID(),
                           wHas = w->getTraceCode(0) == e.getChnlID();
                // A strong score is refused only when both neighbours share the event's channel; a
                // weaker one needs both to differ from it.
                if (score >= 7.00000001 ? !(vHas && wHas) : (!vHas && !wHas))
                    min = max = 2;
            }
        }
        const int nP = L.getNumPeaks();
        if (min <= nP && nP <= max) {
            // One or more bases would fit, so a low, narrow outer peak may be dropped if the whole
            // event is not too broad. The second test rechecks the peak count, so one peak
            // remains.
            if (min == 1 && nP == 2 && L.getNumEvents() == 1) {
                ZQBandEvent& e = *L.getFirstEvent();
                const int s = std::clamp(e.getSummitLocatn(), S0, std::max(dataEndPnt, S0));
                const double wExp = widths[static_cast<std::size_t>(std::min(s - S0, n - 1))];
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
                        ZQPeakSequen p;
                        e.fitSinglePeak(p, false);
                        baseList.insert(1, &p, &one, w, 0.0);
                        continue;
                    }
                }
            }
            // The fitted peaks get 1.0 only when the gap allows exactly one count.
            const double conf = min == max ? 1.0 : 0.0;
            for (ZQBandEvent* e = L.getFirstEvent(); e; e = e->getPnterToNext())
                for (const ZQPeakSequen& p : e->fitPeaks())
                    baseList.insert(1, &p, &one, w, conf);
            continue;
        }
        // The peak count is outside the range, so the nearer bound is used, which is at least 1
        // here. A gap of 40 at interval 10 with one peak gives k = 3 and a spacing of 10.
        const int k = nP > max ? max : min;
        double sp = std::max((hi - lo) / (k + 1), I);
        double d = hi - lo;
        ZQBandEvent E1, E2;
        const int back = static_cast<int>(lo + 1.0), ahead = static_cast<int>(hi - 1.0);
        int p1[4] = {back, back, back, back}, p2[4] = {ahead, ahead, ahead, ahead};
        // The searches start one scan inside each end and look outward; the centroid distance can
        // widen the spacing but not narrow it.
        if (findNextEvent(p1, E1, -1) && findNextEvent(p2, E2, 1)) {
            d = centroid(E2) - centroid(E1);
            sp = std::max(sp, d / (k + 1));
        }
        // With no event found, a single null base goes near the middle whatever k is, and only
        // when d exceeds 2.5 intervals.
        if (L.getNumEvents() > 0)
            fitMultiBases(k, L, lo, hi, 0.65000001, sp, 0.30000001 * sp, 1);
        else if (d / I > 2.50000001)
            insertNullBase((lo + hi) * 0.500001, 1);
    }
    baseList.setSpanLimits();
    return true;
}

} // namespace callplug
