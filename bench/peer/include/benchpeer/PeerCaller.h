// PeerCaller.h -- what the base-caller benchmarks share to run the peer caller ttuner on the same
// synthetic reads: a plain peak picker for the calls its input needs, SCF files, the one ttuner
// process, and its .phd output read back.
#pragma once

#include <qksynth/SynthTrace.h>

#include <sys/resource.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace benchpeer {

using Channels = std::vector<std::array<double, 4>>;

/// One call per local maximum of the largest channel that stands above floor and above fraction
/// of the largest channel's maximum within window scan lines either side (0: no such test).
struct PickRule {
    double floor = 0.0;
    double fraction = 0.0;
    int window = 50;
};

/// (scan line, base letter of "ACGT") per call.
std::vector<std::pair<int, char>> pickPeaks(const Channels& channels, const PickRule& rule);

/// A 16-bit SCF file of the channels (clipped to 0 .. 32767) and the calls, through Scfserver
/// (registerClassObject must have run). False when the server cannot be created.
bool writeScf(const Channels& channels, const std::vector<std::pair<int, char>>& calls,
              const std::string& path);

/// One ttuner process over the files, writing .phd.1 files into dir; false when ttuner is missing.
bool runTtuner(const std::string& dir, const std::vector<std::string>& files, rusage& usage);

struct Phd {
    std::string calls; ///< upper case
    std::vector<int> quality;
    int trimLeft = -1, trimRight = -1; ///< 0-based, -1 when none
};

/// The calls, qualities and trim points of a .phd file; empty when it cannot be read.
Phd readPhd(const std::string& path);

double cpuMs(const rusage& u);

/// The peer's one setup in every benchmark: the ideal separated channels an SCF file usually holds,
/// with the calls of the picker below (a floor keeps it out of the empty lead and the noise, the
/// fraction out of the valleys between bands).
inline constexpr PickRule kPeerRule{200.0, 0.2, 60};

struct PeerOutcome {
    bool ran = false; ///< false when ttuner is missing
    double cpuMs = 0; ///< ttuner's work alone over all files: see runPeer
    double oneProcessMs = 0; ///< its whole process over the first file alone, median of the rounds
    rusage usage{}; ///< of the run over all files with the largest resident set
    std::vector<Phd> calls; ///< ttuner's, per read
    std::vector<std::string> picked; ///< the picker's letters, per read
};

/// The peer over the reads, a round at a time, so that its rounds can take turns with ours. Each
/// read's ideal channels become an SCF file in dir with kPeerRule's calls; a round runs ttuner over
/// the first file alone and over all of them. finish() reads its calls back; its cpuMs is the median
/// CPU time of the runs over all files less the median of the one-file runs (the process start and
/// its tables), scaled from the other files to all of them: the work alone; its oneProcessMs is the
/// median of the one-file runs, a whole process per read.
class PeerRounds {
public:
    PeerRounds(std::string dir, const std::vector<qksynth::SynthTrace>& reads);

    /// False when ttuner is missing or a run failed; later rounds then do nothing.
    bool round();

    PeerOutcome finish();

private:
    std::string dir_;
    std::vector<std::string> files_;
    std::vector<std::string> picked_;
    std::vector<double> oneMs_, allMs_;
    rusage usage_{};
    bool failed_ = false;
};

/// PeerRounds for `runs` rounds in a row.
PeerOutcome runPeer(const std::string& dir, const std::vector<qksynth::SynthTrace>& reads, int runs);

} // namespace benchpeer
