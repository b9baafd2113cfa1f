// bench_callplug -- the base-calling plug-in on the fixed synthetic read sets, beside the peer caller
// ttuner on the same reads: accuracy per class (errors per 1000 truth bases over the whole read),
// CPU time per trace (the work alone, median of 5 runs, the two callers' rounds taking turns) and
// peak memory, each caller in a child process of its own; its speed against ttuner's in process and
// per process (with a start of the batch caller's program per read).
#include "CallplugHost.h"
#include "PluginChild.h"

#include <benchpeer/CallerRun.h>
#include <benchpeer/PeerCaller.h>
#include <benchpeer/ProcessStarts.h>
#include <benchpeer/ReadSet.h>
#include <benchpeer/Speed.h>
#include <benchpeer/Tally.h>
#include <benchpeer/Turns.h>
#include <callplug/PluginAbi.h>
#include <qksynth/ReadScore.h>
#include <qksynth/SynthTrace.h>
#include <scfserver/Scfserver.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qksynth::ReadClass;

// The batch caller's program, whose start a process per read adds to our calls; empty when not built.
#ifdef BATCHCALL_PATH
const char kBatchcall[] = BATCHCALL_PATH;
#else
const char kBatchcall[] = "";
#endif

const char kUsage[] =
    "usage: bench_callplug [--traces N] [--class good|medium|poor|all] [--variety fixed|wide]\n"
    "                      [--module PATH]\n"
    "\n"
    "Calls N synthetic 800-base reads per class (default 16, all three classes) with the base-calling\n"
    "plug-in (procedures 0 to 5 through its exports, from raw counts) and with ttuner (its default\n"
    "lookup table, over SCF files of the ideal separated channels with the peer picker's calls),\n"
    "each in a child process, and prints accuracy, read length, CPU time per trace (the work alone,\n"
    "median of 5 runs, for both, their rounds taking turns) and peak memory, and the speed ratio\n"
    "in process (the work alone) and per process (with a start of batchcall per read, against\n"
    "ttuner's whole process over one read).\n"
    "--variety wide draws each read's lead, primer peak, dye blobs, mobility and amplitude of each\n"
    "dye, noise, width growth and length (450 to 1000 bases) from wide ranges.\n"
    "Build without sanitizers for figures worth comparing.\n";

using benchpeer::Tally;

using callplughost::Plugin;

} // namespace

int main(int argc, char** argv)
{
    benchpeer::ReadSetBench bench;
    bench.args.module = CALLPLUG_MODULE;
    if (const int status = benchpeer::startReadSetBench(argc, argv, kUsage, "bench_callplug",
                                                        ", 12,800 scan lines each", bench);
        status >= 0)
        return status;
    const std::string& module = bench.args.module;
    const std::vector<ReadClass>& classes = bench.args.classes;
    const std::vector<qksynth::SynthTrace>& reads = bench.set.reads;
    const std::vector<int>& readClass = bench.set.readClass;
    const int total = static_cast<int>(reads.size());
    const std::filesystem::path& dir = bench.dir;

    // Ours in a child of its own, on the peer's clock and statistic, its rounds taking turns with
    // the peer's.
    Plugin pl;
    benchpeer::CallerChild child = callplughost::pluginChild(dir, reads, module, pl);
    scfserver::registerClassObject();
    benchpeer::PeerRounds peerRounds(dir.string(), reads);
    benchpeer::CallerChild* const ourChildren[] = {&child};
    benchpeer::ProcessStarts starts(kBatchcall);
    benchpeer::takeTurns(ourChildren, peerRounds, &starts);
    const benchpeer::CallerRun ours = child.finish();
    const benchpeer::PeerOutcome peerRun = peerRounds.finish();
    if (!ours.ran) {
        std::filesystem::remove_all(dir);
        return 1;
    }
    // Where the time goes, in one more pass here: the procedures' share, not the figure compared.
    double stageMs[6] = {0, 0, 0, 0, 0, 0};
    if (pl.open(module))
        for (const auto& t : reads)
            callplughost::callAll(pl, t, stageMs);

    std::vector<Tally> mine(3), picker(3), peer(3);
    for (int i = 0; i < total; ++i) {
        const auto k = static_cast<std::size_t>(readClass[static_cast<std::size_t>(i)]);
        const std::string& truth = reads[static_cast<std::size_t>(i)].sequence;
        mine[k].read(truth, ours.calls[static_cast<std::size_t>(i)]);
        picker[k].read(truth, peerRun.picked[static_cast<std::size_t>(i)]);
        if (peerRun.ran)
            peer[k].read(truth, peerRun.calls[static_cast<std::size_t>(i)].calls);
    }
    for (ReadClass c : classes) {
        const auto k = static_cast<std::size_t>(c);
        const char* name = qksynth::readClassName(c);
        benchpeer::report("callplug", name, mine[k]);
        if (peerRun.ran)
            benchpeer::report("ttuner", name, peer[k]);
        benchpeer::report("picker", name, picker[k]);
    }
    std::printf("callplug CPU per procedure (mean ms per trace, one pass): baseline %.1f, separation %.1f, "
                "normalisation %.1f, band filter %.1f, mobility %.1f, calling %.1f\n",
                stageMs[0] / total, stageMs[1] / total, stageMs[2] / total, stageMs[3] / total,
                stageMs[4] / total, stageMs[5] / total);
    benchpeer::printSpeed("callplug", ours.cpuMsPerTrace, ours.usage.ru_maxrss,
                          "from raw counts: baseline, spectral separation, normalisation, band filter, "
                          "mobility, calling");
    if (!peerRun.ran) {
        std::printf("ttuner  not run (install the tracetuner package)\n");
    } else {
        const double peerPer = peerRun.cpuMs / total;
        benchpeer::printSpeed("ttuner", peerPer, peerRun.usage.ru_maxrss,
                              "its process start taken out; its input is already separated, so no "
                              "pre-processing");
        benchpeer::printPeerForm(reads.size());
        benchpeer::reportSpeeds("callplug", ours.cpuMsPerTrace, starts, peerRun, reads.size(), {3.0, 1.0});
    }
    std::filesystem::remove_all(dir);
    return 0;
}
