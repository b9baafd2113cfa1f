// ProcessStarts.h -- what a process per read adds to our callers: the CPU time of starting and ending
// the batch caller's program with no work to do (its usage text, `--help`), timed a few starts at a time
// in rounds that take turns with the callers' rounds.
#pragma once

#include <string>
#include <vector>

namespace benchpeer {

/// Starts of the program in one round; their mean is the round's figure.
inline constexpr int kStartsPerRound = 8;

class ProcessStarts {
public:
    /// program: the batch caller's path; empty when it was not built (nothing is then measured).
    explicit ProcessStarts(std::string program);

    /// kStartsPerRound starts; false (and no more rounds) when the program is missing or one failed.
    bool round();

    /// False when no round was taken or a start failed.
    bool ran() const { return !failed_ && !roundsMs_.empty(); }

    /// The median of the rounds' mean CPU ms a start; 0 when none ran.
    double msPerStart() const;

    const std::string& program() const { return program_; }

private:
    std::string program_;
    std::vector<double> roundsMs_;
    bool failed_ = false;
};

} // namespace benchpeer
