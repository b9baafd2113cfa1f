// bench_seqfit -- the first-generation base caller on the fixed synthetic read sets, from raw counts
// through its six steps, beside the base-calling plug-in (through its exports), qkcore (through its
// wrapper) and the peer caller ttuner on the same reads: accuracy per class over the whole
// read, CPU time per trace, traces per second per core and peak memory. Every caller runs in a child process
// of its own, so no two callers with like class names share one and each has its own peak memory.
#include "../callplug/CallplugHost.h"
#include "../callplug/PluginChild.h"

#include <benchpeer/CallerRun.h>
#include <benchpeer/CpuClock.h>
#include <benchpeer/PeerCaller.h>
#include <benchpeer/ProcessStarts.h>
#include <benchpeer/ReadSet.h>
#include <benchpeer/Speed.h>
#include <benchpeer/Tally.h>
#include <benchpeer/Turns.h>
#include <qkcore/QRNQKWrap.h>
#include <qksynth/SynthTrace.h>
#include <scfserver/Scfserver.h>
#include <seqfit/adapter/ZQCapSequen.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using qksynth::ReadClass;

// The batch caller's program, whose start a process per read adds to our calls; empty when not built.
#ifdef BATCHCALL_PATH
const char kBatchcall[] = BATCHCALL_PATH;
#else
// The empty text still goes to ProcessStarts below, so the rest of the program needs no second
// test of the macro.
const char kBatchcall[] = "";
#endif

const char kUsage[] =
    "usage: bench_seqfit [--traces N] [--class good|medium|poor|all] [--variety fixed|wide]\n"
    "                    [--module PATH]\n"
    "\n"
    "Calls N synthetic 800-base reads per class (default 16, all three classes) with Seqfit (its six\n"
    "steps from raw counts at 2.89 Hz), with the base-calling plug-in (procedures 0 to 5 through its\n"
    "exports), with qkcore (its wrapper, raw data) and with ttuner (over SCF files of the ideal\n"
    "separated channels), each in a child process, and prints accuracy over the whole read, CPU time\n"
    "per trace (every caller: CPU time of the work alone, median of 5 runs, their rounds taking\n"
    "turns), traces per second per core and peak memory, and Seqfit's speed against ttuner's in\n"
    "process (the work alone) and per process (with a start of batchcall per read, against\n"
    "ttuner's whole process over one read). --variety wide draws each read's lead,\n"
    "primer peak, dye blobs, mobility and amplitude of each dye, noise, width growth and length (450\n"
    "to 1000 bases) from wide ranges.\n"
    "Build without sanitizers for figures worth comparing.\n";

// Runs one read through the Seqfit steps and returns its letters from left to right, or an empty
// string when calling yields nothing.
std::string callSeqfit(const qksynth::SynthTrace& t)
{
    const std::size_t n = t.observed.size();
    // The trace is stored scan by scan, while the caller takes one row per dye, so the two indexes
    // are swapped here.
    std::vector<std::vector<double>> ch(4, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 4; ++c)
            ch[c][i] = std::round(t.observed[i][c]);
    // These pointers lead into ch, so its vectors must not be resized or destroyed while cap may
    // still use them.
    std::array<double*, 4> rows{ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data()};
    seqfit::ZQCapSequen cap(4, static_cast<int>(n), rows.data(), 2.89);
    // The steps work in turn on the state held in cap, so their order is part of what is measured:
    // baseline, separation, normalisation, band filter, mobility, then calling.
    cap.baselineRemove();
    cap.specSep(nullptr);
    cap.normalize(0);
    cap.bandFilter();
    cap.mobShiftCorrectn();
    std::string calls;
    // A result of zero or less skips the walk. Otherwise the bases form a linked list, followed to
    // the right until a null pointer.
    if (cap.callBase() > 0.0)
        for (const seqfit::ZQBase* b = cap.getFirstBase(); b; b = b->pnterToRight())
            calls += b->getNucleotideCode("ACGT");
    return calls;
}

// Runs the same read through the qkcore wrapper in its raw mode, with one row of four floats per
// scan.
std::string callQkcore(const qksynth::SynthTrace& t)
{
    std::vector<qkcore::QRNDataRow> rows(t.observed.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t j = 0; j < 4; ++j)
            rows[r].v[j] = static_cast<float>(t.observed[r][j]);
    qkcore::QRNQKWrap w(qkcore::Wvfm::QVTX, qkcore::QRNQKWrap::RAW);
    w.setTrace(rows.data(), static_cast<int>(rows.size()));
    // Names the dyes in channel order, 0 to 3, matching the "ACGT" that callSeqfit passes for its
    // letters.
    w.setLaneOrder("ACGT");
    const std::vector<float> current(t.current.begin(), t.current.end());
    // The current is handed over only when the trace has one; the vector stays alive until the
    // calling below is done.
    if (!current.empty())
        w.setCurrent(current.data(), static_cast<int>(current.size()));
    // The sequence counts only if the call returns 1 and at least one base was found; anything
    // else becomes an empty string, which is scored as a read without calls.
    return w.doBaseCalling() == 1 && w.getNumBases() > 0 ? w.getSequence() : std::string();
}

/// A caller's accuracy per read class.
std::vector<benchpeer::Tally> tallies(const std::vector<std::string>& calls,
                                      const std::vector<qksynth::SynthTrace>& reads,
                                      const std::vector<int>& readClass)
{
    // One slot per read class, indexed by the value of the class. A class that was not asked for
    // keeps its fresh tally, and main doesn't print it.
    std::vector<benchpeer::Tally> t(3);
    // Calls, reads and classes are matched by position. Stopping at the shorter list lets a caller
    // that returned no calls pass through with fresh tallies.
    for (std::size_t i = 0; i < calls.size() && i < reads.size(); ++i)
        t[static_cast<std::size_t>(readClass[i])].read(reads[i].sequence, calls[i]);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    benchpeer::ReadSetBench bench;
    // The built-in module path goes in before the arguments are read, so it serves as the default
    // for --module.
    bench.args.module = CALLPLUG_MODULE;
    // A status of zero or more ends the program with that exit code; a negative one means the
    // bench is set up and the run goes on.
    if (const int status = benchpeer::startReadSetBench(argc, argv, kUsage, "bench_seqfit", "", bench);
        status >= 0)
        return status;
    const std::vector<ReadClass>& classes = bench.args.classes;
    const std::vector<qksynth::SynthTrace>& reads = bench.set.reads;
    const std::vector<int>& readClass = bench.set.readClass;
    const std::filesystem::path& dir = bench.dir;

    // Every caller in a child of its own; the four take turns round by round.
    using benchpeer::CallerChild;
    CallerChild oursChild(
        dir, "seqfit", reads, [] { return true; }, callSeqfit);
    // Declared before plugChild, which is built with it, so it is destroyed after that child
    // object.
    callplughost::Plugin plugin;
    CallerChild plugChild = callplughost::pluginChild(dir, reads, bench.args.module, plugin);
    CallerChild qkChild(
        dir, "qkcore", reads, [] { return true; }, callQkcore);
    // Comes before the peer is set up, because ttuner gets its reads as SCF files.
    scfserver::registerClassObject();
    benchpeer::PeerRounds peerRounds(dir.string(), reads);
    CallerChild* const children[] = {&oursChild, &plugChild, &qkChild};
    benchpeer::ProcessStarts starts(kBatchcall);
    // All rounds run here, so finish() is called on the children and the peer only afterwards. The
    // starts object goes in by address and is used again in the speed report.
    benchpeer::takeTurns(children, peerRounds, &starts);
    const benchpeer::CallerRun ours = oursChild.finish();
    const benchpeer::CallerRun plug = plugChild.finish();
    const benchpeer::CallerRun qk = qkChild.finish();
    const benchpeer::PeerOutcome peerRun = peerRounds.finish();
    // The peer's results carry more than letters, so the calls are copied out, in the same order,
    // into the form that tallies() takes.
    std::vector<std::string> peerCalls;
    for (const benchpeer::Phd& phd : peerRun.calls)
        peerCalls.push_back(phd.calls);

    const std::vector<std::pair<const char*, std::vector<benchpeer::Tally>>> table = {
        {"seqfit", tallies(ours.calls, reads, readClass)},
        {"callplug", tallies(plug.calls, reads, readClass)},
        {"qkcore", tallies(qk.calls, reads, readClass)},
        {"ttuner", tallies(peerCalls, reads, readClass)}};
    // Same order as the rows of table, since one index serves both; a new caller needs an entry at
    // the same place in each.
    const bool ran[] = {ours.ran, plug.ran, qk.ran, peerRun.ran};
    // With the class in the outer loop, the callers' lines for one class are printed together.
    for (ReadClass c : classes)
        for (std::size_t who = 0; who < table.size(); ++who)
            if (ran[who])
                benchpeer::report(table[who].first, qksynth::readClassName(c),
                                  table[who].second[static_cast<std::size_t>(c)]);
    const char* rawCover = "from raw counts with all pre-processing";
    using benchpeer::printSpeed;
    if (ours.ran)
        printSpeed("seqfit", ours.cpuMsPerTrace, ours.usage.ru_maxrss,
                   "baseline, separation, normalisation, band filter, mobility, calling");
    if (plug.ran)
        printSpeed("callplug", plug.cpuMsPerTrace, plug.usage.ru_maxrss, rawCover);
    if (qk.ran)
        printSpeed("qkcore", qk.cpuMsPerTrace, qk.usage.ru_maxrss, rawCover);
    // The peer reports CPU time for the whole set, so it is shared out over the reads: 160 ms over
    // 16 reads gives 10 ms. The test for an empty set avoids a division by zero.
    const double peerMs =
        peerRun.ran && !reads.empty() ? peerRun.cpuMs / static_cast<double>(reads.size()) : 0;
    if (peerRun.ran)
        printSpeed("ttuner", peerMs, peerRun.usage.ru_maxrss,
                   "its process start taken out; its input is already separated, so no pre-processing");
    else
        std::printf("ttuner   not run (install the tracetuner package)\n");
    // The other caller's time is divided by Seqfit's, so 6 ms against 2 ms prints 3.00 and a
    // figure above 1 means Seqfit is faster. Seqfit's time must be above zero to be a divisor.
    if (ours.ran && ours.cpuMsPerTrace > 0) {
        if (plug.ran)
            std::printf("seqfit speed ratio to callplug: %.2f\n", plug.cpuMsPerTrace / ours.cpuMsPerTrace);
        if (qk.ran)
            std::printf("seqfit speed ratio to qkcore: %.2f\n", qk.cpuMsPerTrace / ours.cpuMsPerTrace);
        if (peerRun.ran) {
            benchpeer::printPeerForm(reads.size());
            benchpeer::reportSpeeds("seqfit", ours.cpuMsPerTrace, starts, peerRun, reads.size(), {3.0, 1.0});
        }
    }
    // The folder was handed to every child and to the peer, so it goes only after all of them have
    // finished.
    std::filesystem::remove_all(dir);
    // A caller that did not run only loses its lines in the report; the exit code stays 0.
    return 0;
}
