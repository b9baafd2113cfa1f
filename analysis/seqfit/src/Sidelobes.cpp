// Sidelobes.cpp -- folding the end peak of a multi-peak event into its neighbour when it is only a side lobe.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cmath>

namespace seqfit {

// Decides whether the first or last peak of a multi-peak event is a side lobe of the peak next to
// it, and merges the two when it is. removeSidelobes walks the events, finds the nearest event on
// each side and puts both ends to endPeakIsSidelobe, which only measures; any one of its rules is
// enough. A dir of 1 means the first peak and -1 the last. The merge is written to the trace and
// reported through noteWrite. Without mobilShift the walk does nothing, and the test falls back on
// height, distance and cover by other channels.
int ZQCapSequen::endPeakIsSidelobe(const ZQBandEvent& ev, int k, double h, double interval,
                                   const ZQBandEvent& before, const ZQBandEvent& after, int dir) const
{
    const int n = ev.getNumPeaks();
    if ((dir != 1 && dir != -1) || n < 2 || k != (dir == 1 ? 0 : n - 1))
        return 0;
    const double I = interval;
    const double nH = normalizedHeight;
    const int chE = ev.getChnlID();
    const int peak = ev.getPeakLocatn(k);
    const double H = ev.getPeakHeight(k + dir);
    const int W = ev.getPeakLocatn(k + dir);
    const double dist = static_cast<double>(W - peak) * dir;
    // With H and nH both 100, ref is 50: an end peak of 40 is a candidate within 1.2 intervals,
    // one below 15 at any distance.
    const double ref = std::min(0.50000001 * H, 0.60000001 * nH);
    const bool candidate = (h < ref && dist < 1.20000001 * I) || h < 0.30000001 * ref;

    int between = 0, over = 0;
    for (int s = std::min(peak, W) + 1; s < std::max(peak, W); ++s) {
        ++between;
        // The break counts a scan once however many channels rise above this one. With no scan in
        // between, covered stays false.
        for (int c = 0; c < numTraces && c < 4; ++c)
            if (c != chE && sample(c, s) > sample(chE, s)) {
                ++over;
                break;
            }
    }
    const bool covered = over > 0.40000001 * between;

    bool pre = candidate;
    if (!pre && dist < 0.70000001 * I && h < 0.70000001 * H)
        pre = covered;
    // The neighbour on the outer side of the end peak; a channel below 0 marks a neighbour that
    // was not found.
    const ZQBandEvent& O = dir == 1 ? before : after;
    const bool pSet = before.getChnlID() >= 0;
    const bool nSet = after.getChnlID() >= 0;
    if (O.getChnlID() < 0 || !mobilShift)
        return pre ? 1 : 0;

    const int nO = O.getNumPeaks();
    // The neighbour's peak nearest to this event; hO2 is the one behind it.
    const int j = dir == 1 ? nO - 1 : 0;
    const double hO = O.getPeakHeight(j);
    const double hO2 = O.getPeakHeight(j - dir); // 0.0 for a one-peak neighbour
    const double summit = ev.getSummitLocatn();
    // All shifts are taken at this event's summit, so positions on different channels are compared
    // at one point of the run.
    const double sE = shiftAt(summit, chE);
    const double sP = pSet ? shiftAt(summit, before.getChnlID()) : 0.0;
    const double sN = nSet ? shiftAt(summit, after.getChnlID()) : 0.0;
    const double d = dir == 1 ? sE - sP : sE - sN;
    // Distance in intervals from the main peak to the outer neighbour, shifts removed. With W 110,
    // a neighbour at 95, d 1 and I 10 it is 1.4; the smaller it is, the less room there is for a
    // base at the end peak.
    const double g =
        dir == 1 ? ((W - before.getLastPeakLocatn()) - d) / I : ((after.getFirstPeakLocatn() - W) + d) / I;
    // With a neighbour missing this is 0.0, so the upper limits on gNP below are then met.
    const double gNP =
        pSet && nSet ? ((after.getFirstPeakLocatn() - sN) - (before.getLastPeakLocatn() - sP)) / I : 0.0;
    const double wFirst = ev.getFirstLobeWidth();
    const double wLast = ev.getLastLobeWidth();
    const double wEnd = dir == 1 ? wFirst : wLast;
    const double wOpp = dir == 1 ? wLast : wFirst;
    const double dip = ev.getDipHeightAfterPeak(dir == 1 ? 0 : k - 1);
    // The outer neighbour's sample facing the peak; a position no int can hold reads as quiet.
    const double facing = peak + 0.5 - d;
    const double oAtPeak = std::fabs(facing) < 2e9 ? O.getHeight(static_cast<int>(facing)) : 0.0;
    const bool sameChannelNeighbour =
        (pSet && before.getChnlID() == chE) || (nSet && after.getChnlID() == chE);

    // Every entry is evaluated before any is looked at, so each must be valid by itself. For
    // example, g 1.2, h 40, H 70 and nH 100 meet the rule with g below 1.3, as 40 is under both 75
    // and 49. The rule with k == 2 can only concern the last peak of a three-peak event.
    const bool rules[] = {
        candidate && oAtPeak >= 1.350000001 * h,
        candidate && nO == 1 && hO > 0.70000001 * nH && g < 1.50000001 && wEnd < 0.250000001 * I &&
            O.getChnlID() != chE,
        dist < 0.70000001 * I && h < 0.70000001 * H && covered,
        h < H && nO == 1 && dip > 0.80000001 * h && g < 1.40000001,
        dist < 0.50000001 * I && h < hO && h < 0.750000001 * H && dip > 0.750000001 * h &&
            g<1.40000001, nO> 1 && h < 0.70000001 * nH && hO2 > h && hO > h && hO2 > hO &&
            ((W + d) - O.getPeakLocatn(j)) * dir / I < 1.40000001,
        g < 1.30000001 && h < 0.750000001 * nH && h < 0.70000001 * H,
        g < 1.50000001 && h < 0.60000001 * nH && h < 0.50000001 * H,
        g < 0.850000001 && h < 0.80000001 * H && hO > 0.80000001 * nH,
        g < 1.250000001 && h < 1.00000001 * hO && h < 0.70000001 * H,
        g < 1.150000001 && h < 1.10000001 * hO && h < 0.70000001 * H,
        g < 1.200000001 && wEnd < 0.25000001 * wOpp,
        h < 0.75000001 * H && wEnd < 0.25000001 * wOpp && g < 1.250000001,
        g < 1.550000001 && h < 0.750000001 * hO && h < 0.45000001 * H,
        g < 1.250000001 && wEnd < 0.55000001 * wOpp && h < 0.85000001 * H && gNP < 2.35000000001,
        g < 1.400000001 && gNP < 3.2500000001 && k == 2 && h < 0.70000001 * H,
        g < 1.330000001 && gNP < 2.5500000001 && h < 0.85000001 * H && h < 1.9000001 * hO &&
            (h < 1.00000001 * hO || nO == 1),
        g < 1.150000001 && gNP < 2.3000000001 && wEnd < 0.50000001 * wOpp,
        g < 1.420000001 && gNP < 2.27000000001 && wEnd < 0.630000001 * wOpp && sameChannelNeighbour,
    };
    return std::any_of(std::begin(rules), std::end(rules), [](bool r) { return r; }) ? 1 : 0;
}

int ZQCapSequen::removeSidelobes()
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
        const double interval = intervalAt(ev.getSummitLocatn());
        // The event's own channel starts outside the event, the others right beside its end peak.
        // For an event from 90 to 120 with its first peak at 96, the backward search starts at 89
        // on its own channel and at 95 elsewhere.
        Cursors side;
        side.fill(ev.getFirstPeakLocatn() - 1);
        side[static_cast<std::size_t>(ch)] = ev.getStartScan() - 1;
        ZQBandEvent before, after;
        if (!findNextEvent(side, before, -1))
            before = ZQBandEvent();
        side.fill(ev.getLastPeakLocatn() + 1);
        side[static_cast<std::size_t>(ch)] = ev.getEndScan() + 1;
        if (!findNextEvent(side, after, 1))
            after = ZQBandEvent();
        for (const int dir : {1, -1}) {
            const int k = dir == 1 ? 0 : n - 1;
            if (!endPeakIsSidelobe(ev, k, ev.getPeakHeight(k), interval, before, after, dir))
                continue;
            int a = ev.getStartScan(), b = ev.getEndScan();
            // Only the end peak and the one next to it are merged. With three peaks, the first end
            // stops just before the second dip and the last end starts just after the first; with
            // two, the whole event is rebuilt.
            if (dir == 1 && n > 2)
                b = ev.getDipLocatnAfterPeak(1) - 1;
            if (dir == -1 && n > 2)
                a = ev.getDipLocatnAfterPeak(n - 3) + 1;
            // ev holds its own samples, so the second end is judged on the event as it was before
            // this write.
            traces[ch].synthSinglePeak(a, b);
            noteWrite(ch, a, b);
            if (before.getStartScan() <= seqEndPnt)
                ++count;
        }
    }
    return count;
}

} // namespace seqfit
