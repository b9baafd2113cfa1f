// CpuClock.cpp -- the benchmarks' one clock and statistic.
#include <benchpeer/CpuClock.h>

#include <algorithm>
#include <ctime>

namespace benchpeer {

double processCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Sorts its own copy, so the caller's list keeps its order. An even count averages the two middle
// values: 1, 2, 3, 10 gives 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace benchpeer
