// SequenceSeeding.cpp -- the seeds of a read and the filling of the gaps between them.
#include <seqfit/SeqModels.h>
#include <seqfit/ZQCapSequen.h>

#include <algorithm>
#include <cmath>

namespace seqfit {

// Seeds a base sequence from single-peak events inside a scan region, then fills the wide gaps
// between the seeds. The seeds have to be in baseList before the spacing model is fitted over
// them, and that model then sets which gaps count as wide and how many bases each may lack. A gap
// is filled with its own peaks, with a multi-base fit, or with one null base when it holds no
// event. This overload wraps the region in a SeedRun for the other one. The result is 0 without
// seeds or when a model cannot be fitted, otherwise 1.
int ZQCapSequen::initiateSeq(ZQRange region, double minHeight)
{
    SeedRun run;
    run.region = region;
    return initiateSeq(run, minHeight);
}

int ZQCapSequen::initiateSeq(const SeedRun& run, double minHeight)
{
    const ZQRange region = run.region;
    const double lowHeight = 0.80000001 * minHeight;
    const double one = 1.0;
    Cursors cur;
    cur.fill(region.getMin());
    ZQBandEvent ev;
    int seeds = 0;
    // The run's own events first, then the walk on from where the run walk left its cursors.
    std::size_t replayed = 0;
    const std::size_t replay = run.replay ? run.steps.size() : 0;
    if (replay > 0)
        cur = run.resume;
    bool walked = false;
    auto next = [&]() {
        walked = replayed >= replay;
        if (!walked) {
            // The event is rebuilt from the trace as it stands now. set ignores a range outside
            // the trace and would leave the previous event in ev, so the recorded steps must fit
            // the trace.
            const SeedRun::Step& st = run.steps[replayed++];
            ev.set(st.from, st.to, st.chnl, traces[st.chnl]);
            return true;
        }
        return findNextEvent(cur, ev, 1) != 0;
    };
    for (long step = 0; step < walkLimit() && next(); ++step) {
        // The last peak decides, not the end scan, so an event whose tail crosses the region's end
        // is still considered.
        if (ev.getLastPeakLocatn() > region.getMax())
            break;
        if (ev.getNumPeaks() == 1) {
            const double h = ev.getPeakHeight(0);
            // Peaks between 0.8 and 1 times minHeight seed only if the other channels show nothing
            // positive under them. With minHeight 100, a peak of 85 needs that silence and one of
            // 100 does not.
            bool alone = true;
            for (int c = 0; c < numTraces && c < 4 && alone; ++c)
                for (int s = ev.getStartScan(); c != ev.getChnlID() && s <= ev.getEndScan() && alone; ++s)
                    alone = !(sample(c, s) > 0);
            if (h >= minHeight || (h > lowHeight && alone)) {
                ZQPeakSequen p;
                ev.fitSinglePeak(p, 0);
                baseList.insert(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), -1,
                                1.0);
                ++seeds;
            }
        }
        // Only the channel that gave the event moves on, so events waiting on the others are still
        // met. Replayed events leave the cursors alone, since cur already holds the run's resume
        // point.
        if (walked)
            cur[static_cast<std::size_t>(ev.getChnlID())] = ev.getLastPeakLocatn() + 1;
    }
    if (seeds == 0)
        return 0;

    const int a = static_cast<int>(baseList.getPntLeft()->getLocatn(0));
    // The extra scan keeps the range from being empty: a lone seed at 500 gives 500 to 501.
    const int b = static_cast<int>(baseList.getPntRight()->getLocatn(0) + 1);
    double coef[4];
    // The seeds stay in baseList even when the fit fails and 0 is returned.
    if (!modelSpacing(a, b, coef, 3))
        return 0;
    const int n = seqEndPnt - signalStartPnt + 1;
    if (n < 2)
        return 0;
    // Read only at the doublets the gaps hold: fitted once, evaluated where asked.
    PeakWidthModel widths;
    if (!fitPeakWidth(n, 1.0, nullptr, widths))
        return 0;
    auto spacing = [&](double x) { return calculateSpacing(a, b, x, coef, 3); };
    // Widths are indexed from signalStartPnt, and the clamp holds the index within the n fitted
    // positions.
    auto widthAt = [&](int scan) {
        return widths.at(std::clamp(scan, signalStartPnt, seqEndPnt) - signalStartPnt);
    };

    ZQBase* current = baseList.getPntLeft();
    double sp = spacing(current->getLocatn(0));
    for (long gaps = 0; gaps < walkLimit(); ++gaps) {
        double locBefore = 0, locAfter = 0;
        ZQBase* B = baseList.findNextGap(current, 1.20000001 * sp, locBefore, locAfter);
        if (!B)
            return 1;
        current = B;
        const double g = locAfter - locBefore;
        ZQBandEventList events;
        findEventsInGap(locBefore, locAfter, events);
        // The local spacing is renewed at B, for judging this gap and for the limit of the next
        // search: a spacing of 10 gives a limit of 12.
        sp = spacing(B->getLocatn(0));
        ZQRange missing = determMissingBases(g, sp);
        const ZQBase* before = B->pnterToLeft();
        // The lower of the two flanking bases sets the reference, so a weak flank lowers the bar
        // for the events between.
        double refH = B->getHeight(0);
        if (before && before->getHeight(0) < refH)
            refH = before->getHeight(0);
        const double top = events.getMaxHeight();
        const double ratio = g / sp;
        // With refH 100 and a base possibly missing, a top of 32 is skipped at 1.4 spacings but
        // pursued at 1.6.
        if (missing.getMax() == 0 || (top < 0.30000001 * refH && missing.getMin() == 0) ||
            (top < 0.350000001 * refH && ratio < 1.50000001))
            continue;
        const ZQBandEvent* only = events.getNumEvents() == 1 ? events.getFirstPnter() : nullptr;
        if (only && ratio < 1.50000001 && only->getMaxHeight() < 0.50000001 * refH) {
            // Position of the event within the gap, from 0 to 1. In a gap of 14, a centroid 3
            // scans after locBefore gives 0.21, close enough to that base to be left out.
            const double place = (only->getCentroid() - locBefore) / g;
            if (place < 0.250000001 || place > 1 - 0.250000001)
                continue;
        }
        if (only && g > 2.00000001 * sp && missing.getMax() == 1 && only->getNumPeaks() == 2) {
            const double hRef = 0.850000001 * normalizedHeight;
            const double sepMin = 0.30000001 * sp;
            if (only->arePeaksWellSeprated(sepMin) && only->getFirstPeakHeight() > hRef &&
                only->getLastPeakHeight() > hRef) {
                const double depth = only->getRelativeDepthOfDipAfterPeak(0);
                // Wide, tall, well separated and deeply cut doublets score high. With spacing 10,
                // gap 22, hRef 85, both peaks 100, 6 scans apart and a dip of 50, the sum is 1.65
                // + 1.18 + 1.18 + 2.8 + 0.6, about 7.4.
                const double score =
                    1.5 * g / (2.00000001 * sp) + only->getFirstPeakHeight() / hRef +
                    only->getLastPeakHeight() / hRef +
                    1.2 * (only->getLastPeakLocatn() - only->getFirstPeakLocatn() + 1) / sepMin +
                    (depth > 0 ? 0.3 / depth : HUGE_VAL);
                const int code = only->getChnlID();
                const bool atB = B->getTraceCode(0) == code;
                const bool atBefore = before && before->getTraceCode(0) == code;
                // Two bases are assumed outright when neither flank shares the channel, from a
                // score of about 7 when one does, and not at all when both do.
                if (!(atB && atBefore) && !(score < 7.00000001 && (atB || atBefore)))
                    missing = ZQRange(2, 2);
            }
        }
        const int numPeaks = events.getNumPeaks();
        if (numPeaks >= missing.getMin() && numPeaks <= missing.getMax()) {
            if (missing.getMin() == 1 && only && only->getNumPeaks() == 2) {
                ZQBandEvent e;
                // Work on a copy, because the untouched event is still needed below if no peak is
                // cut.
                e = *only;
                const double w = widthAt(e.getSummitLocatn());
                if (w * 1.60000001 > e.getWidthAtHalfHeight()) {
                    const double d = 0.60000001 * g;
                    const double hLim = 0.750000001 * e.getMaxHeight();
                    bool cut = false;
                    if (e.getLastPeakLocatn() - locBefore < d && e.getFirstPeakHeight() < hLim &&
                        e.getFirstLobeWidth() < w) {
                        e.truncatFirstPeak();
                        cut = true;
                    }
                    // truncatLastPeak does nothing once a single peak is left, so at most one of
                    // the two goes.
                    if (locAfter - e.getLastPeakLocatn() < d && e.getLastPeakHeight() < hLim &&
                        e.getLastLobeWidth() < w) {
                        e.truncatLastPeak();
                        cut = true;
                    }
                    if (cut) {
                        ZQPeakSequen p;
                        e.fitSinglePeak(p, 0);
                        baseList.insert(std::span<const ZQPeakSequen>(&p, 1),
                                        std::span<const double>(&one, 1), B, 0.0);
                        continue;
                    }
                }
            }
            const double confidence = missing.getMin() == missing.getMax() ? 1.0 : 0.0;
            for (const ZQBandEvent* e = events.getFirstPnter(); e; e = e->getPnterToNext())
                for (const ZQPeakSequen& p : e->fitPeaks())
                    baseList.insert(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), B,
                                    confidence);
            continue;
        }
        // The nearest bound of the range is taken: with 1 to 2 missing, four peaks give 2 and none
        // gives 1. It is at least 1 here.
        const int k = numPeaks > missing.getMax() ? missing.getMax() : missing.getMin();
        double gap = g;
        // A gap of 24 with spacing 10 gives 12 for one base; for two it would be 8 and is raised
        // to 10.
        double stride = std::max(gap / (k + 1), sp);
        Cursors back, ahead;
        back.fill(static_cast<int>(locBefore + 1));
        ahead.fill(static_cast<int>(locAfter - 1));
        ZQBandEvent prevEv, nextEv;
        // The gap is measured again between the centroids of the events found outward from its two
        // ends, which can only widen the stride.
        if (findNextEvent(back, prevEv, -1) && findNextEvent(ahead, nextEv, 1)) {
            gap = nextEv.getCentroid() - prevEv.getCentroid();
            stride = std::max(stride, gap / (k + 1));
        }
        if (events.getNumEvents() > 0)
            fitMultiBases(k, events, locBefore, locAfter, 0.65000001, stride, 0.30000001 * stride, 1);
        else if (gap / sp > 2.50000001)
            insertNullBase((locBefore + locAfter) * 0.5, 1);
    }
    return 1;
}

} // namespace seqfit
