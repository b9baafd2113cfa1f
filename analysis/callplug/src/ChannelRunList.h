// ChannelRunList.h -- a channel's runs of positive samples over a range, each with its height, found
// in one pass, for a step that asks for the runs of channels it does not edit many times over.
#pragma once

#include "ChannelRun.h"
#include "ChannelRunHeight.h"

#include <tracekit/ZQTrace.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace callplug {

/// The runs findChannelRun finds over lo..hi, in scan order, with their highest samples. It answers
/// findChannelRun while the channel's samples are those it was made from, or differ only by runs
/// zeroed whole and dropped from it: zeroing a run joins no runs and changes no other.
class ChannelRunList {
public:
    struct Run {
        ChannelRun run;
        double height = 0.0;
        bool zeroed = false;
    };

    /// Lists every run of t from lo to hi (as findRunAndHeight finds them one after the other),
    /// reusing the storage of the last list, in one pass that reads each run once.
    void make(const tracekit::ZQTrace& t, int lo, int hi)
    {
        runs.clear();
        cursor = 0;
        const int from = std::max(lo, 0), to = std::min(hi, t.getNumData() - 1);
        const double* x = t.getSamples().getDataAddress(0);
        // A run comes about every fifty scans: room for three times as many spares the list's
        // regrowth and its copies, and stays far below the size the allocator maps pages for.
        if (to > from)
            runs.reserve(static_cast<std::size_t>(to - from) / 16 + 16);
        for (int s = nextPositive(x, from, to); s <= to; s = nextPositive(x, s, to)) {
            Run r;
            r.run.start = s;
            // Where a run ends is noise: a walk sample by sample mispredicts its exit once a run,
            // so the end comes from a mask and the height from a block of eight with no exit test.
            const int e = runEnd(x, s, to);
            r.run.end = e;
            r.height = e - s < 8 && to - s >= 7 ? leadingMax8(x + s, e - s + 1) : runMax(x, s, e);
            runs.push_back(r);
            s = e + 1;
        }
    }

    std::span<Run> all() { return runs; }

    /// findChannelRun(t, scan, lo, hi) of the list's range: the run holding scan or the first after
    /// it, null when none. Lookups usually move forward a little, so the last answer is the start.
    const Run* find(int scan)
    {
        // The ends rise strictly: the answer is the first run ending at or after scan.
        while (cursor > 0 && runs[cursor - 1].run.end >= scan)
            --cursor;
        while (cursor < runs.size() && runs[cursor].run.end < scan)
            ++cursor;
        return cursor < runs.size() ? &runs[cursor] : nullptr;
    }

    /// Takes out the runs marked zeroed.
    void dropZeroed()
    {
        std::erase_if(runs, [](const Run& r) { return r.zeroed; });
        cursor = 0;
    }

private:
    // The highest of the n first of the eight samples at p (n from 1 to 8, all positive): those past
    // n count as zero, below every sample of the run, and the largest of positive numbers is the same
    // whatever order they are compared in.
    static double leadingMax8(const double* p, int n)
    {
#if defined(__SSE2__)
        const __m128d count = _mm_set1_pd(static_cast<double>(n));
        auto pair = [&](int j) {
            const __m128d index = _mm_set_pd(static_cast<double>(j + 1), static_cast<double>(j));
            return _mm_and_pd(_mm_loadu_pd(p + j), _mm_cmplt_pd(index, count));
        };
        const __m128d m = _mm_max_pd(_mm_max_pd(pair(0), pair(2)), _mm_max_pd(pair(4), pair(6)));
        return std::max(_mm_cvtsd_f64(m), _mm_cvtsd_f64(_mm_unpackhi_pd(m, m)));
#else
        double m = 0.0;
        for (int j = 0; j < n; ++j)
            m = std::max(m, p[j]);
        return m;
#endif
    }

    static double runMax(const double* x, int s, int e)
    {
        double m = 0.0;
        for (int i = s; i <= e; ++i)
            m = std::max(m, x[i]);
        return m;
    }

    // The first scan from s to to whose sample is positive, to + 1 when none is.
    static int nextPositive(const double* x, int s, int to)
    {
        if (s > to)
            return s;
        s = crossGap(x, s, to);
        return x[s] > 0 ? s : to + 1;
    }

    std::vector<Run> runs;
    std::size_t cursor = 0;
};

} // namespace callplug
