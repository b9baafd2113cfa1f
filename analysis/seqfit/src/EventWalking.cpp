// EventWalking.cpp -- finding band events on the dye traces, walking them across channels and the overlap test.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace seqfit {

ZQCapSequen::WalkIndexScope::WalkIndexScope(const ZQCapSequen& c) : cap(c)
{
    ++cap.walkIndexScopes;
}

ZQCapSequen::WalkIndexScope::~WalkIndexScope()
{
    // Outside every scope nothing keeps the bit sets in step with the samples.
    if (--cap.walkIndexScopes == 0) {
        for (SampleIndex& ix : cap.walkIndexes)
            ix.clear();
        for (unsigned& g : cap.walkGen)
            ++g;
    }
}

const SampleIndex* ZQCapSequen::walkIndex(int c) const
{
    if (walkIndexScopes == 0 || !validChannel(c))
        return nullptr;
    const traceanl::ZQTrace& x = traces[c];
    SampleIndex& ix = walkIndexes[static_cast<std::size_t>(c)];
    if (!ix.covers(x.sampleAddress(0), x.getNumData()))
        ix.build(x.sampleAddress(0), x.getNumData());
    return ix.built() ? &ix : nullptr;
}

void ZQCapSequen::touched(int c, int from, int to) const
{
    if (validChannel(c)) {
        walkIndexes[static_cast<std::size_t>(c)].update(from, to);
        ++walkGen[static_cast<std::size_t>(c)];
    }
}

int ZQCapSequen::isMaximum(int c, int scan) const
{
    if (!validChannel(c) || !inSignal(scan) || scan >= numData)
        return 0;
    // The walkers ask this of nearly every scan they pass: strictly inside the trace's own signal range
    // and its samples both neighbours exist, so the samples are compared in place; the ends keep the
    // trace's own one-sided test.
    const traceanl::ZQTrace& x = traces[c];
    if (scan > x.getSignalStartPnt() && scan < x.getSignalEndPnt() && scan > 0 && scan < x.getNumData() - 1)
        return x[scan] > x[scan + 1] && x[scan] > x[scan - 1];
    return x.scanIsMaximum(scan);
}

int ZQCapSequen::nextMaximum(int c, int scan, int dir) const
{
    return nextMaximum(c, scan, dir, validChannel(c) ? walkIndex(c) : nullptr);
}

int ZQCapSequen::nextMaximum(int c, int scan, int dir, const SampleIndex* ix) const
{
    if (dir != 1 && dir != -1)
        return scan;
    if (!validChannel(c)) {
        while (inSignal(scan))
            scan += dir;
        return scan;
    }
    // Where isMaximum compares in place, the walk runs over the samples alone: searches from a
    // cursor in a long quiet stretch pass thousands of scans and are repeated for every event found.
    const traceanl::ZQTrace& x = traces[c];
    const int lo = std::max({signalStartPnt, x.getSignalStartPnt() + 1, 1});
    const int hi = std::min({signalEndPnt, x.getSignalEndPnt() - 1, numData - 2, x.getNumData() - 2});
    while (inSignal(scan)) {
        if (ix && scan >= lo && scan <= hi) {
            const int m = dir == 1 ? ix->nextMaximum(scan, hi) : ix->prevMaximum(lo, scan);
#ifndef NDEBUG
            // A write that bypassed put and touched leaves the bit sets behind the samples.
            int check = scan;
            while (check >= lo && check <= hi && !(x[check] > x[check + 1] && x[check] > x[check - 1]))
                check += dir;
            assert(m == (check >= lo && check <= hi ? check : -1));
#endif
            if (m >= 0)
                return m;
            scan = dir == 1 ? hi + 1 : lo - 1;
            continue;
        }
        if (scan >= lo && scan <= hi) {
            if (dir == 1) {
                while (scan <= hi && !(x[scan] > x[scan + 1] && x[scan] > x[scan - 1]))
                    ++scan;
                if (scan <= hi)
                    return scan;
            } else {
                while (scan >= lo && !(x[scan] > x[scan + 1] && x[scan] > x[scan - 1]))
                    --scan;
                if (scan >= lo)
                    return scan;
            }
            continue;
        }
        if (isMaximum(c, scan))
            return scan;
        scan += dir;
    }
    return scan;
}

int ZQCapSequen::isMinimum(int c, int scan) const
{
    return validChannel(c) && inSignal(scan) && scan < numData ? traces[c].scanIsMinimum(scan) : 0;
}

namespace {
// The positive run an event search from scan settles on: the run holding scan, or the next one
// after it, inside [lo, hi]; false when there is none.
bool runAt(const traceanl::ZQTrace& x, const SampleIndex* ix, int scan, int lo, int hi, int& start, int& end)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, x.getNumData() - 1);
    if (scan > hi || lo > hi)
        return false;
    int s = std::max(scan, lo);
    if (ix) {
        if (x[s] > 0) {
            const int z = ix->prevNonPositive(lo, s - 1);
            s = z < 0 ? lo : z + 1;
        } else if ((s = ix->nextPositive(s, hi)) < 0) {
#ifndef NDEBUG
            int s2 = 0, e2 = 0;
            assert(!runAt(x, nullptr, scan, lo, hi, s2, e2));
#endif
            return false;
        }
        const int z = ix->nextNonPositive(s + 1, hi);
        start = s;
        end = z < 0 ? hi : z - 1;
#ifndef NDEBUG
        int s2 = 0, e2 = 0;
        assert(runAt(x, nullptr, scan, lo, hi, s2, e2) && s2 == start && e2 == end);
#endif
        return true;
    }
    if (x[s] > 0) {
        while (s > lo && x[s - 1] > 0)
            --s;
    } else {
        while (s < hi && !(x[s] > 0))
            ++s;
    }
    if (s == hi && !(x[s] > 0))
        return false;
    int e = s;
    while (e < hi && x[e + 1] > 0)
        ++e;
    start = s;
    end = e;
    return true;
}
} // namespace

int ZQCapSequen::findFirstEvent(int scan, const traceanl::ZQTrace& x, int chnl, int lo, int hi,
                                ZQBandEvent& ev) const
{
    int s = 0, e = 0;
    // The index describes the capillary's own trace only.
    const SampleIndex* ix = validChannel(chnl) && &x == &traces[chnl] ? walkIndex(chnl) : nullptr;
    if (!runAt(x, ix, scan, lo, hi, s, e))
        return 0;
    ev.set(s, e, chnl, x);
    return 1;
}

int ZQCapSequen::findFirstEvent(int chnl, int scan, ZQBandEvent& ev) const
{
    // The general form below for the capillary's own trace and signal range, without its test of
    // which trace it was given: the passes ask this of nearly every event they edit.
    if (!validChannel(chnl))
        return 0;
    const traceanl::ZQTrace& x = traces[chnl];
    int s = 0, e = 0;
    if (!runAt(x, walkIndex(chnl), scan, signalStartPnt, signalEndPnt, s, e))
        return 0;
    ev.set(s, e, chnl, x);
    return 1;
}

int ZQCapSequen::findNextEvent(int chnl, int scan, ZQBandEvent& ev) const
{
    if (!validChannel(chnl) || scan > signalEndPnt)
        return 0;
    scan = std::max(scan, signalStartPnt);
    scan = nextMaximum(chnl, scan, 1);
    return findFirstEvent(chnl, scan, ev);
}

bool ZQCapSequen::channelRun(int c, int d, int dir, const SampleIndex* ix, int& s, int& t, int& reachLo,
                             int& reachHi) const
{
    reachLo = 0;
    reachHi = -1;
    auto strictlyInside = [&](int scan) { return scan > signalStartPnt && scan < signalEndPnt; };
    if (strictlyInside(d) && sample(c, d) > 0) {
        // A maximum behind the cursor in the same run: that run was visited already.
        bool visited = false;
        for (int b = d - dir; strictlyInside(b) && sample(c, b) > 0 && !visited; b -= dir)
            visited = isMaximum(c, b);
        if (visited)
            while (strictlyInside(d) && sample(c, d) > 0)
                d += dir;
    }
    if (!inSignal(d))
        return false;
    // From here on the answer is that of every cursor between d and the maximum found: none of
    // them lies in a run with a maximum behind it (the walk back from any of them meets no maximum
    // before it stops where the walk back from d stopped, or at d), and the next maximum from any
    // of them is the same one.
    const int settled = d;
    if (ix) {
        // nextMaximum's first search and runAt's searches over the index, inline: a maximum found
        // inside lo..hi lies inside the signal range and the trace, which is all runAt checks.
        const traceanl::ZQTrace& x = traces[c];
        const int lo = std::max({signalStartPnt, x.getSignalStartPnt() + 1, 1});
        const int hi = std::min({signalEndPnt, x.getSignalEndPnt() - 1, numData - 2, x.getNumData() - 2});
        const int m = d < lo || d > hi ? -1 : dir == 1 ? ix->nextMaximum(d, hi) : ix->prevMaximum(lo, d);
        if (m >= 0) {
            // Every cursor back to just after the previous maximum settles on m as well. None
            // lies between, so a cursor whose look-back meets no maximum finds m next. One whose
            // look-back meets a maximum lies in a positive stretch and is skipped to its first
            // non-positive sample (or the signal's end), which cannot lie past m: a stretch from
            // it through m would hold the scan the walk settled on, whose own look-back would
            // then have met that maximum too. Walking down, the same mirrored.
            if (dir == 1) {
                const int p = settled > lo ? ix->prevMaximum(lo, settled - 1) : -1;
                reachLo = p < 0 ? lo : p + 1;
                reachHi = m;
            } else {
                const int p = settled < hi ? ix->nextMaximum(settled + 1, hi) : -1;
                reachLo = m;
                reachHi = p < 0 ? hi : p - 1;
            }
            const int first = std::max(signalStartPnt, 0);
            const int last = std::min(signalEndPnt, x.getNumData() - 1);
            // The run holding the maximum, or the next one after it.
            int a = 0;
            if (*x.sampleAddress(m) > 0) {
                const int z = ix->prevNonPositive(first, m - 1);
                a = z < 0 ? first : z + 1;
            } else {
                a = ix->nextPositive(m, last);
            }
#ifndef NDEBUG
            int s2 = 0, t2 = 0;
            const bool found2 = runAt(x, nullptr, m, signalStartPnt, signalEndPnt, s2, t2);
#endif
            if (a < 0) {
                assert(!found2);
                return false;
            }
            const int z = ix->nextNonPositive(a + 1, last);
            s = a;
            t = z < 0 ? last : z - 1;
            assert(found2 && s2 == s && t2 == t);
            return true;
        }
    }
    d = nextMaximum(c, d, dir, ix);
    if (!inSignal(d))
        return false;
    reachLo = std::min(settled, d);
    reachHi = std::max(settled, d);
    return runAt(traces[c], ix, d, signalStartPnt, signalEndPnt, s, t);
}

int ZQCapSequen::findNextEvent(const Cursors& cursors, ZQBandEvent& ev, int dir) const
{
    if (dir != 1 && dir != -1)
        return 0;
    int best = dir == 1 ? signalEndPnt : signalStartPnt;
    int chosen = -1, from = 0, to = 0;
    auto peakOf = [&](int c, int s, int t) {
        const traceanl::ZQTrace& x = traces[c];
        if (s >= 0 && s <= t && t < x.getNumData()) {
            // Read in place: only the chosen run becomes an event.
            const std::span<const double> run(x.sampleAddress(s), static_cast<std::size_t>(t - s + 1));
            return dir == 1 ? ZQBandEvent::firstPeakOf(run, s) : ZQBandEvent::lastPeakOf(run, s);
        }
        ZQBandEvent e;
        e.set(s, t, c, x);
        return dir == 1 ? e.getFirstPeakLocatn() : e.getLastPeakLocatn();
    };
    // Answers are kept only inside a scope, where every write reports itself (walkGen); a kept
    // answer does not depend on the index, which is looked up only when a channel is walked. Each
    // direction has its own kept answers, so only the samples and the signal range are compared.
    const bool keep = walkIndexScopes > 0;
    const std::size_t way = dir == 1 ? 0 : 1;
    const int first = signalStartPnt, last = signalEndPnt;
    auto holds = [&](const WalkMemo& m, unsigned gen) {
        return m.used && m.gen == gen && m.start == first && m.end == last;
    };
    for (int c = 0; c < numTraces && c < 4; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        const int d = cursors[ci];
        // Walks move one channel's cursor at a time: the other channels' answers are looked up
        // while their samples are unchanged.
        WalkMemo* memo = nullptr;
        WalkMemo* reach = nullptr;
        if (keep) {
            // First the stretch of cursors the latest answer holds for, then the answer for this
            // very cursor; only then is the channel walked.
            const unsigned gen = walkGen[ci];
            WalkMemo& latest = walkReach[ci][way];
            WalkMemo& slot = walkMemo[ci][static_cast<std::size_t>(d & 7) * 2 + way];
            if (latest.reachLo <= d && d <= latest.reachHi && holds(latest, gen)) {
                memo = &latest;
            } else if (slot.cursor == d && holds(slot, gen)) {
                memo = &slot;
            } else if (const SampleIndex* ix = walkIndex(c)) {
                WalkMemo fresh;
                fresh.used = true;
                fresh.cursor = d;
                fresh.dir = dir;
                fresh.gen = gen;
                fresh.start = first;
                fresh.end = last;
                fresh.found = channelRun(c, d, dir, ix, fresh.s, fresh.t, fresh.reachLo, fresh.reachHi);
                slot = fresh;
                memo = &slot;
                if (fresh.reachLo <= fresh.reachHi) {
                    latest = fresh;
                    reach = &latest;
                }
            }
            assert(!memo || memo->dir == dir);
#ifndef NDEBUG
            if (memo) {
                int s2 = 0, t2 = 0, lo2 = 0, hi2 = 0;
                const bool found2 = channelRun(c, d, dir, walkIndex(c), s2, t2, lo2, hi2);
                assert(found2 == memo->found && (!found2 || (s2 == memo->s && t2 == memo->t)));
            }
#endif
        }
        int s = 0, t = 0;
        if (memo) {
            if (!memo->found)
                continue;
            s = memo->s;
            t = memo->t;
        } else {
            // Outside a scope, or a channel without an index: walked afresh.
            int reachLo = 0, reachHi = 0;
            if (!channelRun(c, d, dir, nullptr, s, t, reachLo, reachHi))
                continue;
        }
        // The event's peaks lie inside its run: a run that cannot come strictly first is not built.
        if (dir == 1 ? s >= best : t <= best)
            continue;
        int l = 0;
        if (memo && memo->hasPeak) {
            l = memo->peak;
            assert(l == peakOf(c, s, t));
        } else {
            l = peakOf(c, s, t);
            if (memo) {
                memo->peak = l;
                memo->hasPeak = true;
            }
            if (reach) {
                reach->peak = l;
                reach->hasPeak = true;
            }
        }
        if (dir * l < dir * best) {
            best = l;
            chosen = c;
            from = s;
            to = t;
        }
    }
    if (chosen < 0)
        return 0;
    ev.set(from, to, chosen, traces[chosen]);
    return 1;
}

int ZQCapSequen::findNextHighEvent(const Cursors& cursors, ZQBandEvent& ev, double minHeight, int dir) const
{
    Cursors cur = cursors;
    ZQBandEvent e;
    for (long step = 0; step < walkLimit() && findNextEvent(cur, e, dir); ++step) {
        if (e.getMaxHeight() >= minHeight) {
            ev = e;
            return 1;
        }
        cur[static_cast<std::size_t>(e.getChnlID())] = dir == 1 ? e.getEndScan() + 1 : e.getStartScan() - 1;
    }
    return 0;
}

int ZQCapSequen::findNextHighEvent(HighWalk& walk, ZQBandEvent& ev, double minHeight) const
{
    if (walk.holding) {
        if (walk.event.getMaxHeight() >= minHeight) {
            ev = walk.event;
            return 1;
        }
        // Step past the event as the walk would have.
        walk.holding = false;
        walk.cur[static_cast<std::size_t>(walk.event.getChnlID())] =
            walk.dir == 1 ? walk.event.getEndScan() + 1 : walk.event.getStartScan() - 1;
        ++walk.steps;
    }
    ZQBandEvent e;
    for (; walk.steps < walkLimit() && findNextEvent(walk.cur, e, walk.dir); ++walk.steps) {
        if (e.getMaxHeight() >= minHeight) {
            walk.holding = true;
            ev = e;
            walk.event = std::move(e);
            return 1;
        }
        walk.cur[static_cast<std::size_t>(e.getChnlID())] =
            walk.dir == 1 ? e.getEndScan() + 1 : e.getStartScan() - 1;
    }
    return 0;
}

int ZQCapSequen::findNextGoodEvent(int scan, double minHeight, double maxHeight, int minLength,
                                   ZQBandEvent& ev) const
{
    Cursors cur;
    cur.fill(scan);
    ZQBandEvent e;
    for (long step = 0; step < walkLimit() && findNextEvent(cur, e, 1); ++step) {
        // The event's own tests first: the overlap test walks the other channels.
        if (e.isGoodEvent(minHeight, maxHeight, minLength) && !eventIsOverlapping(e)) {
            ev = e;
            return 1;
        }
        cur[static_cast<std::size_t>(e.getChnlID())] = e.getEndScan() + 1;
    }
    return 0;
}

int ZQCapSequen::findHighIsolatedSingleEvent(ZQBandEvent& ev, double minHeight, int scan, int dir) const
{
    Cursors cur;
    cur.fill(scan);
    ZQBandEvent e;
    for (long step = 0; step < walkLimit() && findNextEvent(cur, e, dir); ++step) {
        if (e.getNumPeaks() == 1 && e.getPeakHeight(0) >= minHeight && !eventIsOverlapping(e)) {
            ev = e;
            return 1;
        }
        cur[static_cast<std::size_t>(e.getChnlID())] =
            dir == 1 ? e.getLastPeakLocatn() + 1 : e.getFirstPeakLocatn() - 1;
    }
    return 0;
}

// The tests of one other channel i against an event of channel c: built once per channel, so the
// rarely taken paths need no closures set up on every visit.
struct ZQCapSequen::OverlapProbe {
    const ZQCapSequen& cap;
    const traceanl::ZQTrace& t;
    int c, i, F, L, T;
    // Strictly between lo and hi isMaximum and isMinimum compare the samples in place.
    int lo, hi;

    double x(int s) const { return cap.sample(c, s); }
    double y(int s) const { return cap.sample(i, s); }
    bool maxAt(int s) const
    {
        if (s > lo && s < hi)
            return t[s] > t[s + 1] && t[s] > t[s - 1];
        return cap.isMaximum(i, s) != 0;
    }
    // A minimum of the other channel outside the event's peaks overlaps when the other
    // channel's signal reaches a maximum from it that the event does not dominate.
    bool minimumReaches(int f) const
    {
        if (f < F) {
            for (int g = f; g < cap.numData - 1 && y(g) != 0; ++g)
                if (maxAt(g) && !(g < F && y(g) > x(g)))
                    return true;
        } else {
            for (int g = f; g > 1 && y(g) != 0; --g)
                if (maxAt(g) && !(g > L && y(g) > x(g)))
                    return true;
        }
        return false;
    }
    // Every test below is pure and the answer is whether any of them holds, so each scan of the
    // event takes all of its tests in one visit, in whatever order: on the peaks' side a
    // maximum of the other channel, or its samples not below; before and after them (the end
    // scan excepted) a maximum the event does not top; anywhere a positive minimum, which
    // overlaps on the peaks' side and otherwise when minimumReaches.
    bool hitAt(int s) const
    {
        const bool peakSide = s >= F && s <= L;
        if (peakSide ? maxAt(s) || x(s) <= y(s) : s < T && maxAt(s) && x(s) >= y(s))
            return true;
        if (!(y(s) > 0) || s <= 0 || s >= cap.numData - 1 || !cap.isMinimum(i, s))
            return false;
        return peakSide || minimumReaches(s);
    }
};

int ZQCapSequen::eventIsOverlapping(const ZQBandEvent& ev) const
{
    const int c = ev.getChnlID();
    if (!validChannel(c) || ev.getStartScan() < 0)
        return 0;
    const int S = ev.getStartScan(), T = ev.getEndScan();
    const int F = ev.getFirstPeakLocatn(), L = ev.getLastPeakLocatn();
    const traceanl::ZQTrace& own = traces[c];
    for (int i = 0; i < numTraces && i < 4; ++i) {
        if (i == c)
            continue;
        const traceanl::ZQTrace& t = traces[i];
        const int lo = std::max({signalStartPnt - 1, t.getSignalStartPnt(), 0});
        const int hi = std::min({signalEndPnt + 1, t.getSignalEndPnt(), t.getNumData() - 1, numData});
        const OverlapProbe probe{*this, t, c, i, F, L, T, lo, hi};
        // The stretch where every sample is read in place: inside (lo, hi) both neighbours exist and
        // isMinimum is the plain comparison; inside the trace of the event's own channel too.
        const int a = std::max({S, lo + 1, 1});
        const int b = std::min({T, hi - 1, numData - 2, own.getNumData() - 1});
        const double* yp = t.sampleAddress(0);
        const double* xp = own.sampleAddress(0);
        int rest = S;
        if (a <= b) {
            for (int s = S; s < a; ++s)
                if (probe.hitAt(s))
                    return 1;
            // Before the peaks, on their side and after them, each with its own tests.
            auto offPeakHit = [&](int s) {
                const double v = yp[s];
                if (s < T && v > yp[s + 1] && v > yp[s - 1] && xp[s] >= v)
                    return true;
                return v > 0 && v < yp[s + 1] && v < yp[s - 1] && probe.minimumReaches(s);
            };
            int s = a;
            for (; s <= b && s < F; ++s)
                if (offPeakHit(s))
                    return 1;
            for (; s <= b && s <= L; ++s) {
                const double v = yp[s];
                if ((v > yp[s + 1] && v > yp[s - 1]) || xp[s] <= v ||
                    (v > 0 && v < yp[s + 1] && v < yp[s - 1]))
                    return 1;
            }
            for (; s <= b; ++s)
                if (offPeakHit(s))
                    return 1;
            rest = b + 1;
        }
        for (int s = rest; s <= T; ++s)
            if (probe.hitAt(s))
                return 1;
        if (S > 0 && T < numData - 1) {
            // Inside a..b the samples are read in place.
            const bool inside = a <= S && T <= b;
            const bool atS = (inside ? yp[S] : probe.y(S)) > 0;
            const bool atT = (inside ? yp[T] : probe.y(T)) > 0;
            bool spans = atS && atT;
            if (atS != atT) {
                const int from = atS ? F + 1 : S;
                const int to = atS ? T : L - 1;
                for (int s = from; s <= to && probe.y(s) > 0 && !spans; ++s)
                    spans = probe.maxAt(s);
            }
            if (spans) {
                ZQBandEvent other;
                if (findFirstEvent(i, S, other) && other.getFirstPeakLocatn() < F &&
                    other.getLastPeakLocatn() > L)
                    return 1;
            }
        }
    }
    return 0;
}

int ZQCapSequen::getFirstPeakLoc(int dir) const
{
    if (dir != 1 && dir != -1)
        return dir;
    const int first = dir == 1 ? signalStartPnt : signalEndPnt;
    const int far = dir == 1 ? signalEndPnt : signalStartPnt;
    int best = far;
    for (int c = 0; c < numTraces && c < 4; ++c) {
        int s = first;
        while (inSignal(s + dir) && !(sample(c, s + dir) < sample(c, s)))
            s += dir;
        // A channel that never descends counts from the starting end itself.
        const int peak = inSignal(s + dir) ? s : first;
        if (dir * peak < dir * best)
            best = peak;
    }
    return best;
}

ZQRange ZQCapSequen::findLongestNonoverlappingRegion() const
{
    return findLongestNonoverlappingRun().region;
}

bool ZQCapSequen::walksAgree(const Cursors& cur, int scan) const
{
    // findNextEvent chooses among the channels' next runs alone; equal runs, equal choices.
    for (int c = 0; c < numTraces && c < 4; ++c) {
        const int d = cur[static_cast<std::size_t>(c)];
        if (d == scan)
            continue;
        const SampleIndex* ix = walkIndex(c);
        int s1 = 0, t1 = 0, s2 = 0, t2 = 0, lo = 0, hi = 0;
        const bool f1 = channelRun(c, d, 1, ix, s1, t1, lo, hi);
        const bool f2 = channelRun(c, scan, 1, ix, s2, t2, lo, hi);
        if (f1 != f2 || (f1 && (s1 != s2 || t1 != t2)))
            return false;
    }
    return true;
}

ZQCapSequen::SeedRun ZQCapSequen::findLongestNonoverlappingRun() const
{
    Cursors cur;
    cur.fill(signalStartPnt);
    int bestLen = 0;
    SeedRun best;
    SeedRun run;
    ZQBandEvent ev;
    auto record = [&](const ZQBandEvent& e) {
        if (run.replay)
            run.steps.push_back({e.getChnlID(), e.getStartScan(), e.getEndScan()});
    };
    for (long step = 0; step < walkLimit(); ++step) {
        if (!findNextEvent(cur, ev, 1) || ev.getStartScan() > seqEndPnt)
            break;
        bool more = true;
        while (more && eventIsOverlapping(ev)) {
            cur[static_cast<std::size_t>(ev.getChnlID())] = ev.getLastPeakLocatn() + 1;
            more = findNextEvent(cur, ev, 1) != 0;
        }
        if (!more)
            break;
        run.steps.clear();
        run.replay = walksAgree(cur, ev.getFirstPeakLocatn());
        record(ev);
        ZQBandEvent open, closing;
        open = ev;
        closing = ev;
        cur[static_cast<std::size_t>(ev.getChnlID())] = ev.getLastPeakLocatn() + 1;
        ZQBandEvent e;
        for (long inner = 0; inner < walkLimit(); ++inner) {
            if (!findNextEvent(cur, e, 1))
                break;
            if (eventIsOverlapping(e)) {
                Cursors back;
                back.fill(e.getFirstPeakLocatn() - 1);
                ZQBandEvent last;
                if (findNextEvent(back, last, -1))
                    closing = last;
                break;
            }
            record(e);
            closing = e;
            cur[static_cast<std::size_t>(e.getChnlID())] = e.getLastPeakLocatn() + 1;
        }
        const int first = open.getFirstPeakLocatn();
        const int last = closing.getLastPeakLocatn();
        if (last - first + 1 > bestLen) {
            bestLen = last - first + 1;
            run.region = ZQRange(first, last);
            run.resume = cur;
            std::swap(best, run);
        }
        // A closing event before the run's opening would start the same run again.
        cur.fill(last < first ? open.getLastPeakLocatn() + 1 : last + 1);
    }
    return best;
}

ZQRange ZQCapSequen::determMissingBases(double gapLen, double spacing)
{
    const double ratio = gapLen / spacing;
    if (!(spacing > 0) || !std::isfinite(ratio))
        return ZQRange(0, 0);
    const int n = static_cast<int>(std::clamp(std::trunc(ratio), -1e6, 1e6));
    const double frac = (gapLen - n * spacing) / spacing;
    int lo = n, hi = n;
    if (frac > 0.6999999) {
        ++lo;
        ++hi;
    } else if (frac > 0.3000001) {
        ++hi;
    }
    lo = std::max(lo, 1) - 1;
    hi = std::max(hi, 1) - 1;
    const int m = ((lo + hi) / 2) / 4;
    return ZQRange(lo - m, hi + m);
}

int ZQCapSequen::findEventsInGap(double from, double to, ZQBandEventList& list) const
{
    int added = 0;
    for (int c = 0; c < numTraces && c < 4; ++c) {
        int scan = std::clamp(static_cast<int>(std::clamp(from + 1, -1e9, 1e9)), signalStartPnt,
                              std::max(signalStartPnt, seqEndPnt));
        ZQBandEvent ev;
        for (long step = 0; step < walkLimit() && findNextEvent(c, scan, ev) && ev.getLastPeakLocatn() < to;
             ++step) {
            list.addEvent(ev);
            added = 1;
            scan = ev.getLastPeakLocatn() + 1;
        }
    }
    return added;
}

int ZQCapSequen::findEventsInGapIncludingPartial(double from, double to, ZQBandEventList& list) const
{
    int added = 0;
    for (int c = 0; c < numTraces && c < 4; ++c) {
        int scan = std::clamp(static_cast<int>(std::clamp(from + 1, -1e9, 1e9)), signalStartPnt,
                              std::max(signalStartPnt, seqEndPnt));
        ZQBandEvent ev;
        for (long step = 0; step < walkLimit() && findNextEvent(c, scan, ev) && ev.getFirstPeakLocatn() < to;
             ++step) {
            if (ev.getLastPeakLocatn() >= to) {
                while (ev.getNumPeaks() > 1 && ev.getLastPeakLocatn() >= to)
                    ev.truncatLastPeak();
                list.addEvent(ev);
                added = 1;
                break;
            }
            list.addEvent(ev);
            added = 1;
            scan = ev.getLastPeakLocatn() + 1;
        }
    }
    return added;
}

} // namespace seqfit
