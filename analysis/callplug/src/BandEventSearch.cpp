// BandEventSearch.cpp -- how the well walks its channels as band events: per channel and merged, in
// either direction, the overlap test, and the events between two called bases.
#include <callplug/adapter/ZQBandEventList.h>
#include <callplug/adapter/ZQCapSequen.h>

#include "EventIndex.h"
#include "EventOverlap.h"

#include <algorithm>
#include <cstdlib>

namespace callplug {

namespace {
// Searches that move past what they reject end after this many rejections at most, whatever the
// data; each rejection moves one channel past an event, so a real walk needs far fewer.
int searchLimit(int scans, int chnls)
{
    return std::max(scans, 1) * std::max(chnls, 1) + 4;
}
} // namespace

bool ZQCapSequen::findNextEvent(int c, int scan, ZQBandEvent& E) const
{
    if (c < 0 || c >= m_numChnls || scan > m_signalEndPnt)
        return false;
    scan = std::max(scan, 0);
    const tracekit::ZQTrace& t = *m_traces[c];
    while (scan <= m_signalEndPnt && scan < m_numScans && !t.scanIsMaximum(scan))
        ++scan;
    return findChannelEvent(c, scan, E);
}

bool ZQCapSequen::nextEventForward(int* pos, ZQBandEvent& E) const
{
    if (!findNextEvent(pos, E, 1))
        return false;
    pos[static_cast<int>(E.getChnlID())] = E.getLastPeakLocatn() + 1;
    return true;
}

namespace {

// The run of positive samples of t that holds scan, or the first one after it, clipped to lo..hi,
// as findChannelEvent finds it, and the peak of that run a search in direction dir meets first (the
// band event's first or last peak, its summit when it has none), read from the trace in place.
struct RunPeak {
    int start = -1, end = -1, peak = -1;
};

#ifndef NDEBUG
// The run and its peak found step by step: the run's ends first, then its peaks from the end a search
// in direction dir meets first. Debug builds hold the walk below against it.
bool findRunPeakStepwise(const tracekit::ZQTrace& t, int scan, int lo, int hi, int dir, RunPeak& r)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, t.getNumData() - 1);
    if (scan > hi || lo > hi)
        return false;
    int s = std::max(scan, lo);
    while (s < hi && !(t[s] > 0))
        ++s;
    if (!(t[s] > 0))
        return false;
    int e = s;
    while (s > lo && t[s - 1] > 0)
        --s;
    while (e < hi && t[e + 1] > 0)
        ++e;
    r = {s, e, s};
    if (s == e)
        return true;
    auto isPeak = [&](int i) {
        if (i == s)
            return t[s] > t[s + 1];
        if (i == e)
            return t[e] > t[e - 1];
        return t[i] > t[i - 1] && t[i] > t[i + 1];
    };
    for (int i = dir == 1 ? s : e; i >= s && i <= e; i += dir)
        if (isPeak(i)) {
            r.peak = i;
            return true;
        }
    for (int i = s + 1; i <= e; ++i)
        if (t[r.peak] < t[i])
            r.peak = i;
    return true;
}
#endif

// The searches reach a run at a band peak, so the run's first peak in the search's direction lies
// between the run's far end and the scan found: the walk to that end tests the samples it passes
// and the peaks are not sought a second time from the end.
bool findRunPeakWalk(const tracekit::ZQTrace& t, int scan, int lo, int hi, int dir, RunPeak& r)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, t.getNumData() - 1);
    if (scan > hi || lo > hi)
        return false;
    int found = std::max(scan, lo);
    if (!(t[found] > 0)) {
        while (found < hi && !(t[found] > 0))
            ++found;
        if (found == hi && !(t[hi] > 0))
            return false;
    }
    int s = found, e = found, peak = -1;
    // The peaks of ZQBandEvent: an end sample above its one neighbour, an inner strict maximum; a run
    // of one sample is its own peak.
    if (dir == 1) {
        while (e < hi && t[e + 1] > 0)
            ++e;
        for (;; --s) {
            const bool start = !(s > lo && t[s - 1] > 0);
            if (s == e ? start || t[e] > t[e - 1] : t[s] > t[s + 1] && (start || t[s] > t[s - 1]))
                peak = s;
            if (start)
                break;
        }
        for (int i = found + 1; peak < 0 && i <= e; ++i)
            if (i == e ? t[e] > t[e - 1] : t[i] > t[i - 1] && t[i] > t[i + 1])
                peak = i;
    } else {
        while (s > lo && t[s - 1] > 0)
            --s;
        for (;; ++e) {
            const bool end = !(e < hi && t[e + 1] > 0);
            if (e == s ? end || t[s] > t[s + 1] : t[e] > t[e - 1] && (end || t[e] > t[e + 1]))
                peak = e;
            if (end)
                break;
        }
        for (int i = found - 1; peak < 0 && i >= s; --i)
            if (i == s ? t[s] > t[s + 1] : t[i] > t[i - 1] && t[i] > t[i + 1])
                peak = i;
    }
    if (peak < 0) {
        peak = s; // the first of equal highest samples, as std::max_element picks it
        for (int i = s + 1; i <= e; ++i)
            if (t[peak] < t[i])
                peak = i;
    }
    r = {s, e, peak};
    return true;
}

bool findRunPeak(const tracekit::ZQTrace& t, int scan, int lo, int hi, int dir, RunPeak& r)
{
    const bool found = findRunPeakWalk(t, scan, lo, hi, dir, r);
#ifndef NDEBUG
    RunPeak expect;
    if (findRunPeakStepwise(t, scan, lo, hi, dir, expect) != found ||
        (found && (expect.start != r.start || expect.end != r.end || expect.peak != r.peak)))
        std::abort();
#endif
    return found;
}

// A walk over all channels at once: where each channel's next event lies from its search position.
// Searching only reads the trace, so a channel's answer holds until its position moves; a walk that
// steps past one event at a time then looks again only in the channel it stepped in. Valid only
// while the trace does not change.
class MergedSearch {
public:
    MergedSearch(const ZQCapSequen& well, const int* pos, int dir)
        : well(well), dir(dir >= 0 ? 1 : -1), S0(well.getSignalStartPnt()),
          S1(std::min(well.getSignalEndPnt(), well.getNumScans() - 1)),
          chnls(std::min(well.getNumChnls(), 4)), index(well.eventIndexInUse())
    {
        for (int c = 0; c < 4; ++c)
            p[c] = pos[c];
        // Every channel's first look reads a slot of a 1 MB table; a slot of a channel beyond the
        // well's is still inside the table, so no count is tested.
        if (index)
            for (int c = 0; c < 4; ++c)
                index->prefetchLook(c, p[c], this->dir);
    }

    void move(int c, int to)
    {
        if (c >= 0 && c < 4 && p[c] != to) {
            p[c] = to;
            known[c] = false;
        }
    }

    /// A forward search from an earlier position of channel c answers for its own position too
    /// when it found nothing or a run that starts at that position or later: no band peak lies
    /// between, and a run entered past its peak is left from either position. The index most
    /// often remembers that look from the walk that stopped; it is then taken over.
    void takeEarlier(int c, int from)
    {
        if (!index || dir != 1 || c < 0 || c >= chnls || known[c] || from > p[c])
            return;
        const EventIndex::Look* l = index->remembered(c, from, dir);
        if (!l || (l->found && l->start < p[c]))
            return;
#ifndef NDEBUG
        RunPeak fresh;
        checkRemembered(*l, look(c, fresh), fresh);
#endif
        runs[c] = {l->start, l->end, l->peak};
        found[c] = l->found;
        known[c] = true;
        // Later searches from this position find the look as if it had been made here.
        index->remember(c, lookOf(p[c], found[c], runs[c]));
    }

    /// Each channel's position, from which its current answer holds.
    const int* positions() const
    {
        return p;
    }

    /// The channel whose next event has the nearest peak (the lowest channel on equal scans), and
    /// that peak; false when no channel has one.
    bool next(int& chnl, RunPeak& run)
    {
        int best = dir == 1 ? S1 : S0;
        chnl = -1;
        for (int c = 0; c < chnls; ++c) {
            if (!known[c]) {
                found[c] = lookRemembered(c, runs[c]);
                known[c] = true;
            }
            // Compared as they stand: a product with the direction costs a multiply per channel.
            // Which channel is nearest follows the data, so it is taken by selects, not branches.
            const int peak = runs[c].peak;
            const bool nearer = found[c] & (dir == 1 ? peak < best : peak > best);
            best = nearer ? peak : best;
            chnl = nearer ? c : chnl;
        }
        if (chnl < 0)
            return false;
        run = runs[chnl];
        // A walk that rejects the event moves the channel just past it and looks again from there:
        // the slots that look reads start loading while the caller tests the event, instead of
        // being waited for one after the other when it asks next.
        if (index) {
            const int to = dir == 1 ? run.end + 1 : run.start - 1;
            index->prefetchLook(chnl, to, dir);
            const int q = index->nextPeakScan(chnl, to, dir);
            if (q >= 0) {
                index->prefetchRun(chnl, q, dir);
                // Where the run slot holds no run, the run is read from the samples at that peak.
                __builtin_prefetch(well.getTrace(chnl).getSamples().getDataAddress(q));
            }
        }
        return true;
    }

private:
    // A look that the index remembers from an earlier search of this channel, position and
    // direction, with no change of the channel since, answers the same.
    bool lookRemembered(int c, RunPeak& run) const
    {
        if (!index)
            return look(c, run);
        if (const EventIndex::Look* l = index->remembered(c, p[c], dir)) {
            run = {l->start, l->end, l->peak};
#ifndef NDEBUG
            RunPeak fresh;
            checkRemembered(*l, look(c, fresh), fresh);
#endif
            return l->found;
        }
        const bool found = look(c, run);
        index->remember(c, lookOf(p[c], found, run));
        return found;
    }

    bool look(int c, RunPeak& run) const
    {
        const tracekit::ZQTrace& t = well.getTrace(c);
        auto inside = [&](int q) { return q > S0 && q < S1; };
        int q = p[c];
        // Inside a run whose peak is already behind the position: go on to the end of that run.
        if (inside(q) && t[q] > 0 && t[q - dir] > 0) {
            bool passed = false;
            for (int x = q - dir; inside(x) && t[x] > 0; x -= dir)
                if (t.scanIsMaximum(x)) {
                    passed = true;
                    break;
                }
            if (passed)
                while (inside(q) && t[q] > 0)
                    q += dir;
        }
        if (q < S0 || q > S1)
            return false;
        // A maximum among samples at or below 0 is no band's peak: the event found from it would be
        // the one after it, which searching backwards lies behind the start.
        if (index) {
            q = index->nextPeakScan(c, q, dir);
            if (q < 0)
                return false;
            return runAt(c, q, run);
        } else {
            while (q >= S0 && q <= S1 && !(t.scanIsMaximum(q) && t[q] > 0))
                q += dir;
            if (q < S0 || q > S1)
                return false;
        }
        return findRunPeak(t, q, well.getSignalStartPnt(), well.getSignalEndPnt(), dir, run);
    }

    // The run around band peak q of channel c and its peak in the search's direction, as the
    // index remembers it from an earlier search that met the same peak.
    bool runAt(int c, int q, RunPeak& run) const
    {
        const tracekit::ZQTrace& t = well.getTrace(c);
        if (const EventIndex::Look* l = index->rememberedRun(c, q, dir)) {
            run = {l->start, l->end, l->peak};
#ifndef NDEBUG
            RunPeak fresh;
            checkRemembered(
                *l, findRunPeak(t, q, well.getSignalStartPnt(), well.getSignalEndPnt(), dir, fresh), fresh);
#endif
            return l->found;
        }
        const bool found = findRunPeak(t, q, well.getSignalStartPnt(), well.getSignalEndPnt(), dir, run);
        index->rememberRun(c, lookOf(q, found, run));
        return found;
    }

    EventIndex::Look lookOf(int pos, bool found, const RunPeak& run) const
    {
        EventIndex::Look l;
        l.pos = pos;
        l.dir = dir;
        l.found = found;
        l.start = run.start;
        l.end = run.end;
        l.peak = run.peak;
        return l;
    }

#ifndef NDEBUG
    // Debug builds hold every remembered answer against the search made afresh.
    static void checkRemembered(const EventIndex::Look& l, bool again, const RunPeak& fresh)
    {
        if (again != l.found ||
            (again && (fresh.start != l.start || fresh.end != l.end || fresh.peak != l.peak)))
            std::abort();
    }
#endif

    const ZQCapSequen& well;
    const int dir, S0, S1, chnls;
    EventIndex* index;
    int p[4];
    RunPeak runs[4];
    bool known[4] = {false, false, false, false};
    bool found[4] = {false, false, false, false};
};

// The band event of a run the search found: the run is already the one findChannelEvent would find.
bool eventOf(const ZQCapSequen& well, int c, const RunPeak& run, ZQBandEvent& E)
{
    E.set(run.start, run.end, static_cast<char>(c), well.getTrace(c));
    return true;
}

// The highest sample of a run, as ZQBandEvent keeps it (0 when none is positive).
double runMaxHeight(const tracekit::ZQTrace& t, const RunPeak& r)
{
    double m = 0.0;
    for (int i = r.start; i <= r.end; ++i)
        if (t[i] > m)
            m = t[i];
    return m;
}

} // namespace

bool ZQCapSequen::findNextEvent(int* pos, ZQBandEvent& E, int dir, const int* from) const
{
    MergedSearch search(*this, pos, dir);
    if (from)
        for (int c = 0; c < 4; ++c)
            search.takeEarlier(c, from[c]);
    int c = -1;
    RunPeak run;
    return search.next(c, run) && eventOf(*this, c, run, E);
}

bool ZQCapSequen::findNextHighEvent(const int* pos, ZQBandEvent& E, double level, int dir) const
{
    MergedSearch search(*this, pos, dir);
    for (int tries = searchLimit(m_numScans, m_numChnls); tries > 0; --tries) {
        int c = -1;
        RunPeak run;
        if (!search.next(c, run))
            return false;
        // The height decides; the event is only copied out once it qualifies.
        if (runMaxHeight(*m_traces[c], run) >= level)
            return eventOf(*this, c, run, E);
        search.move(c, dir == 1 ? run.end + 1 : run.start - 1);
    }
    return false;
}

bool ZQCapSequen::eventIsOverlapping(const ZQBandEvent& E) const
{
    return eventOverlaps(*this, E.getChnlID(), E.getStartScan(), E.getEndScan(), E.getFirstPeakLocatn(),
                         E.getLastPeakLocatn());
}

bool ZQCapSequen::findHighIsolatedSingleEvent(ZQBandEvent& E, double threshold, int start, int dir) const
{
    const int p[4] = {start, start, start, start};
    MergedSearch search(*this, p, dir);
    for (int tries = searchLimit(m_numScans, m_numChnls); tries > 0; --tries) {
        int c = -1;
        RunPeak run;
        if (!search.next(c, run) || !eventOf(*this, c, run, E))
            return false;
        if (E.getNumPeaks() == 1 && E.getPeakHeight(0) >= threshold && !eventIsOverlapping(E))
            return true;
        search.move(c, dir == 1 ? E.getLastPeakLocatn() + 1 : E.getFirstPeakLocatn() - 1);
    }
    return false;
}

namespace {

// What isGoodEvent answers for the event of run r, and its first and last peak, read from the trace
// in place: most events a walk meets fail, and only the one that passes is copied out. A run of
// two peaks or more fails as soon as the second is met.
bool goodRun(const tracekit::ZQTrace& t, const RunPeak& r, double lo, double hi, int minLength, int& fp,
             int& lp)
{
    const int s = r.start, e = r.end;
    if (e - s + 1 < minLength)
        return false;
    const double* x = t.getSamples().getDataAddress(0);
    int peak = -1;
    if (s == e) {
        peak = s;
    } else {
        int n = 0;
        auto found = [&](int i) {
            peak = i;
            return ++n > 1;
        };
        if (x[s] > x[s + 1] && found(s))
            return false;
        for (int i = s + 1; i < e; ++i)
            if (x[i] > x[i - 1] && x[i] > x[i + 1] && found(i))
                return false;
        if (x[e] > x[e - 1] && found(e))
            return false;
    }
    double h = 0.0;
    if (peak >= 0) {
        h = x[peak];
        fp = lp = peak;
    } else {
        int summit = s; // the first of equal highest samples, as the event's summit
        for (int i = s + 1; i <= e; ++i)
            if (x[summit] < x[i])
                summit = i;
        fp = lp = summit;
    }
    return lo <= h && h <= hi;
}

} // namespace

bool ZQCapSequen::findNextGoodEvent(int start, double lo, double hi, int flag, ZQBandEvent& E,
                                    const int* from, int* reached) const
{
    const int p[4] = {start, start, start, start};
    MergedSearch search(*this, p, 1);
    if (from)
        for (int c = 0; c < 4; ++c)
            search.takeEarlier(c, from[c]);
    int lastChnl = -1;
    RunPeak last;
    for (int tries = searchLimit(m_numScans, m_numChnls); tries > 0; --tries) {
        int c = -1;
        RunPeak run;
        if (!search.next(c, run))
            break;
        // The cheap test on the event itself goes first; both only read.
        int fp = -1, lp = -1;
        const bool good = goodRun(*m_traces[c], run, lo, hi, flag, fp, lp);
#ifndef NDEBUG
        // Debug builds hold the test in place against the copied event's own.
        ZQBandEvent copy;
        eventOf(*this, c, run, copy);
        if (good != copy.isGoodEvent(lo, hi, flag) ||
            (good && (fp != copy.getFirstPeakLocatn() || lp != copy.getLastPeakLocatn())))
            std::abort();
#endif
        if (good && !eventOverlaps(*this, c, run.start, run.end, fp, lp)) {
            if (reached)
                std::copy_n(search.positions(), 4, reached);
            return eventOf(*this, c, run, E);
        }
        lastChnl = c;
        last = run;
        search.move(c, run.end + 1);
    }
    if (reached)
        std::copy_n(search.positions(), 4, reached);
    // A failed search leaves E holding the last event it rejected, as a walk copying each one would.
    if (lastChnl >= 0)
        eventOf(*this, lastChnl, last, E);
    return false;
}

bool ZQCapSequen::eventsInGap(double lo, double hi, ZQBandEventList& out, bool cutAtHi) const
{
    bool any = false;
    for (int c = 0; c < m_numChnls; ++c) {
        int scan =
            std::clamp(static_cast<int>(lo + 1.0), m_signalStartPnt, std::max(dataEndPnt, m_signalStartPnt));
        ZQBandEvent F;
        while (findNextEvent(c, scan, F)) {
            if (F.getFirstPeakLocatn() >= hi)
                break;
            if (F.getLastPeakLocatn() >= hi) {
                if (cutAtHi) {
                    while (F.getLastPeakLocatn() >= hi && F.getNumPeaks() > 1)
                        F.truncatLastPeak();
                    out.addEvent(F);
                    any = true;
                }
                break;
            }
            out.addEvent(F);
            any = true;
            scan = std::max(F.getLastPeakLocatn() + 1, scan + 1);
        }
    }
    return any;
}

bool ZQCapSequen::findEventsInGap(double lo, double hi, ZQBandEventList& out) const
{
    return eventsInGap(lo, hi, out, true);
}

bool ZQCapSequen::findEventsInGapIncludingPartial(double lo, double hi, ZQBandEventList& out) const
{
    return eventsInGap(lo, hi, out, false);
}

int ZQCapSequen::getEndOfNthEvent(int n) const
{
    if (n < 0)
        return m_signalStartPnt;
    const int p[4] = {m_signalStartPnt, m_signalStartPnt, m_signalStartPnt, m_signalStartPnt};
    MergedSearch search(*this, p, 1);
    int end = -1;
    for (int k = 0; k < n; ++k) {
        int c = -1;
        RunPeak run;
        if (!search.next(c, run))
            return -1;
        end = run.end;
        search.move(c, run.end + 1);
    }
    return end;
}

} // namespace callplug
