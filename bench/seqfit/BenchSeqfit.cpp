// bench_seqfit -- the first-generation base caller on the fixed synthetic read sets, from raw counts
// through its six steps, beside the base-calling plug-in (through its exports), qkcore (through its
// wrapper) and the peer caller ttuner on the same reads: accuracy per class, good-region length,
// time per trace, traces per second per core and peak memory. Every caller runs in a child process
// of its own, so no two callers with like class names share one and each has its own peak memory.
#include "../callplug/CallplugHost.h"

#include <benchpeer/PeerCaller.h>
#include <benchpeer/Tally.h>
#include <qkcore/QRNQKWrap.h>
#include <qksynth/SynthTrace.h>
#include <scfserver/Scfserver.h>
#include <seqfit/ZQCapSequen.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using qksynth::ReadClass;

const char kUsage[] =
    "usage: bench_seqfit [--traces N] [--class good|medium|poor|all] [--module PATH]\n"
    "\n"
    "Calls N synthetic 800-base reads per class (default 16, all three classes) with Seqfit (its six\n"
    "steps from raw counts at 2.89 Hz), with the base-calling plug-in (procedures 0 to 5 through its\n"
    "exports), with qkcore (its wrapper, raw data) and with ttuner (over SCF files of the ideal\n"
    "separated channels), each in a child process, and prints accuracy, good-region length, time per\n"
    "trace (wall clock and CPU), traces per second per core and peak memory. Seqfit's speed ratio to\n"
    "ttuner is printed on wall clock and on CPU time, the clock ttuner's figure is read from. Build\n"
    "without sanitizers for figures worth comparing.\n";

struct Called {
    std::string calls;
    int first = 0, last = -1;
};

Called callSeqfit(const qksynth::SynthTrace& t)
{
    const std::size_t n = t.observed.size();
    std::vector<std::vector<double>> ch(4, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 4; ++c)
            ch[c][i] = std::round(t.observed[i][c]);
    std::array<double*, 4> rows{ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data()};
    seqfit::ZQCapSequen cap(4, static_cast<int>(n), rows.data(), 2.89);
    cap.baselineRemove();
    cap.specSep(nullptr);
    cap.normalize(0);
    cap.bandFilter();
    cap.mobShiftCorrectn();
    Called out;
    if (cap.callBase() > 0.0) {
        for (const seqfit::ZQBase* b = cap.getFirstBase(); b; b = b->pnterToRight())
            out.calls += b->getNucleotideCode("ACGT");
        out.first = cap.getBaseNumOf1stGoodRegion();
        out.last = cap.getBaseNumOfLastGoodRegion();
    }
    return out;
}

Called callPlugin(const callplughost::Plugin& pl, const qksynth::SynthTrace& t)
{
    Called out;
    callplughost::HostSample sample(pl, t);
    bool ok = true;
    for (short p = 0; p <= 5 && ok; ++p)
        ok = pl.ExecuteProcedure(0, p, 0) != 0;
    if (ok) {
        int num = 0;
        float quality = 0;
        const callplug::CalledBaseRecord* r = pl.ReportSequence(0, &num, &out.first, &out.last, &quality);
        for (int i = 0; i < num; ++i)
            out.calls += r[i].letter;
    }
    pl.CleanUp();
    return out;
}

Called callQkcore(const qksynth::SynthTrace& t)
{
    std::vector<qkcore::QRNDataRow> rows(t.observed.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t j = 0; j < 4; ++j)
            rows[r].v[j] = static_cast<float>(t.observed[r][j]);
    qkcore::QRNQKWrap w(qkcore::Wvfm::QVTX, qkcore::QRNQKWrap::RAW);
    w.setTrace(rows.data(), static_cast<int>(rows.size()));
    w.setLaneOrder("ACGT");
    const std::vector<float> current(t.current.begin(), t.current.end());
    if (!current.empty())
        w.setCurrent(current.data(), static_cast<int>(current.size()));
    Called out;
    if (w.doBaseCalling() == 1 && w.getNumBases() > 0) {
        out.calls = w.getSequence();
        // The clip points count bases from 1.
        out.first = w.getLeftClip() - 1;
        out.last = w.getRightClip() - 1;
    }
    return out;
}

// CPU time of this process, the clock the peer's figure is read from.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct Outcome {
    bool ran = false;
    double msPerTrace = 0; ///< mean over the reads of each read's best of 3 (wall clock)
    double cpuMsPerTrace = 0; ///< the same over CPU time
    rusage usage{};
    std::vector<benchpeer::Tally> tally = std::vector<benchpeer::Tally>(3);
};

// Runs call on every read three times in a child, keeps each read's best time, and tallies the calls.
Outcome runChild(const std::filesystem::path& dir, const char* who,
                 const std::vector<qksynth::SynthTrace>& reads, const std::vector<int>& readClass,
                 const std::function<bool()>& setUp,
                 const std::function<Called(const qksynth::SynthTrace&)>& call)
{
    Outcome o;
    const std::filesystem::path file = dir / (std::string(who) + ".txt");
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!setUp())
            std::_Exit(3);
        std::ofstream res(file);
        for (const auto& t : reads) {
            double best = 1e300, bestCpu = 1e300;
            Called c;
            for (int run = 0; run < 3; ++run) {
                const auto t0 = std::chrono::steady_clock::now();
                const double cpu0 = processCpuMs();
                c = call(t);
                bestCpu = std::min(bestCpu, processCpuMs() - cpu0);
                best = std::min(
                    best,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            res << best << ' ' << bestCpu << ' ' << c.first << ' ' << c.last << ' '
                << (c.calls.empty() ? "-" : c.calls) << '\n';
        }
        // _Exit runs no destructors: the results reach the parent only once the stream is closed.
        res.close();
        std::_Exit(res ? 0 : 4);
    }
    int status = 0;
    wait4(pid, &status, 0, &o.usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%-8s not run (status %d)\n", who, status);
        return o;
    }
    std::ifstream res(file);
    double total = 0, totalCpu = 0;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        double ms = 0, cpuMs = 0;
        int first = 0, last = -1;
        std::string calls;
        res >> ms >> cpuMs >> first >> last >> calls;
        if (calls == "-")
            calls.clear();
        total += ms;
        totalCpu += cpuMs;
        o.tally[static_cast<std::size_t>(readClass[i])].read(reads[i].sequence, calls, first, last);
    }
    o.ran = true;
    o.msPerTrace = reads.empty() ? 0 : total / static_cast<double>(reads.size());
    o.cpuMsPerTrace = reads.empty() ? 0 : totalCpu / static_cast<double>(reads.size());
    return o;
}

void printSpeed(const char* who, double ms, long rssKb, const char* covers, double cpuMs = -1)
{
    std::printf("%-8s %.1f ms per trace (%s), %.2f traces/s per core, peak RSS %ld kB\n", who, ms, covers,
                ms > 0 ? 1e3 / ms : 0, rssKb);
    if (cpuMs >= 0)
        std::printf("%-8s %.1f ms CPU per trace (best of 3 per read), %.2f traces/s per core\n", who, cpuMs,
                    cpuMs > 0 ? 1e3 / cpuMs : 0);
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
    std::printf("%d synthetic reads of 800 bases per class (%zu class%s)\n", traces, classes.size(),
                classes.size() > 1 ? "es" : "");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_seqfit." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    const Outcome ours = runChild(
        dir, "seqfit", reads, readClass, [] { return true; }, callSeqfit);
    callplughost::Plugin plugin;
    const Outcome plug = runChild(
        dir, "callplug", reads, readClass,
        [&] {
            if (plugin.open(module))
                return true;
            std::printf("callplug not loaded from %s: %s\n", module.c_str(), dlerror());
            return false;
        },
        [&](const qksynth::SynthTrace& t) { return callPlugin(plugin, t); });
    const Outcome qk = runChild(
        dir, "qkcore", reads, readClass, [] { return true; }, callQkcore);

    scfserver::registerClassObject();
    const benchpeer::PeerOutcome peerRun = benchpeer::runPeer(dir.string(), reads, 3);
    std::vector<benchpeer::Tally> peer(3);
    if (peerRun.ran)
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const auto [first, last] = benchpeer::peerRegion(peerRun.calls[i]);
            peer[static_cast<std::size_t>(readClass[i])].read(reads[i].sequence, peerRun.calls[i].calls,
                                                              first, last);
        }

    for (ReadClass c : classes) {
        const auto k = static_cast<std::size_t>(c);
        const char* name = qksynth::readClassName(c);
        if (ours.ran)
            benchpeer::report("seqfit", name, ours.tally[k], "good region (first to last good base)");
        if (plug.ran)
            benchpeer::report("callplug", name, plug.tally[k], "good region (lastGood - firstGood + 1)");
        if (qk.ran)
            benchpeer::report("qkcore", name, qk.tally[k], "clip (getLeftClip to getRightClip)");
        if (peerRun.ran)
            benchpeer::report("ttuner", name, peer[k], "longest run of quality >= 20");
    }
    const char* rawCover = "best of 3, wall clock, from raw counts with all pre-processing";
    if (ours.ran)
        printSpeed(
            "seqfit", ours.msPerTrace, ours.usage.ru_maxrss,
            "best of 3, wall clock: baseline, separation, normalisation, band filter, mobility, calling",
            ours.cpuMsPerTrace);
    if (plug.ran)
        printSpeed("callplug", plug.msPerTrace, plug.usage.ru_maxrss, rawCover, plug.cpuMsPerTrace);
    if (qk.ran)
        printSpeed("qkcore", qk.msPerTrace, qk.usage.ru_maxrss, rawCover, qk.cpuMsPerTrace);
    const double peerMs =
        peerRun.ran && !reads.empty() ? peerRun.cpuMs / static_cast<double>(reads.size()) : 0;
    if (peerRun.ran)
        printSpeed("ttuner", peerMs, peerRun.usage.ru_maxrss,
                   "CPU of one process over all files, best of 3; its input is already separated, so no "
                   "pre-processing");
    else
        std::printf("ttuner   not run (install the tracetuner package)\n");
    if (ours.ran && ours.msPerTrace > 0) {
        if (plug.ran)
            std::printf("seqfit speed ratio to callplug: %.2f\n", plug.msPerTrace / ours.msPerTrace);
        if (qk.ran)
            std::printf("seqfit speed ratio to qkcore: %.2f\n", qk.msPerTrace / ours.msPerTrace);
        if (peerRun.ran) {
            benchpeer::reportRatio("seqfit", peerMs / ours.msPerTrace, 1.0);
            // The peer's figure is CPU time, which a loaded machine does not stretch as it does
            // wall clock: the same clock on both sides.
            if (ours.cpuMsPerTrace > 0)
                benchpeer::reportRatio("seqfit (CPU time, the peer's clock)", peerMs / ours.cpuMsPerTrace,
                                       1.0);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
