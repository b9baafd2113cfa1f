// ChannelRun.h -- a channel's run of positive samples as the channel search finds it, read from the
// trace in place: walks that pass over most runs need no copy of their samples.
#pragma once

#include <tracekit/ZQTrace.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace callplug {

/// Where a band event of one channel lies: the scans of its run of positive samples.
struct ChannelRun {
    int start = -1, end = -1;
};

#ifndef NDEBUG
/// Debug builds hold every run found against the sample-by-sample search.
inline void checkChannelRun(const double* x, int scan, int lo, int hi, bool found, const ChannelRun& run)
{
    int s = std::max(scan, lo);
    while (s <= hi && !(x[s] > 0))
        ++s;
    if ((s <= hi) != found) {
        std::fprintf(stderr, "findChannelRun: from %d found %d, the samples say %d\n", scan, found, s <= hi);
        std::abort();
    }
    if (!found)
        return;
    int e = s;
    while (s > lo && x[s - 1] > 0)
        --s;
    while (e < hi && x[e + 1] > 0)
        ++e;
    if (s != run.start || e != run.end) {
        std::fprintf(stderr, "findChannelRun: %d..%d from %d, the samples say %d..%d\n", run.start, run.end,
                     scan, s, e);
        std::abort();
    }
}
#endif

/// Bit j set when p[j] is positive (a NaN is not), for j below 8, from whole-register compares
/// gathered into one mask without a branch.
inline unsigned positiveMask8(const double* p)
{
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    auto pair = [&](int j) {
        return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(_mm_loadu_pd(p + j), zero))) << j;
    };
    return pair(0) | pair(2) | pair(4) | pair(6);
#else
    unsigned bits = 0;
    for (int j = 0; j < 8; ++j)
        bits |= static_cast<unsigned>(p[j] > 0) << j;
    return bits;
#endif
}

/// The first scan from s to hi whose sample is positive, or hi when none before it is. The gaps
/// between a channel's bands are long: they are crossed eight samples a test, and the first positive
/// sample of the block that holds one is taken from the mask's first set bit, not sought again
/// sample by sample (where the gap ends is noise, so such a walk mispredicts its exit).
inline int crossGap(const double* x, int s, int hi)
{
    const double* p = x + s;
    for (const double* last = x + hi; last - p > 7; p += 8)
        if (const unsigned bits = positiveMask8(p); bits != 0)
            return static_cast<int>(p - x) + __builtin_ctz(bits);
    s = static_cast<int>(p - x);
    while (s < hi && !(x[s] > 0))
        ++s;
    return s;
}

/// The last scan of the run of positive samples that holds e, no further than hi: runs end where
/// the noise puts them, so eight samples are asked at once and the first that is not positive ends
/// the run.
inline int runEnd(const double* x, int e, int hi)
{
    for (; hi - e >= 8; e += 8)
        if (const unsigned stop = ~positiveMask8(x + e + 1) & 0xffu; stop != 0)
            return e + __builtin_ctz(stop);
    while (e < hi && x[e + 1] > 0)
        ++e;
    return e;
}

/// The first scan of the run of positive samples that holds s, no earlier than lo: a search that
/// starts inside a run walks back to its start, which the noise puts anywhere, so eight samples
/// are asked at once and the last that is not positive ends the walk.
inline int runStart(const double* x, int s, int lo)
{
    for (; s - lo >= 8; s -= 8)
        if (const unsigned stop = ~positiveMask8(x + s - 8) & 0xffu; stop != 0)
            return s - 7 + (31 - __builtin_clz(stop));
    while (s > lo && x[s - 1] > 0)
        --s;
    return s;
}

/// The run of positive samples of t that holds scan, or the first one after it, clipped to lo..hi
/// (kept inside the samples whatever range the caller gives); false when there is none. The run is
/// the range of the band event ZQCapSequen::findChannelEvent makes of the same arguments.
inline bool findChannelRun(const tracekit::ZQTrace& t, int scan, int lo, int hi, ChannelRun& run)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, t.getNumData() - 1);
    if (scan > hi || lo > hi)
        return false;
    const double* x = t.getSamples().getDataAddress(0);
    int s = std::max(scan, lo);
    if (x[s] > 0) {
        run.start = runStart(x, s, lo);
    } else {
        s = crossGap(x, s, hi);
        if (s == hi && !(x[hi] > 0)) {
#ifndef NDEBUG
            checkChannelRun(x, scan, lo, hi, false, run);
#endif
            return false;
        }
        // The gap crossed ends just before the sample found, which so starts its run.
        run.start = s;
    }
    // The samples from the run's start to the scan found are positive: the end is sought from
    // there, not again from the start.
    run.end = runEnd(x, s, hi);
#ifndef NDEBUG
    checkChannelRun(x, scan, lo, hi, true, run);
#endif
    return true;
}

/// The highest sample of a run, as ZQBandEvent keeps it (its samples are all positive).
inline double channelRunHeight(const double* x, const ChannelRun& run)
{
    double m = 0.0;
    for (int i = run.start; i <= run.end; ++i)
        if (x[i] > m)
            m = x[i];
    return m;
}

/// Whether the band event of the run has exactly one peak, as ZQBandEvent counts them (an end
/// sample above its one neighbour, an inner strict maximum; a one-sample event is its peak).
inline bool channelRunHasOnePeak(const double* x, const ChannelRun& run)
{
    const int s = run.start, e = run.end;
    if (s == e)
        return true;
    int n = x[s] > x[s + 1] ? 1 : 0;
    for (int i = s + 1; i < e && n < 2; ++i)
        if (x[i] > x[i - 1] && x[i] > x[i + 1])
            ++n;
    if (x[e] > x[e - 1])
        ++n;
    return n == 1;
}

/// Whether sample i of the run is a peak of its band event (see channelRunHasOnePeak).
inline bool channelRunIsPeak(const double* x, const ChannelRun& run, int i)
{
    if (run.start == run.end)
        return true;
    if (i == run.start)
        return x[i] > x[i + 1];
    if (i == run.end)
        return x[i] > x[i - 1];
    return x[i] > x[i - 1] && x[i] > x[i + 1];
}

/// The height of the event's first peak (ZQBandEvent::getPeakHeight(0)), 0 when it has none.
inline double channelRunFirstPeakHeight(const double* x, const ChannelRun& run)
{
    for (int i = run.start; i <= run.end; ++i)
        if (channelRunIsPeak(x, run, i))
            return x[i];
    return 0.0;
}

/// The height of the event's last peak (getPeakHeight(getNumPeaks() - 1)), 0 when it has none.
inline double channelRunLastPeakHeight(const double* x, const ChannelRun& run)
{
    for (int i = run.end; i >= run.start; --i)
        if (channelRunIsPeak(x, run, i))
            return x[i];
    return 0.0;
}

/// ZQBandEvent::getWidthAtHalfHeight of the run's event, whose highest sample is height.
inline double channelRunHalfWidth(const double* x, const ChannelRun& run, double height)
{
    const double h = 0.5 * height;
    int i0 = -1, i1 = -1;
    for (int i = run.start; i <= run.end; ++i)
        if (x[i] > h) {
            if (i0 < 0)
                i0 = i;
            i1 = i;
        }
    if (i0 < 0) {
        i0 = run.start;
        i1 = run.end;
    }
    return i1 - i0 + 2;
}

} // namespace callplug
