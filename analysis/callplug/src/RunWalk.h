// RunWalk.h -- every run of positive samples of one channel over a range, in order, each with its
// highest sample, for the walks that judge each run of a channel in turn.
#pragma once

#include "ChannelRunHeight.h"

#include <tracekit/ZQTrace.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
            const int s = firstPositive(at);
            found = s <= to;
            if (found) {
                const int e = runEnd(s, height);
                run.start = s;
                run.end = e;
                at = e + 1;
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
    // Where a gap or a run ends falls where the noise puts it, so a test of each sample is
    // mispredicted about once a run: eight samples are asked at once, and the first that ends the
    // gap or the run is the first set bit (runs average six samples, so a longer block reads more
    // than it saves). A NaN is not positive, as in the step-by-step test.
#if defined(__SSE2__)
    static unsigned positiveBits(const double* p)
    {
        const __m128d zero = _mm_setzero_pd();
        unsigned bits = 0;
        for (int k = 0; k < 8; k += 2)
            bits |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(_mm_loadu_pd(p + k), zero))) << k;
        return bits;
    }
#endif

    /// The first scan of s..to with a positive sample, to + 1 when there is none.
    int firstPositive(int s) const
    {
#if defined(__SSE2__)
        for (; s + 7 <= to; s += 8)
            if (const unsigned bits = positiveBits(x + s); bits != 0)
                return s + __builtin_ctz(bits);
#endif
        while (s <= to && !(x[s] > 0))
            ++s;
        return s;
    }

    /// The last scan of the run that starts at s, and its highest sample. The samples of a block
    /// are taken into the maximum as they are tested, those after the run's end masked to +0
    /// (every sample of a run is positive, so +0 never wins and the order does not matter), so the
    /// run's length decides no second loop either.
    int runEnd(int s, double& height) const
    {
        int i = s + 1;
        double m = x[s];
#if defined(__SSE2__)
        const __m128d zero = _mm_setzero_pd();
        __m128d top = _mm_set1_pd(m);
        for (; i + 7 <= to; i += 8) {
            __m128d v[4];
            unsigned bits = 0;
            for (int k = 0; k < 4; ++k) {
                v[k] = _mm_loadu_pd(x + i + 2 * k);
                bits |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(v[k], zero))) << (2 * k);
            }
            const unsigned ends = ~bits & 0xffU;
            if (ends == 0) {
                for (int k = 0; k < 4; ++k)
                    top = _mm_max_pd(top, v[k]);
                continue;
            }
            const int b = __builtin_ctz(ends);
            const __m128d inRun = _mm_set1_pd(static_cast<double>(b));
            for (int k = 0; k < 4; ++k) {
                const __m128d lane = _mm_set_pd(2.0 * k + 1, 2.0 * k);
                top = _mm_max_pd(top, _mm_and_pd(_mm_cmplt_pd(lane, inRun), v[k]));
            }
            height = std::max(_mm_cvtsd_f64(top), _mm_cvtsd_f64(_mm_unpackhi_pd(top, top)));
            return i + b - 1;
        }
        m = std::max(_mm_cvtsd_f64(top), _mm_cvtsd_f64(_mm_unpackhi_pd(top, top)));
#endif
        for (; i <= to && x[i] > 0; ++i)
            m = std::max(m, x[i]);
        height = m;
        return i - 1;
    }

    const double* x;
    int from, to, at;
#ifndef NDEBUG
    const tracekit::ZQTrace& trace;
    int checkLo, checkHi, after;
#endif
};

} // namespace callplug
