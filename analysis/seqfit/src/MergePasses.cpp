// MergePasses.cpp -- fusing events of one band that came out as two close one-peak events.
#include <seqfit/HealRules.h>
#include <seqfit/MergeRules.h>
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace seqfit {

// Gathers the values that must all be unchanged for a kept width model to be used again. An input
// added to the fit needs a place here, or a stale model could be returned.
ZQCapSequen::WidthModelKey ZQCapSequen::widthModelKey() const
{
    WidthModelKey k;
    k.gen = walkGen;
    // Each trace takes two slots, start at 2c and end at 2c + 1, and the bound of four keeps the
    // index at 7 or below.
    for (int c = 0; c < numTraces && c < 4; ++c) {
        k.traceRanges[static_cast<std::size_t>(2 * c)] = traces[c].getSignalStartPnt();
        k.traceRanges[static_cast<std::size_t>(2 * c + 1)] = traces[c].getSignalEndPnt();
    }
    k.start = signalStartPnt;
    k.end = signalEndPnt;
    k.seqEnd = seqEndPnt;
    k.traces = numTraces;
    k.scans = numData;
    // Comparing the bit pattern makes the match exact and lets even a NaN height equal itself,
    // which a double comparison would not.
    k.height = std::bit_cast<std::uint64_t>(normalizedHeight);
    return k;
}

// Index 0 of the returned model is signalStartPnt, so callers subtract that before asking for a
// width. An empty result means there was nothing to fit or the fit failed.
std::optional<PeakWidthModel> ZQCapSequen::peakWidthsOverSignal() const
{
    // The passes of one spacing round ask for the model in turn; most of them write nothing.
    const bool keep = walkIndexScopes > 0;
    const WidthModelKey key = keep ? widthModelKey() : WidthModelKey{};
    // A failed fit is kept as well: the empty optional is returned again without another attempt
    // while the key stays the same.
    if (keep && widthModelKept && widthModelKeptKey == key)
        return widthModelKeptModel;
    // Outside a walk scope the flag stays false, so the next call inside one has to fit afresh.
    widthModelKept = false;
    const int n = signalEndPnt - signalStartPnt + 1;
    // With a signal from 100 to 1099 and seqEndPnt at 899, n is 1000 and m is 800. A seqEndPnt
    // past the signal end is cut back to n.
    const int m = std::min(seqEndPnt - signalStartPnt + 1, n);
    std::optional<PeakWidthModel> model;
    // Fitted over the scans up to seqEndPnt: the model holds its last value past them.
    if (n >= 1 && m >= 1) {
        PeakWidthModel fitted;
        if (fitPeakWidth(m, 1.0, nullptr, fitted))
            model = fitted;
    }
    if (keep) {
        widthModelKept = true;
        widthModelKeptKey = key;
        widthModelKeptModel = model;
    }
    return model;
}

// Looks for two neighbouring runs A and B on one channel, each with at most one peak, and asks
// mergeRule whether one bell should replace them. Without mobilShift or a width model it changes
// nothing and returns 0.
int ZQCapSequen::mergeTwoPeaks()
{
    if (!mobilShift)
        return 0;
    const std::optional<PeakWidthModel> widths = peakWidthsOverSignal();
    if (!widths)
        return 0;
    const double nH = normalizedHeight;
    // The first event has no predecessor: a height of nH stands in as a normal neighbour, and
    // channel -1 matches no trace.
    double locP = -1.0, hP = nH, locN = -1.0, hN = nH;
    int chP = -1, nP = 0, lenP = 0, chN = -1, nN = 0, lenN = 0;
    int count = 0;
    Cursors cur;
    cur.fill(signalStartPnt);
    ZQBandEvent a, b, nx;
    for (long step = 0; step < walkLimit() && findNextEvent(cur, a, 1); ++step) {
        if (a.getLastPeakLocatn() + 1 >= signalEndPnt)
            break;
        const int chA = a.getChnlID();
        cur[static_cast<std::size_t>(chA)] = a.getLastPeakLocatn() + 1;
        // B starts at the first positive sample after A's run: none in the five scans after it
        // leaves no B close enough, and it is not looked for.
        auto closeRun = [&](int e) {
            // Running off the array counts as close, which leaves the decision to findFirstEvent.
            for (int s = e + 1; s <= e + 5; ++s)
                if (s >= numData || sample(chA, s) > 0)
                    return true;
            return false;
        };
        // The order matters: b is read only after findFirstEvent has filled it. If A ends at 100,
        // B may start at 105 at the latest.
        const bool ok = a.getNumPeaks() <= 1 && closeRun(a.getEndScan()) &&
                        findFirstEvent(chA, a.getEndScan() + 1, b) && b.getNumPeaks() <= 1 &&
                        b.getStartScan() - a.getEndScan() <= 5;
        const double t = a.getSummitLocatn();
        const double sA = shiftAt(t, chA);
        if (ok && t - sA >= locP) {
            Cursors after;
            // The look-ahead uses its own cursors so that cur is untouched. On A's channel it
            // starts beyond B, otherwise B would be found as its own neighbour.
            after.fill(b.getLastPeakLocatn());
            after[static_cast<std::size_t>(chA)] = b.getEndScan() + 1;
            if (findNextEvent(after, nx, 1)) {
                // A single peak is placed by its centroid, while an event of several peaks is
                // placed by the peak nearest the pair, here its first. The previous neighbour is
                // placed by its last peak for the same reason.
                locN = (nx.getNumPeaks() == 1 ? nx.getCentroid() : nx.getFirstPeakLocatn()) -
                       shiftAt(nx.getSummitLocatn(), nx.getChnlID());
                hN = nx.getFirstPeakHeight();
                chN = nx.getChnlID();
                nN = nx.getNumPeaks();
                lenN = nx.getLength();
            } else {
                // Far past the end, so the room between the neighbours exceeds every rule.
                locN = signalEndPnt + 10000.0;
                hN = nH;
                chN = -1;
            }
            // Rounded and clamped so that the index into the width model stays within the signal:
            // t = 250.6 with the signal starting at 100 gives k = 251 and index 151.
            const int k = std::clamp(static_cast<int>(t + 0.5), signalStartPnt, signalEndPnt);
            const double w = widths->at(k - signalStartPnt);
            MergeMeasures m;
            m.nH = nH;
            m.interval = intervalAt(t);
            m.hMax = std::max(a.getMaxHeight(), b.getMaxHeight());
            m.hNb = std::min(hP, hN);
            m.locP = locP;
            m.locN = locN;
            // Both peaks take A's shift, which puts them on the same scale as locP and locN.
            m.xA = a.getPeakLocatn(0) - sA;
            m.xB = b.getPeakLocatn(0) - sA;
            // Widths become fractions of the model's width at this scan, so 0.6 in a rule means 60
            // percent of the expected width.
            m.wA = a.getWidthAtHalfHeight() / w;
            m.wB = b.getWidthAtHalfHeight() / w;
            m.chA = chA;
            m.chP = chP;
            m.chN = chN;
            m.nP = nP;
            m.nN = nN;
            m.dAB = b.getStartScan() - a.getEndScan();
            m.lenAB = a.getLength() + b.getLength();
            m.lenMin = std::min(lenP, lenN);
            m.late = m.xA > signalStartPnt + 150 * m.interval;
            if (mergeRule(m)) {
                // The small offset separates the two middle scans when the span has an even number
                // of samples. For scans 100 to 121 the centre is 110.5001, so 111 is slightly
                // higher than 110 and the summit is unique.
                const double c = (a.getStartScan() + b.getEndScan()) * 0.5 + 0.0001;
                const double h = (a.getMaxHeight() + b.getMaxHeight()) * 0.5;
                const double len = m.lenAB * 0.5;
                // The bell overwrites both runs and the gap between them. Its height is the mean
                // of the two, so 80 and 100 give 90, and it falls to 1/e of that at a distance of
                // len.
                for (int s = a.getStartScan(); s <= b.getEndScan(); ++s)
                    put(chA, s, h * std::exp(-((s - c) / len) * ((s - c) / len)));
                // Merges that start past seqEndPnt are still written but not counted.
                if (a.getStartScan() <= seqEndPnt)
                    ++count;
            }
        }
        nP = a.getNumPeaks();
        lenP = a.getLength();
        locP = (nP == 1 ? a.getCentroid() : a.getLastPeakLocatn()) - sA;
        hP = a.getLastPeakHeight();
        chP = chA;
        // No channel may fall back to or before A's first peak, so the walk always advances. A's
        // own channel resumes right after A's run.
        for (int& c : cur)
            c = std::max(c, a.getFirstPeakLocatn() + 1);
        cur[static_cast<std::size_t>(chA)] = a.getEndScan() + 1;
    }
    return count;
}

} // namespace seqfit

namespace seqfit {

// Fills the dips inside events of several peaks where healRule says the peaks are one band. The
// result counts dips, not events, so an event of three peaks can add two.
int ZQCapSequen::healSplitSingleBand()
{
    if (!mobilShift)
        return 0;
    const std::optional<PeakWidthModel> widths = peakWidthsOverSignal();
    if (!widths)
        return 0;
    const double nH = normalizedHeight;
    const double lowH = 0.50000001 * nH;
    double locP = -1.0, hP = nH, lenP = 0.0, locN = -1.0, hN = nH, lenN = 0.0;
    int chP = -1, chN = -1;
    int count = 0;
    ZQBandEvent ev, nx;
    PassWalk walk(*this);
    while (walk.next(ev)) {
        const int chE = ev.getChnlID();
        const int n = ev.getNumPeaks();
        const double t = ev.getSummitLocatn();
        const double sE = shiftAt(t, chE);
        // Only an event of several peaks after a high one is tested: the look-ahead to the next
        // event is made for those alone (elsewhere the next step finds that event itself).
        if (n > 1 && hP > lowH) {
            if (walk.peek(nx)) {
                locN = (nx.getNumPeaks() == 1 ? nx.getCentroid() : nx.getFirstPeakLocatn()) -
                       shiftAt(nx.getSummitLocatn(), nx.getChnlID());
                hN = nx.getFirstPeakHeight();
                lenN = nx.getLength();
                chN = nx.getChnlID();
            } else {
                locN = signalEndPnt + 10000.0;
                hN = nH;
                chN = -1;
            }
            const double I = intervalAt(t);
            // Both neighbours must lie within 1.75 intervals of the event's outer peaks, about 21
            // scans at an interval of 12. When no next event exists, its far-off locN fails this
            // test for any ordinary interval, so the last event is left alone.
            const double F = 1.75000001 * I;
            if (hN > lowH && (ev.getFirstPeakLocatn() - sE) - locP < F &&
                locN - (ev.getLastPeakLocatn() - sE) < F) {
                const int k = std::clamp(static_cast<int>(t + 0.5), signalStartPnt, signalEndPnt);
                HealMeasures m;
                m.nH = nH;
                m.interval = I;
                m.summit = t;
                m.signalStart = signalStartPnt;
                m.X = ev.getMaxHeight();
                m.locP = locP;
                m.locN = locN;
                m.hP = hP;
                m.hN = hN;
                m.lenP = lenP;
                m.lenN = lenN;
                m.lenE = ev.getLength();
                // Compares height times width with 80 percent of a normal peak's: with nH = 100
                // and a model width of 10, the event's product must be below about 800.
                m.narrow = 0.8000001 * nH * widths->at(k - signalStartPnt) > m.X * ev.getWidthAtHalfHeight();
                m.before2 = sample(chE, ev.getStartScan() - 2) > 0;
                m.after2 = sample(chE, ev.getEndScan() + 2) > 0;
                m.span02 = ev.getPeakLocatn(2) - ev.getPeakLocatn(0);
                m.chE = chE;
                m.chP = chP;
                m.chN = chN;
                m.K = n - 1;
                // The measures of the event stay fixed, while those of the dip are set anew for
                // each L before the rules see them.
                for (int L = 0; L + 1 < n; ++L) {
                    m.L = L;
                    m.M = ev.getDipHeightAfterPeak(L);
                    m.Wm = std::min(ev.getPeakHeight(L), ev.getPeakHeight(L + 1));
                    m.locL = ev.getPeakLocatn(L);
                    m.locL1 = ev.getPeakLocatn(L + 1);
                    m.otherDip = ev.getDipHeightAfterPeak(L == 0 ? 1 : 0);
                    if (!healRule(m))
                        continue;
                    // The dip never reaches outside the trace, where samples read 0 and stop the walks.
                    int i = ev.getPeakLocatn(L);
                    // Walks out from the left peak down its outer flank to the dip's level. The
                    // factor just above 1 makes a sample equal to the dip up to rounding end the
                    // walk.
                    while (i > 0 && sample(chE, i) > 1.0000001 * m.M)
                        --i;
                    int j = ev.getPeakLocatn(L + 1);
                    while (j < numData - 1 && sample(chE, j) > 1.0000001 * m.M)
                        ++j;
                    const double c2 = (i + j) * 0.5 + 0.0003;
                    const double rise = m.X - m.M;
                    // Half the distance between i and j, so the new bell reaches X at its centre
                    // and has lost all but 1/e of its rise near the ends. With X = 100 and M = 70
                    // that is about 81 there. The samples at i and j themselves are not rewritten.
                    const double w2 = (j - i) * 0.50000001;
                    for (int s = i + 1; s < j; ++s)
                        put(chE, s, m.M + rise * std::exp(-((s - c2) / w2) * ((s - c2) / w2)));
                    if (ev.getStartScan() <= seqEndPnt)
                        ++count;
                }
            }
        }
        locP = (n == 1 ? ev.getCentroid() : ev.getLastPeakLocatn()) - sE;
        hP = ev.getLastPeakHeight();
        lenP = ev.getLength();
        chP = chE;
    }
    return count;
}

} // namespace seqfit
