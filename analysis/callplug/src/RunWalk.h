// RunWalk.h -- every run of positive samples of one channel over a range, in order, each with its
// highest sample, for the walks that judge each run of a channel in turn.
#pragma once

#include "ChannelRunHeight.h"

#include <tracekit/ZQTrace.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace callplug {

/// The runs findRunAndHeight finds when each search starts just after the run before. Such a
/// search starts on a sample that is not positive (or at the range's start), so no run reaches back
/// before it and none is walked back to its start; the range is held inside the samples once for
/// the walk, not again for every run.
class RunWalk {
public:
    RunWalk(const tracekit::ZQTrace& t, int lo, int hi)
        : x(t.getSamples().getDataAddress(0)), from(std::max(lo, 0)), to(std::min(hi, t.getNumData() - 1)),
          at(from)
#ifndef NDEBUG
          ,
          trace(t), checkLo(lo), checkHi(hi), after(lo)
#endif
    { }

    /// The next run and its highest sample; false when none is left.
    bool next(ChannelRun& run, double& height)
    {
        bool found = false;
        if (at <= to) {
            int s = at;
            if (!(x[s] > 0))
                s = crossGap(x, s, to);
            found = x[s] > 0;
            if (found) {
                double m = 0.0;
                const double* const last = x + to;
                const double* p = x + s;
                for (; p <= last && *p > 0; ++p)
                    m = std::max(m, *p);
                run.start = s;
                run.end = static_cast<int>(p - x) - 1;
                height = m;
                at = run.end + 1;
            } else {
                at = to + 1;
            }
        }
#ifndef NDEBUG
        // Debug builds search as the walks did, from the range's start and then from the scan
        // after the last run found.
        ChannelRun r;
        double h = 0.0;
        const bool expect = findRunAndHeight(trace, after, checkLo, checkHi, r, h);
        if (expect != found || (found && (r.start != run.start || r.end != run.end || h != height))) {
            std::fprintf(stderr, "RunWalk: from %d, a run or height unlike the channel search's\n", after);
            std::abort();
        }
        if (found)
            after = run.end + 1;
#endif
        return found;
    }

private:
    const double* x;
    int from, to, at;
#ifndef NDEBUG
    const tracekit::ZQTrace& trace;
    int checkLo, checkHi, after;
#endif
};

} // namespace callplug
