// CpuClock.h -- the one clock and statistic every benchmark reports with: CPU time of the work alone,
// the median of several runs. CPU time is what a loaded machine does not stretch, and the median
// keeps one disturbed run from moving the figure either way.
#pragma once

#include <utility>
#include <vector>

namespace benchpeer {

/// Runs each contender this many times at least; its figure is the median.
inline constexpr int kRuns = 5;

/// The words every line that reports such a figure carries.
inline constexpr const char* kClockWords = "CPU time of the work alone, median of 5 runs";

/// CPU time (user and system) of this process so far, in milliseconds.
double processCpuMs();

/// The median of the values; 0 for none.
double median(std::vector<double> values);

/// Times work() kRuns times on the process CPU clock and returns the median in milliseconds.
template <class Work>
double medianCpuMs(Work&& work, int runs = kRuns)
{
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        const double start = processCpuMs();
        work();
        ms.push_back(processCpuMs() - start);
    }
    return median(std::move(ms));
}

} // namespace benchpeer
