// bench_callplug -- the base-calling plug-in on the fixed synthetic read sets, beside the peer caller
// ttuner on the same reads: accuracy per class (errors per 1000 truth bases over the whole read and
// the good region), read length at the quality cut, time per trace and peak memory, each caller in a
// child process of its own on one core.
#include "CallplugHost.h"

#include <benchpeer/PeerCaller.h>
#include <benchpeer/Tally.h>
#include <callplug/PluginAbi.h>
#include <qksynth/ReadScore.h>
#include <qksynth/SynthTrace.h>
#include <scfserver/Scfserver.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qksynth::ReadClass;

const char kUsage[] =
    "usage: bench_callplug [--traces N] [--class good|medium|poor|all] [--module PATH]\n"
    "\n"
    "Calls N synthetic 800-base reads per class (default 16, all three classes) with the base-calling\n"
    "plug-in (procedures 0 to 5 through its exports, from raw counts) and with ttuner (its default\n"
    "lookup table, over SCF files of the ideal separated channels with the peer picker's calls),\n"
    "each in a child process, and prints accuracy, read length, time per trace and peak memory.\n"
    "Build without sanitizers for figures worth comparing.\n";

using benchpeer::Tally;

using callplughost::Plugin;

struct Called {
    double stageMs[6] = {0, 0, 0, 0, 0, 0};
    std::string calls;
    int firstGood = 0, lastGood = -1;
    float quality = 0;
};

// One sample as the batch caller hands it over: raw counts and the current in buffers of its own,
// the default start at 800 s of a 2.89 Hz scan, procedures 0 to 5 in order.
Called callOne(const Plugin& pl, const qksynth::SynthTrace& t)
{
    Called out;
    callplughost::HostSample sample(pl, t);
    bool ok = true;
    for (short p = 0; p <= 5 && ok; ++p) {
        const auto t0 = std::chrono::steady_clock::now();
        ok = pl.ExecuteProcedure(0, p, 0) != 0;
        out.stageMs[p] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    if (ok) {
        int num = 0, first = 0, last = 0;
        const callplug::CalledBaseRecord* r = pl.ReportSequence(0, &num, &first, &last, &out.quality);
        for (int i = 0; i < num; ++i)
            out.calls += r[i].letter;
        out.firstGood = first;
        out.lastGood = last;
    }
    pl.CleanUp();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int traces = 16;
    std::vector<ReadClass> classes = {ReadClass::good, ReadClass::medium, ReadClass::poor};
    std::string module = CALLPLUG_MODULE;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--traces" && i + 1 < argc) {
            traces = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--module" && i + 1 < argc) {
            module = argv[++i];
        } else if (a == "--class" && i + 1 < argc) {
            const std::string c = argv[++i];
            if (c == "good")
                classes = {ReadClass::good};
            else if (c == "medium")
                classes = {ReadClass::medium};
            else if (c == "poor")
                classes = {ReadClass::poor};
            else if (c != "all") {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    std::vector<qksynth::SynthTrace> reads;
    std::vector<int> readClass;
    for (ReadClass c : classes)
        for (int i = 0; i < traces; ++i) {
            reads.push_back(qksynth::makeTrace(qksynth::readParams(c, i)));
            readClass.push_back(static_cast<int>(c));
        }
    const int total = static_cast<int>(reads.size());
    std::printf("%d synthetic reads of 800 bases per class (%zu class%s), 12,800 scan lines each\n", traces,
                classes.size(), classes.size() > 1 ? "es" : "");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_callplug." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    // Ours, in a child on one core: every read called three times, the best time kept.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        Plugin pl;
        if (!pl.open(module)) {
            std::printf("callplug not loaded from %s: %s\n", module.c_str(), dlerror());
            std::_Exit(3);
        }
        std::ofstream res(dir / "ours.txt");
        for (int i = 0; i < total; ++i) {
            double best = 1e300;
            Called c;
            for (int run = 0; run < 3; ++run) {
                const auto t0 = std::chrono::steady_clock::now();
                c = callOne(pl, reads[static_cast<std::size_t>(i)]);
                best = std::min(
                    best,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            for (double ms : c.stageMs)
                res << ms << ' ';
            res << best << ' ' << c.firstGood << ' ' << c.lastGood << ' ' << c.quality << ' '
                << (c.calls.empty() ? "-" : c.calls) << '\n';
        }
        // _Exit runs no destructors: the results reach the parent only once the stream is closed.
        res.close();
        std::_Exit(res ? 0 : 4);
    }
    int status = 0;
    rusage ours{};
    wait4(pid, &status, 0, &ours);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("callplug run failed (status %d)\n", status);
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::vector<Tally> mine(3);
    double oursMs = 0;
    double stageMs[6] = {0, 0, 0, 0, 0, 0};
    {
        std::ifstream res(dir / "ours.txt");
        for (int i = 0; i < total; ++i) {
            double ms = 0;
            float q = 0;
            int first = 0, last = -1;
            std::string calls;
            for (double& st : stageMs) {
                double v = 0;
                res >> v;
                st += v;
            }
            res >> ms >> first >> last >> q >> calls;
            if (calls == "-")
                calls.clear();
            oursMs += ms;
            mine[static_cast<std::size_t>(readClass[static_cast<std::size_t>(i)])].read(
                reads[static_cast<std::size_t>(i)].sequence, calls, first, last);
        }
    }

    // The peer, set up as in every base-caller benchmark; its run timed best of 3.
    scfserver::registerClassObject();
    const benchpeer::PeerOutcome peerRun = benchpeer::runPeer(dir.string(), reads, 3);
    std::vector<Tally> picker(3), peer(3);
    for (int i = 0; i < total; ++i) {
        const auto k = static_cast<std::size_t>(readClass[static_cast<std::size_t>(i)]);
        const std::string& truth = reads[static_cast<std::size_t>(i)].sequence;
        picker[k].read(truth, peerRun.picked[static_cast<std::size_t>(i)], -1, -1);
        if (peerRun.ran) {
            const benchpeer::Phd& phd = peerRun.calls[static_cast<std::size_t>(i)];
            const auto [first, last] = benchpeer::peerRegion(phd);
            peer[k].read(truth, phd.calls, first, last);
        }
    }
    const bool peerRan = peerRun.ran;
    const double peerMs = peerRun.cpuMs;
    const rusage& peerUsage = peerRun.usage;

    for (ReadClass c : classes) {
        const auto k = static_cast<std::size_t>(c);
        const char* name = qksynth::readClassName(c);
        benchpeer::report("callplug", name, mine[k], "good region (lastGood - firstGood + 1)");
        if (peerRan)
            benchpeer::report("ttuner", name, peer[k], "longest run of quality >= 20");
        std::printf("%-8s %-6s whole read: %s\n", "picker", name,
                    benchpeer::perThousand(picker[k].all).c_str());
    }
    const double oursPer = oursMs / total;
    std::printf("callplug time per procedure (mean ms per trace, last run): baseline %.1f, separation %.1f, "
                "normalisation %.1f, band filter %.1f, mobility %.1f, calling %.1f\n",
                stageMs[0] / total, stageMs[1] / total, stageMs[2] / total, stageMs[3] / total,
                stageMs[4] / total, stageMs[5] / total);
    std::printf(
        "callplug: %.1f ms per trace (best of 3, wall clock, from raw counts: baseline, spectral "
        "separation, normalisation, band filter, mobility, calling), %.2f traces/s per core, peak RSS "
        "%ld kB\n",
        oursPer, oursPer > 0 ? 1e3 / oursPer : 0, ours.ru_maxrss);
    if (!peerRan) {
        std::printf("ttuner  not run (install the tracetuner package)\n");
    } else {
        const double peerPer = peerMs / total;
        std::printf("ttuner:  %.1f ms per trace (CPU of one process over all files, best of 3; its input is "
                    "already separated, so no pre-processing), %.2f traces/s per core, peak RSS %ld kB\n",
                    peerPer, peerPer > 0 ? 1e3 / peerPer : 0, peerUsage.ru_maxrss);
        benchpeer::reportRatio("callplug", oursPer > 0 ? peerPer / oursPer : 0, 10);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
