// ChannelRunHeight.h -- a channel's next run of positive samples together with its highest sample,
// for the walks that pass over every run and judge each by its height.
#pragma once

#include "ChannelRun.h"

#include <tracekit/ZQTrace.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace callplug {

/// findChannelRun with the run's highest sample (channelRunHeight) taken in the same pass over the
/// run, for the walks that read every run's height: a second pass over each run cost nearly as much
/// as finding it. Runs are short (about six samples), so they are read one sample a step.
static inline bool findRunAndHeight(const tracekit::ZQTrace& t, int scan, int lo, int hi, ChannelRun& run,
                                    double& height)
{
    const int from = std::max(lo, 0), to = std::min(hi, t.getNumData() - 1);
    bool found = false;
    if (scan <= to && from <= to) {
        const double* x = t.getSamples().getDataAddress(0);
        const double* const last = x + to;
        int s = std::max(scan, from);
        if (!(x[s] > 0))
            s = crossGap(x, s, to);
        found = x[s] > 0;
        if (found) {
            while (s > from && x[s - 1] > 0)
                --s;
            double m = 0.0;
            const double* p = x + s;
            for (; p <= last && *p > 0; ++p)
                m = std::max(m, *p);
            run.start = s;
            run.end = static_cast<int>(p - x) - 1;
            height = m;
        }
    }
#ifndef NDEBUG
    {
        ChannelRun r;
        const bool expect = findChannelRun(t, scan, lo, hi, r);
        if (expect != found || (found && (r.start != run.start || r.end != run.end ||
                                          channelRunHeight(t.getSamples().getDataAddress(0), r) != height))) {
            std::fprintf(stderr, "findRunAndHeight: from %d, a run or height unlike the channel search's\n",
                         scan);
            std::abort();
        }
    }
#endif
    return found;
}

} // namespace callplug
