// Speed.h -- how the base-caller benchmarks compare their speed with the peer's: the peer's form and
// input stated, and two ratios, in process (the calling work alone on both sides) and per process
// (each read in a process of its own, as a batch run starts one a sample).
#pragma once

#include <benchpeer/PeerCaller.h>
#include <benchpeer/ProcessStarts.h>

#include <cstddef>

namespace benchpeer {

/// The peer's form and input, and how its two figures are taken, over `reads` reads.
void printPeerForm(std::size_t reads);

/// The goals of the two ratios: ours at least so many times the peer's reads per second per core.
struct SpeedGoals {
    double inProcess = 3.0;
    double perProcess = 1.0;
};

/// The two ratio lines, each with its goal and whether it is met: ours (oursMsPerRead, CPU ms a
/// read of the calls alone in a warm process, and that plus a start of the batch caller's program)
/// against the peer's work a read alone and its whole process over one read.
void reportSpeeds(const char* who, double oursMsPerRead, const ProcessStarts& starts, const PeerOutcome& peer,
                  std::size_t reads, const SpeedGoals& goals);

} // namespace benchpeer
