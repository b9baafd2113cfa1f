// CallerRun.h -- one of our base callers over the benchmark's reads in a child process of its own,
// timed with the same clock and statistic as the peer: the CPU time of a round over every read,
// median of kRuns rounds.
#pragma once

#include <qksynth/SynthTrace.h>

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace benchpeer {

struct CallerRun {
    bool ran = false; ///< false when set-up failed or the child died
    double cpuMsPerTrace = 0; ///< the median round's CPU time divided by the number of reads
    rusage usage{}; ///< of the child: its peak resident set
    std::vector<std::string> calls; ///< per read, of the last round
};

/// Forks a child that runs setUp (false ends it) and then kRuns rounds of call over every read, and
/// reads its figure and calls back through a file in dir named after who. The child has its own
/// heap, so no two callers share a peak memory figure.
CallerRun runCaller(const std::filesystem::path& dir, const char* who,
                    const std::vector<qksynth::SynthTrace>& reads, const std::function<bool()>& setUp,
                    const std::function<std::string(const qksynth::SynthTrace&)>& call);

/// "NAME: X ms CPU per trace (the clock words; what it covers), Y traces/s per core, peak RSS Z kB".
void printSpeed(const char* who, double cpuMsPerTrace, long peakRssKb, const char* covers);

} // namespace benchpeer
