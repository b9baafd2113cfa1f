// BaselineRemoval.cpp -- the first processing step: baseline, primer peak and the ragged start of the run.
#include <seqfit/adapter/ZQCapSequen.h>

#include <callkernel/LowEarlyStretch.h>
#include <callkernel/PrimerGap.h>
#include <callkernel/PrimerResidual.h>
#include <callkernel/SignalStart.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace seqfit {

namespace {

// Truncates to whole scans: 150 seconds at 2.5 scans per second give 375.
int scansOf(double seconds, double rate)
{
    return static_cast<int>(seconds * rate);
}

} // namespace

// Brings the capillary's range into the samples, end first, so that the start can then be held at
// or before it. With 1000 samples, a range of 1100 to 1200 becomes 999 to 999. Returns false when
// there are no samples or traces, and the steps after it count on this check.
bool ZQCapSequen::clampRange()
{
    if (numData < 1 || numTraces < 1 || !traces)
        return false;
    const int e = std::clamp(signalEndPnt, 0, numData - 1);
    const int s = std::clamp(signalStartPnt, 0, e);
    // The qualified name calls the base class setter directly, whatever this class declares under
    // the same name.
    if (s != signalStartPnt)
        traceanl::ZQCap::setSignalStartPnt(s);
    if (e != signalEndPnt)
        setSignalEndPnt(e);
    // A trace whose own range left the samples or crossed over is brought back to the capillary's.
    for (int c = 0; c < numTraces; ++c) {
        auto& t = traces[c];
        if (t.getSignalEndPnt() < 0 || t.getSignalEndPnt() > numData - 1 || t.getSignalStartPnt() < 0 ||
            t.getSignalStartPnt() > t.getSignalEndPnt()) {
            t.setSignalEndPnt(e);
            t.setSignalStartPnt(s);
        }
    }
    return true;
}

// Moves the start but holds it between 0 and the current end. The inner max keeps the bounds in
// order, which std::clamp requires.
void ZQCapSequen::settleStart(int p)
{
    traceanl::ZQCap::setSignalStartPnt(std::clamp(p, 0, std::max(signalEndPnt, 0)));
}

// The counterpart for the end, held between the current start and the last sample. It needs a
// start that already lies inside the samples, as clampRange leaves it.
void ZQCapSequen::settleEnd(int p)
{
    setSignalEndPnt(std::clamp(p, std::max(signalStartPnt, 0), std::max(numData - 1, 0)));
}

// A sample equal to its threshold does not count as above, and neither does a NaN, because the
// comparison is negated.
int ZQCapSequen::allChnlsAboveThreshold(int scan, const double* thresholds) const
{
    for (int c = 0; c < numTraces; ++c)
        if (!(sample(c, scan) > thresholds[c]))
            return 0;
    return 1;
}

// Runs each channel's peak repair in overlapping windows of a fifth of its range, then once over
// the whole range, which also covers the tail the windows do not reach.
int ZQCapSequen::deAnomalousHighPk()
{
    for (int c = 0; c < numTraces; ++c) {
        auto& t = traces[c];
        int s = std::max(t.getSignalStartPnt(), 0);
        const int e = std::min(t.getSignalEndPnt(), numData - 1);
        // A range under 5 scans has a window of 0 scans: nothing to look at.
        if (e - s < 5)
            continue;
        // For a range of 1000 scans the window is 200 and the step 159, so neighbouring windows
        // share 41 scans. A range of 5 gives a window of 1.
        const int w = static_cast<int>(0.200000001 * (e - s));
        // A window of one scan would step by 0 and never advance.
        const int step = std::max(1, static_cast<int>((1.0 - 0.200001f) * w));
        while (s + w < e) {
            t.deAnomalousHighPk(s, s + w);
            s += step;
        }
        t.deAnomalousHighPk(s, e);
    }
    return 1;
}

void ZQCapSequen::deAnomalousNegativePeaks(int mode)
{
    for (int c = 0; c < numTraces; ++c)
        traces[c].deAnomalousNegativePeaks(mode);
}

void ZQCapSequen::smoothingDips()
{
    for (int c = 0; c < numTraces; ++c)
        traces[c].smoothingDips();
}

// Lets each channel mark its own ends, then agrees on one range for all. It begins with the
// narrowest common range and widens it toward channels that start earlier or end later, unless
// they lie too far off.
void ZQCapSequen::markTheEnds(int mode)
{
    if (numTraces < 1)
        return;
    for (int c = 0; c < numTraces; ++c)
        traces[c].markTheEnds(0.35000001, mode);
    int L = std::numeric_limits<int>::max();
    int latestStart = traces[0].getSignalStartPnt();
    int earliestEnd = traces[0].getSignalEndPnt();
    for (int c = 0; c < numTraces; ++c) {
        L = std::min(L, traces[c].getSignalEndPnt() - traces[c].getSignalStartPnt());
        latestStart = std::max(latestStart, traces[c].getSignalStartPnt());
        earliestEnd = std::min(earliestEnd, traces[c].getSignalEndPnt());
    }
    const int lim = static_cast<int>(L * 1.0);
    int start = latestStart;
    for (int c = 0; c < numTraces; ++c) {
        const int s = traces[c].getSignalStartPnt();
        // A start is taken only if it is less than the shortest channel length ahead of the
        // current choice. With starts of 500, 450 and 100 and a shortest length of 300, 450 is
        // accepted but 100, now 350 away, is not. The choice moves as the loop runs, so channel
        // order can matter.
        if (s < start && start - s < lim)
            start = s;
    }
    int end = earliestEnd;
    for (int c = 0; c < numTraces; ++c) {
        const int e = traces[c].getSignalEndPnt();
        if (e > end && e - end < lim)
            end = e;
    }
    // Channels that disagree so far that no common range is left keep the latest start as end.
    end = std::clamp(end, 0, numData - 1);
    start = std::clamp(start, 0, end);
    traceanl::ZQCap::setSignalStartPnt(start);
    setSignalEndPnt(end);
    for (int c = 0; c < numTraces; ++c)
        traces[c].zeroDataAtEnds();
}

void ZQCapSequen::deLowBackground()
{
    const auto [newStart, newEnd] =
        callkernel::plateauUnion(numTraces, signalStartPnt, signalEndPnt,
                                 [this](int c, int& s, int& e) { traces[c].findPlateauRegion(s, e); });
    // The start is clamped against the old end and the end against the new start, so the order of
    // these two calls keeps the range from crossing over.
    settleStart(newStart);
    settleEnd(newEnd);
}

// Looks in the first 40 percent of the range for a stretch where all channels are above their
// thresholds together for at least 25 seconds, and moves the start to its end. If there is none,
// nothing changes.
void ZQCapSequen::dePrimer()
{
    const int start = signalStartPnt;
    const int end = signalEndPnt;
    const int searchEnd = std::min(start + static_cast<int>(0.400001f * (end - start + 1)), numData - 1);
    if (searchEnd <= start)
        return;
    const int mid = start + static_cast<int>((searchEnd - start) * 0.5);
    std::vector<double> thresholds(numTraces);
    for (int c = 0; c < numTraces; ++c) {
        // The noise level of the searched stretch only.
        const double noise = traces[c].noiseLevelOver(start, searchEnd).value_or(traces[c].getNoiseLevel());
        auto levelOf = [&](auto read) { return callkernel::primerLevel(start, mid, searchEnd, read); };
        // The walks read in place when the channel is one of the four and the stretch lies inside
        // its samples; else through sample(), which reads 0.0 outside.
        const double level = validChannel(c) && start >= 0 && searchEnd < traces[c].getNumData()
                                 ? levelOf([&x = std::as_const(traces[c])](int s) { return x[s]; })
                                 : levelOf([&](int s) { return sample(c, s); });
        thresholds[c] = callkernel::primerThreshold(noise, level);
    }
    const int minRun = static_cast<int>(25.00001 * samplingRate);
    // The range may begin inside such a stretch, so the first scan can already open a run.
    bool inRun = allChnlsAboveThreshold(start, thresholds.data()) != 0;
    int runStart = start;
    int runEnd = start;
    int ended = 0;
    bool found = false;
    // A run is judged only when it closes, so one still open at searchEnd is ignored. At most 31
    // runs are closed before the search gives up. At 2 scans per second a run must last 50 scans.
    for (int s = start + 1; s <= searchEnd && !found && ended <= 30; ++s) {
        const bool above = allChnlsAboveThreshold(s, thresholds.data()) != 0;
        if (inRun && !above) {
            runEnd = s - 1;
            inRun = false;
            ++ended;
            found = runEnd - runStart + 1 >= minRun;
        } else if (!inRun && above) {
            inRun = true;
            runStart = s;
        }
    }
    if (!found)
        return;
    int newStart = runEnd;
    for (int c = 0; c < numTraces; ++c) {
        traces[c].extendBoundaries(runStart, runEnd, 1e100);
        // The furthest value runEnd holds after the calls wins, and each channel works from the
        // bounds as the one before left them.
        newStart = std::max(newStart, runEnd);
    }
    settleStart(newStart);
}

// Looks in each channel for a deep dip in the first 30 percent of the range, compared with the
// lowest level of the rest, and moves the start just past it. The latest start found among the
// channels is used; the result is 1 if any channel had such a dip.
int ZQCapSequen::detectEndOfPrimerUsingOvershouting()
{
    const int start = signalStartPnt;
    const int end = std::min(signalEndPnt, numData - 1);
    int newStart = start;
    int moved = 0;
    const int d = start + static_cast<int>(0.300001f * (end - start));
    if (d >= end)
        return 0;
    for (int c = 0; c < numTraces; ++c) {
        double g = sample(c, d);
        int h = d;
        for (int s = d; s <= end; ++s)
            if (sample(c, s) < g) {
                g = sample(c, s);
                h = s;
            }
        const int half = static_cast<int>((end - d) * 0.5);
        const int off = static_cast<int>((end - d) * 0.30001f);
        // A second minimum m is taken well away from the first at h, and m - g tells how much the
        // low level varies. For a range of 0 to 1000, d is 300; a lowest scan h of 400 gives the
        // stretch 610 to 1000, while an h in the later half gives one from d up to h - off.
        const int lo = h < d + half ? h + off : d;
        const int hi = h < d + half ? end : h - off;
        double m = sample(c, std::clamp(lo, 0, numData - 1));
        for (int s = lo; s <= hi; ++s)
            m = std::min(m, sample(c, s));
        for (int s = d - 1; s >= start + 1; --s) {
            const double v = sample(c, s);
            if (!(v < g && v <= sample(c, s - 1)))
                continue;
            // With g = 100 and m = 120 a dip must be below about 70 and also below about 50, so 40
            // ends the search. A dip of 60 fails and becomes the new g, after which a later one
            // must fall below about -30, since m stays fixed.
            if (v < g - (m - g) * 1.5000001 && v < 0.5000001 * g) {
                newStart = std::max(newStart, s + 1);
                moved = 1;
                break;
            }
            g = v;
        }
    }
    settleStart(newStart);
    return moved;
}

void ZQCapSequen::dePrimerResidual()
{
    const auto cut = callkernel::startAfterPrimerResidual(
        numTraces, signalStartPnt, signalEndPnt, samplingRate, callkernel::kOlderPrimerResidual,
        [this](int c, int s) { return sample(c, s); }, [this](int c, int s) { return dipAt(c, s); },
        [this](int c, int s) { return peakAt(c, s); });
    if (!cut)
        return;
    // The samples before the cut are cleared from each channel's own start, not only skipped by
    // the new range. The numData test stops a cut that lies beyond the samples.
    for (int c = 0; c < numTraces; ++c)
        for (int s = std::max(traces[c].getSignalStartPnt(), 0); s < *cut && s < numData; ++s)
            traces[c][s] = 0.0;
    settleStart(*cut);
}

void ZQCapSequen::deGapAfterPrimer()
{
    const int start = signalStartPnt;
    const int end = signalEndPnt;
    const int w = scansOf(150, samplingRate);
    // The 150 second window may take at most a fifth of the range: at 2 scans per second it is 300
    // scans and needs a range of at least 1500.
    if (w > (end - start) / 5)
        return;
    // Reads past the samples give 0, which a reference from 0 already covers.
    settleStart(callkernel::startAfterPrimerGap(numTraces, start, w,
                                                callkernel::PrimerGapReference{.fromZero = true},
                                                [this](int c, int s) { return sample(c, s); }));
}

void ZQCapSequen::deLowFewPeaksBeforeMax()
{
    const auto cut = callkernel::startAfterLowEarlyStretch(
        numTraces, signalStartPnt, signalEndPnt, samplingRate, callkernel::kOlderLowEarlyStretch,
        [this](int c, int s) { return sample(c, s); }, [this](int c, int s) { return dipAt(c, s); },
        [this](int c, int lo, int hi) {
            // Starting from the sample at lo gives a result even when lo lies after hi.
            double m = sample(c, lo);
            for (int s = lo; s <= hi; ++s)
                m = std::max(m, sample(c, s));
            return m;
        });
    if (cut)
        settleStart(*cut);
}

// Compares the run's first scans with the highest sample of any channel in the window from 40 to
// 540 seconds after the start. At 2 scans per second that window spans scans 80 to 1080 from the
// start, and a range that does not go beyond it is left alone.
void ZQCapSequen::deHighPeaksAtStart()
{
    const int start = signalStartPnt;
    const int end = signalEndPnt;
    const int a = start + scansOf(40, samplingRate);
    const int b = a + scansOf(500, samplingRate);
    if (!(b < end))
        return;
    double top = sample(0, a);
    for (int s = a; s <= b; ++s)
        for (int c = 0; c < numTraces; ++c)
            top = std::max(top, sample(c, s));
    const auto restart = callkernel::restartAfterHighPeaks(
        numTraces, start, a, b, top, [this](int c, int s) { return sample(c, s); },
        [this](int c, int s) { return dipAt(c, s); });
    if (restart)
        settleStart(*restart);
}

// Runs the cleaning in two passes, since the baseline and ends found in the first change what the
// second sees, and then trims what is left of the start and tail. Returns 1 when all steps have
// run. A return of 0 can come after the samples have already been altered.
int ZQCapSequen::baselineRemove()
{
    // Without a rate every time is 0 scans long, and without samples there is nothing to settle.
    if (!(samplingRate > 0.0) || !std::isfinite(samplingRate) || !clampRange())
        return 0;
    const int run = scansOf(150, samplingRate);
    if (signalStartPnt + run > numData)
        return 0;
    deAnomalousHighPk();
    cleaning(0.0, 1);
    deLowBackground();
    dePrimer();
    deBigTail();
    int hump = detectStartOfEndingHump();
    deBaseline(50);
    // The second detector is tried only when the first found no hump, on data whose baseline is
    // already removed, and the baseline is then taken off again. Once either finds one, both later
    // markTheEnds calls are skipped.
    if (!hump) {
        hump = detectStartOfEndingHump2();
        deBaseline(50);
    }
    deAnomalousHighPk();
    deAnomalousNegativePeaks(0);
    if (!hump)
        markTheEnds(1);
    // The first pass may have shortened the range, so the 150 second minimum is checked again,
    // this time on the range itself.
    if (run > signalEndPnt - signalStartPnt)
        return 0;
    deAnomalousHighPk();
    cleaning(0.0, 1);
    dePrimer();
    // Only this call's result can stop the processing; the results of the first pass are not
    // looked at.
    if (!deBaseline(50))
        return 0;
    deAnomalousHighPk();
    deAnomalousNegativePeaks(0);
    if (!hump)
        markTheEnds(1);
    fixScar();
    // From here the start is moved by several steps in turn, each reading signalStartPnt as the
    // one before left it, so their order affects the result.
    dePrimerResidual();
    deGapAfterPrimer();
    deFlatEnds();
    deHightTail();
    deLowFewPeaksBeforeMax();
    deHighPeaksAtStart();
    delLowTail();
    const int start = signalStartPnt;
    const int end = signalEndPnt;
    traceanl::ZQCap::setSignalStartPnt(start);
    setSignalEndPnt(end);
    return 1;
}

} // namespace seqfit
