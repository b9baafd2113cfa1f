// IntervalQueries.h -- what both callers ask of their fitted base-interval series: its largest
// value and the scan past which the interval stays below a share of it.
#pragma once

#include <algorithm>

namespace callkernel {

/// The interval no model answers below, in scans.
inline constexpr double kMinInterval = 3.00000001;

/// Where the generations part. The newer one answers the range end whenever there is no positive
/// level to walk down to (an empty or reversed range, no positive interval, a share of 0 or less);
/// the older one answers the range start for an empty range or no positive interval, and walks a
/// level of 0 or less like any other. The grid of the largest value is k x (2 / n) - 1 in the newer
/// one and k x 2 / n - 1 in the older: the same points but for the last bit at some degrees.
struct IntervalQueryRules {
    bool newer = false;
};

/// The largest value of series (a function of t in [-1, 1]) at 2 x degree + 3 evenly spaced points,
/// unrefined; 0.0 when none is positive.
template <class Series>
double maxInterval(const Series& series, int degree, IntervalQueryRules rules)
{
    const int n = 2 * degree + 2;
    double best = 0.0;
    for (int k = 0; k <= n; ++k) {
        const double t = rules.newer ? k * (2.0 / n) - 1 : k * 2.0 / n - 1.0;
        best = std::max(best, series(t));
    }
    return best;
}

/// The scan from which on, toward the end of from..to, the interval stays below fraction x its
/// largest value: a walk from the end down in steps of 2 x largest / (to - from), never finer than
/// one scan, so a model whose largest interval is tiny still ends its walk. Always within
/// [from, to]; a level never reached answers from.
template <class Series>
int locatnAfterWhichIntervalSmallerThan(const Series& series, int degree, int from, int to, double fraction,
                                        IntervalQueryRules rules)
{
    const int nothingToWalk = rules.newer ? to : from;
    if (to <= from)
        return nothingToWalk;
    const double largest = maxInterval(series, degree, rules);
    const double limit = largest * fraction;
    const double step = 2.0 * largest / (to - from);
    if (!(step > 0.0) || (rules.newer && !(limit > 0.0)))
        return nothingToWalk;
    const double stride = std::max(step, 2.0 / (to - from));
    double t = 1.0;
    while (series(t) < limit) {
        t -= stride;
        if (t < -1.0)
            return from;
    }
    return from + static_cast<int>((t + 1.0) * 0.5 * (to - from));
}

} // namespace callkernel
