// CallerRun.h -- one of our base callers over the benchmark's reads in a child process of its own,
// timed with the same clock and statistic as the peer: the CPU time of a round over every read,
// median of kRuns rounds.
#pragma once

#include <os/UniqueFd.h>
#include <qksynth/SynthTrace.h>

#include <sys/resource.h>
#include <sys/types.h>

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

using SetUp = std::function<bool()>;
using Call = std::function<std::string(const qksynth::SynthTrace&)>;

/// A caller in a child process that runs setUp (false ends it) and then one round of call over
/// every read each time round() asks, so that rounds of several contenders can take turns. The
/// child has its own heap, so no two callers share a peak memory figure.
class CallerChild {
public:
    CallerChild(std::filesystem::path dir, std::string who, const std::vector<qksynth::SynthTrace>& reads,
                const SetUp& setUp, const Call& call);
    ~CallerChild();
    CallerChild(const CallerChild&) = delete;
    CallerChild& operator=(const CallerChild&) = delete;

    /// One more round; its CPU time in ms, or a negative value once the child has failed.
    double round();

    /// Ends the child and reads back its calls of the last round; median of the rounds' times.
    CallerRun finish();

private:
    std::filesystem::path file_;
    std::string who_;
    std::size_t reads_ = 0;
    pid_t pid_ = -1;
    os::UniqueFd ask_; ///< parent's end of the request pipe
    os::UniqueFd answer_; ///< parent's end of the result pipe
    bool failed_ = false;
    std::vector<double> roundsMs_;
};

/// CallerChild for kRuns rounds in a row.
CallerRun runCaller(const std::filesystem::path& dir, const char* who,
                    const std::vector<qksynth::SynthTrace>& reads, const SetUp& setUp, const Call& call);

/// "NAME: X ms CPU per trace (the clock words; what it covers), Y traces/s per core, peak RSS Z kB".
void printSpeed(const char* who, double cpuMsPerTrace, long peakRssKb, const char* covers);

} // namespace benchpeer
