// Orthodontia.cpp -- members outside the pipeline: deleting low covered events and recentring lopsided single peaks.
#include <seqfit/adapter/ZQCapSequen.h>

#include <cmath>

namespace seqfit {

// Walks the events left to right and kills a low one when some other channel, moved by the
// mobility shift, is strictly higher at each scan of its span. Returns the number killed, or 0
// without a mobility model.
int ZQCapSequen::deLowCoveredPeaks()
{
    if (!mobilShift)
        return 0;
    const double low = 0.6000001 * normalizedHeight;
    int count = 0;
    Cursors cur;
    cur.fill(signalStartPnt);
    ZQBandEvent e;
    for (long step = 0; step < walkLimit() && findNextEvent(cur, e, 1); ++step) {
        const int chE = e.getChnlID();
        // Moved on before any test, so a skipped event still advances the walk.
        cur[static_cast<std::size_t>(chE)] = e.getLastPeakLocatn() + 1;
        if (!(e.getMaxHeight() < low))
            continue;
        const double mid = (e.getStartScan() + e.getEndScan()) * 0.5;
        const double sE = shiftAt(mid, chE);
        bool covered = false;
        for (int c = 0; c < numTraces && c < 4 && !covered; ++c) {
            if (c == chE)
                continue;
            // With shifts of 3.2 for c and 1.0 for chE, d is int(2.7) = 2: scan 100 of c is held
            // against scan 98 of chE.
            const int d = static_cast<int>(shiftAt(mid, c) + 0.5 - sE);
            covered = true;
            for (int s = e.getStartScan(); s <= e.getEndScan() && covered; ++s)
                covered = sample(c, s) > sample(chE, s - d);
        }
        if (covered) {
            killEvent(e);
            ++count;
        }
    }
    return count;
}

void ZQCapSequen::singlePeakOrthodontia()
{
    const double lvl = 0.7000001 * normalizedHeight;
    Cursors cur;
    cur.fill(signalStartPnt);
    ZQBandEvent e, a, b;
    for (long step = 0; step < walkLimit() && findNextEvent(cur, e, 1); ++step) {
        const int chE = e.getChnlID();
        cur[static_cast<std::size_t>(chE)] = e.getLastPeakLocatn() + 1;
        if (e.getNumPeaks() != 1)
            continue;
        const int ci = static_cast<int>(e.getCentroid() + 0.5);
        const int pk = e.getLastPeakLocatn();
        Cursors back = cur;
        // cur already stands past this peak, so the backward search needs its own channel put back
        // before it. An event lacking a neighbour on either side is left alone.
        back[static_cast<std::size_t>(chE)] = pk - 1;
        bool flag = findNextEvent(cur, b, 1) && findNextEvent(back, a, -1) && a.getMaxHeight() > lvl &&
                    b.getMaxHeight() > lvl;
        if (flag) {
            const double mid = (b.getFirstPeakLocatn() + a.getLastPeakLocatn()) * 0.5;
            // Neighbouring peaks at 100 and 120 give mid 110; a peak at 107 with its centroid at
            // 109 passes, as 3 > 1.
            flag = std::fabs(mid - pk) > std::fabs(ci - mid);
        }
        if (flag && e.getMaxHeight() * 0.95000001 < sample(chE, ci))
            peakOrthodontia(e);
    }
}

// Rewrites the event as two half Gaussians of height H that meet at the centroid, each side with
// its own width.
void ZQCapSequen::peakOrthodontia(const ZQBandEvent& ev)
{
    const int s = ev.getStartScan(), e = ev.getEndScan();
    const double m = ev.getCentroid();
    const double H = ev.getMaxHeight();
    const double w = ev.getWidthAtHalfHeight();
    // The half-height width is shared out by each side's length. For s = 100, e = 110, m = 104 and
    // w = 6, the left gets 5 * 6 / 12 = 2.5; r is 7 / 5 = 1.4, so the right gets 3.5, and together
    // they make 6.
    const double q = (m - s + 1) * w / (e - s + 2);
    const double v = q * q;
    // A flat or degenerate event has no width to shape; left as it is rather than made NaN.
    if (!(v > 0.0) || !(m - s + 1 > 0.0))
        return;
    const int k = static_cast<int>(m);
    const int c = ev.getChnlID();
    for (int t = s; t <= k; ++t)
        put(c, t, H * std::exp(-(t - m) * (t - m) / v));
    const double r = (e + 1 - m) / (m - s + 1);
    for (int t = k + 1; t <= e; ++t)
        put(c, t, H * std::exp(-(t - m) * (t - m) / (r * r * v)));
}

} // namespace seqfit
