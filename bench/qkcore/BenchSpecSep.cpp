// Benchmark: baseline subtraction plus spectral separation per trace on synthetic traces of
// 10,000 scan lines (median over 100 traces), and the peak memory of the run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

#include <qkcore/Wvfm.h>
#include <qksynth/SynthTrace.h>

int main(int argc, char** argv)
{
    const int traces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    std::vector<double> ms;
    int failures = 0;
    for (int k = 0; k < traces; ++k) {
        qksynth::SynthParams p;
        p.scans = 10000;
        p.baseline = 200;
        p.baselineDrift = 40;
        p.noise = 3;
        // Trace k has the seed 1000 + k, so a rerun times the same traces and a shorter run times
        // the first ones of a longer run.
        p.seed = 1000 + static_cast<std::uint64_t>(k);
        const auto t = qksynth::makeTrace(p);
        // Making and converting the trace happen before the clock starts, so they don't count in
        // the time, though they do count in the peak memory.
        qkcore::Wvfm w = qksynth::toWvfm(t);
        const auto start = std::chrono::steady_clock::now();
        // A failed trace still adds its time to the list; the count of failures sets the exit
        // status.
        if (!w.specSep(qkcore::TestOptions{}))
            ++failures;
        const auto stop = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    // The median, minimum and maximum are read by position, so the order matters: with 100 traces
    // the median is element 50, the upper of the middle two.
    std::sort(ms.begin(), ms.end());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("input: %d synthetic traces of 10000 scan lines (4 dyes, baseline, noise)\n", traces);
    std::printf("ours: baseline + spectral separation, median %.2f ms per trace (min %.2f, max %.2f)\n",
                ms[ms.size() / 2], ms.front(), ms.back());
    std::printf("ours: peak memory %ld KiB, failed traces %d\n", ru.ru_maxrss, failures);
    std::printf("peer: none (no outside program runs this step alone); ratio: n/a\n");
    return failures == 0 ? 0 : 1;
}
