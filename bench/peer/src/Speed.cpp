// Speed.cpp -- the peer's form and the two speed ratios of the base-caller benchmarks.
#include <benchpeer/Speed.h>

#include <cstdio>

namespace benchpeer {
namespace {

// Explains how the peer's figures were taken, then prints how many times faster our caller is,
// first for the calls alone and then for a whole process. Both ratios divide the peer's CPU
// milliseconds by ours, so above 1 means ours is faster. reportSpeeds() judges each ratio here
// against its goal, and a ratio equal to the goal counts as met.
const char* metOrNot(double ratio, double goal)
{
    return ratio >= goal ? "met" : "not met";
}

} // namespace

void printPeerForm(std::size_t reads)
{
    std::printf("ttuner's form: the tracetuner package's ttuner with its default lookup table, given each "
                "read's ideal separated channels (no baseline, cross-talk or mobility left to undo) in an "
                "SCF file with a plain peak picker's calls; each of its processes reads its SCF files and "
                "writes a .phd.1, a .seq (FASTA) and a .qual file for every read\n");
    std::printf("ttuner's figures: in process, a difference of two of its processes (over all %zu files less "
                "over the first alone, scaled to %zu reads), which still reads and writes those files; per "
                "process, its whole process over the first read alone\n",
                reads, reads);
}

void reportSpeeds(const char* who, double oursMsPerRead, const ProcessStarts& starts, const PeerOutcome& peer,
                  std::size_t reads, const SpeedGoals& goals)
{
    // Without a peer run, or with a zero that would be divided by, nothing is printed at all.
    if (!peer.ran || reads == 0 || oursMsPerRead <= 0)
        return;
    // cpuMs covers the whole set: 5000 ms over 10 reads is 500 ms a read, and against 50 ms of
    // ours the ratio is 10.
    const double peerPerRead = peer.cpuMs / static_cast<double>(reads);
    const double inProcess = peerPerRead / oursMsPerRead;
    // The verdict uses the unrounded ratio, so 9.996 prints as 10.00 yet is "not met" for a goal
    // of 10.
    std::printf("speed in process: %s %.2f x ttuner's reads per second per core (ours %.1f ms CPU a read, "
                "the calls alone in a warm process, against ttuner's %.1f ms a read, a difference of two "
                "of its processes; goal: at least %.1f x; %s)\n",
                who, inProcess, oursMsPerRead, peerPerRead, goals.inProcess,
                metOrNot(inProcess, goals.inProcess));
    // The first ratio stands on its own and is already out; a missing start time or peer process
    // time costs only the second, which then counts as not met.
    if (!starts.ran() || peer.oneProcessMs <= 0) {
        std::printf("speed per process: %s not measured, %s (goal: at least %.1f x; not met)\n", who,
                    starts.program().empty() ? "the batch caller's program was not built"
                                             : "a start of the batch caller's program or of ttuner failed",
                    goals.perProcess);
        return;
    }
    // One process per read pays for a start each time: 50 ms of calls and a 10 ms start make 60,
    // so a peer process of 600 ms gives 10.
    const double ours = oursMsPerRead + starts.msPerStart();
    const double perProcess = peer.oneProcessMs / ours;
    std::printf("speed per process: %s %.2f x ttuner's reads per second per core (ours %.1f ms CPU a read: "
                "the calls %.1f and a start of batchcall, %.1f, its program started and ended with no "
                "work, as a batch run starts one a sample; against ttuner's whole process over one read, "
                "%.1f ms; goal: at least %.1f x; %s)\n",
                who, perProcess, ours, oursMsPerRead, starts.msPerStart(), peer.oneProcessMs,
                goals.perProcess, metOrNot(perProcess, goals.perProcess));
}

} // namespace benchpeer
