// SplitPasses.cpp -- the passes that rejoin events split too eagerly and split events fused from two bands.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cmath>

namespace seqfit {

// Edits the traces so that event boundaries agree better with the base spacing. One pass bridges a
// one-scan break between two single-peak events, one cuts an event whose valley is covered by
// another channel, and one cuts a broad flank reaching toward a distant neighbour. The passes need
// mobilShift, compare positions with the channel shifts removed, and report their writes through
// noteWrite. Each returns its number of changes; those beyond seqEndPnt are made but not counted.
double ZQCapSequen::sampleAt(int c, double scan) const
{
    // Compared as a double first: a cast of a far-off or NaN position is not defined.
    if (!(scan > -1.0) || scan >= numData)
        return 0.0;
    // The cast drops the fraction, so callers that want the nearest scan add 0.5 first.
    return sample(c, static_cast<int>(scan));
}

// Writes outside the channels, the signal or the data are dropped silently, so the passes can
// write beside a dip without checking the edges themselves.
void ZQCapSequen::put(int c, int scan, double v)
{
    if (validChannel(c) && inSignal(scan) && scan >= 0 && scan < numData) {
        traces[c][scan] = v;
        noteWrite(c, scan, scan);
    }
}

// Rejoins two neighbouring one-peak events on one channel when the events around them leave room
// for only one base.
int ZQCapSequen::undoOverdoOfsplitMultiPeakEvents()
{
    if (!mobilShift)
        return 0;
    const double lvl = 0.7000001 * normalizedHeight;
    int count = 0;
    for (int c = 0; c < numTraces && c < 4; ++c) {
        int scan = signalStartPnt;
        ZQBandEvent a, b, n, p;
        for (long step = 0; step < walkLimit() && findFirstEvent(c, scan, a); ++step) {
            const int e = a.getEndScan();
            // Moved on before the tests, so each continue below still makes progress; once b is
            // examined the scan passes it too, and b does not open a pair of its own.
            scan = e + 1;
            if (e + 2 > signalEndPnt || !(sample(c, e + 2) > 0) || a.getNumPeaks() != 1)
                continue;
            if (!findFirstEvent(c, e + 1, b) || b.getNumPeaks() != 1)
                continue;
            scan = b.getEndScan() + 1;
            Cursors cur;
            cur.fill(b.getEndScan() + 1);
            if (!findNextEvent(cur, n, 1))
                continue;
            cur.fill(a.getStartScan() - 1);
            if (!findNextEvent(cur, p, -1))
                continue;
            const double t = e + 1.0;
            const double interval = intervalAt(t);
            // The cap keeps tall fragments from asking too much: with normalizedHeight 100, a
            // fragment of 90 needs a neighbour above 70, not above 90.
            const double hA = std::min(a.getMaxHeight(), lvl);
            const double hB = std::min(b.getMaxHeight(), lvl);
            const double gap = (n.getFirstPeakLocatn() - shiftAt(t, n.getChnlID())) -
                               (p.getLastPeakLocatn() - shiftAt(t, p.getChnlID()));
            // With an interval of 10, the outer neighbours must be less than about 23 scans apart.
            // A neighbour on the same channel within 3 scans prevents the join.
            const bool join = n.getFirstPeakHeight() > hB && p.getLastPeakHeight() > hA &&
                              gap < 2.3000001 * interval &&
                              !(p.getChnlID() == c && a.getStartScan() - p.getEndScan() < 4) &&
                              !(n.getChnlID() == c && n.getStartScan() - b.getEndScan() < 4);
            if (!join)
                continue;
            // Ends of 40 and 50 are bridged at 36, which closes the break yet stays below both
            // sides.
            put(c, e + 1, 0.9 * std::min(sample(c, e), sample(c, e + 2)));
            if (e <= seqEndPnt)
                ++count;
        }
    }
    return count;
}

// Cuts an event between its outer peaks when its valley is low and another channel is clearly
// stronger there.
int ZQCapSequen::splitCamel()
{
    if (!mobilShift)
        return 0;
    int count = 0;
    PassWalk walk(*this);
    ZQBandEvent ev;
    while (walk.next(ev)) {
        const int ch = ev.getChnlID();
        const int n = ev.getNumPeaks();
        if (n < 2)
            continue;
        const double t = ev.getSummitLocatn();
        if (!(ev.getLastPeakLocatn() - ev.getFirstPeakLocatn() > 0.6000001 * intervalAt(t)))
            continue;
        // With more than two peaks the inner ones count as part of the valley, so the highest of
        // them sets its level.
        double valley = ev.getDipHeightAfterPeak(0);
        for (int k = 1; k <= n - 2; ++k)
            valley = std::max(valley, ev.getPeakHeight(k));
        const double ends = std::min(ev.getFirstPeakHeight(), ev.getLastPeakHeight());
        if (!(0.8000001 * ends > valley))
            continue;
        // Strongest sample of any channel at one place on the run: the event's shift is taken off
        // y and each channel's own is added. A valley of 40 needs more than about 50 here.
        auto cover = [&](double y) {
            double best = 0.0;
            for (int c = 0; c < numTraces && c < 4; ++c)
                best = std::max(best, sampleAt(c, y - shiftAt(t, ch) + shiftAt(t, c) + 0.5));
            return best;
        };
        bool split = cover(ev.getDipLocatnAfterPeak(0)) * 0.8000001 > valley;
        for (int k = 1; split && k <= n - 2; ++k)
            split = !(cover(ev.getPeakLocatn(k)) * 0.8000001 < valley);
        if (!split)
            continue;
        const int d = ev.getDipLocatnAfterPeak(0);
        if (n == 2) {
            // The cut slopes into the zero: samples of 60 two scans out on each side leave 30, 0,
            // 30 around the dip.
            const double after = 0.5 * sample(ch, d + 2);
            const double before = 0.5 * sample(ch, d - 2);
            put(ch, d, 0.0);
            put(ch, d + 1, after);
            put(ch, d - 1, before);
        } else {
            // The inner peaks are wiped out, while the first and last dip keep their samples.
            for (int s = d + 1; s < ev.getDipLocatnAfterPeak(n - 2); ++s)
                put(ch, s, 0.0);
        }
        if (ev.getStartScan() <= seqEndPnt)
            ++count;
    }
    return count;
}

// Looks on each side of a one-peak event for a neighbour more than 1.8 intervals away and, if the
// signal halfway there is still high, cuts the flank off as an event of its own.
int ZQCapSequen::splitShoulder()
{
    if (!mobilShift)
        return 0;
    int count = 0;
    PassWalk walk(*this);
    ZQBandEvent ev, nb;
    while (walk.next(ev)) {
        const int ch = ev.getChnlID();
        if (ev.getNumPeaks() != 1)
            continue;
        const int peak = ev.getPeakLocatn(0);
        const double t = ev.getSummitLocatn();
        const double lim = 1.8000001 * intervalAt(t);
        const double hLim = 0.35000001 * ev.getMaxHeight();
        const double own = t - shiftAt(t, ch);
        const bool counts = ev.getStartScan() <= seqEndPnt;
        Cursors side;
        side.fill(peak - 1);
        if (findNextEvent(side, nb, -1) &&
            own - (nb.getLastPeakLocatn() - shiftAt(t, nb.getChnlID())) > lim) {
            // m is halfway to the neighbour and m2 halfway back to the summit: with peaks at 100
            // and 120 they are 110 and 115.
            const int m = static_cast<int>((nb.getLastPeakLocatn() + t) * 0.5 + 0.5);
            const double v = sample(ch, m);
            const int m2 = static_cast<int>((m + t) * 0.5 + 0.5);
            // The neighbour's own channel must read exactly zero at m, and the flank must exceed
            // 0.35 of the event's height.
            if (v > hLim && m2 > m && sample(nb.getChnlID(), m) == 0.0) {
                put(ch, m2, 0.8000001 * v);
                traces[ch].replaceWithParabola(m, m2, 0.0);
                // replaceWithParabola writes to the trace directly, not through put, so its span
                // is noted here.
                noteWrite(ch, m, m2);
                if (counts)
                    ++count;
            }
        }
        side.fill(peak + 1);
        if (findNextEvent(side, nb, 1) &&
            (nb.getFirstPeakLocatn() - shiftAt(t, nb.getChnlID())) - own > lim) {
            // Mirror image of the left side: with peaks at 120 and 140, m is 130 and m2 is 125.
            const int m = static_cast<int>((nb.getFirstPeakLocatn() + t) * 0.5 + 0.5);
            const double v = sample(ch, m);
            const int m2 = static_cast<int>((m + t) * 0.5 + 0.5);
            if (v > hLim && m2 < m && sample(nb.getChnlID(), m) == 0.0) {
                put(ch, m2, 0.8000001 * v);
                traces[ch].replaceWithParabola(m2, m, 0.0);
                noteWrite(ch, m2, m);
                if (counts)
                    ++count;
            }
        }
    }
    return count;
}

} // namespace seqfit
