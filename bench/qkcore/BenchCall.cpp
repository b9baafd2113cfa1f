// Benchmark: the whole base caller on synthetic reads of the three read classes, beside the peer
// caller ttuner set up as in bench_callplug (the ideal separated channels with the peer picker's
// calls). Accuracy in the table layout bench_callplug prints (errors per 1000 truth bases over the
// whole read) and peak memory, each caller in a child process.
// Clock: CPU time of the work alone (ours: a child's CPU clock over a round of calls from the raw
// rows; ttuner's: its runs over all files less its one-file runs, its process start taken out).
// Statistic: the median of 5 rounds, ours, ttuner's and the batch caller's starts taking turns as in
// bench_callplug, so that the machine's drift meets all alike. Peer: ttuner with its default lookup
// table over SCF files of the ideal separated channels (no pre-processing to do). Two ratios: in
// process (the calls alone against ttuner's work alone) and per process (the calls and a start of
// the batch caller's program against ttuner's whole process over one read).
#include "../../basecall/src/QRNQKWrapImpl.h"

#include <benchpeer/CallerRun.h>
#include <benchpeer/CpuClock.h>
#include <benchpeer/PeerCaller.h>
#include <benchpeer/ProcessStarts.h>
#include <benchpeer/Speed.h>
#include <benchpeer/Tally.h>
#include <benchpeer/Turns.h>
#include <qkcore/QRNQKWrap.h>
#include <qkcore/RdrOut.h>
#include <qksynth/ReadScore.h>
#include <qksynth/SynthTrace.h>
#include <scfserver/Scfserver.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qkcore::QRNDataRow;

// The batch caller's program, whose start a process per read adds to our calls; empty when not built.
#ifdef BATCHCALL_PATH
const char kBatchcall[] = BATCHCALL_PATH;
#else
const char kBatchcall[] = "";
#endif

long rusageKb(const rusage& u)
{
    return u.ru_maxrss;
}

using benchpeer::cpuMs;

using benchpeer::Tally;

// One read as the wrapper takes raw data: its rows and current, which must outlive the calling.
struct RawInput {
    std::vector<QRNDataRow> rows;
    std::vector<float> current;

    explicit RawInput(const qksynth::SynthTrace& t)
        : rows(t.observed.size()), current(t.current.begin(), t.current.end())
    {
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t j = 0; j < 4; ++j)
                rows[r].v[j] = static_cast<float>(t.observed[r][j]);
    }
    void feed(qkcore::QRNQKWrap& w)
    {
        w.setTrace(rows.data(), static_cast<int>(rows.size()));
        w.setLaneOrder("ACGT");
        if (!current.empty())
            w.setCurrent(current.data(), static_cast<int>(current.size()));
    }
};

const char* className(int k)
{
    return qksynth::readClassName(static_cast<qksynth::ReadClass>(k));
}

} // namespace

int main(int argc, char** argv)
{
    int traces = 48;
    qksynth::Variety variety = qksynth::Variety::fixed;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--traces") == 0) {
            traces = std::max(3, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--variety") == 0 && !qksynth::parseVariety(argv[i + 1], variety)) {
            std::fprintf(stderr, "bench_qkcore_call: unknown variety \"%s\" (fixed or wide)\n", argv[i + 1]);
            return 2;
        }
    std::vector<qksynth::SynthTrace> reads;
    for (int i = 0; i < traces; ++i)
        reads.push_back(
            qksynth::makeTrace(qksynth::readParams(static_cast<qksynth::ReadClass>(i % 3), i / 3, variety)));
    if (variety == qksynth::Variety::fixed)
        std::printf("%d synthetic reads of 12800 lines (800 bases), a third per class (good, medium, poor; "
                    "sanitizer builds run slow)\n",
                    traces);
    else
        std::printf("%d synthetic reads of the wide variety (450 to 1000 bases, each its own lead, primer, "
                    "dyes, noise and widths), a third per class (good, medium, poor; sanitizer builds run "
                    "slow)\n",
                    traces);
    std::fflush(stdout);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_qkcore_call." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    // qkcore in a child: one wrapper, data source QVTX, default options, one thread.
    pid_t pid = fork();
    if (pid == 0) {
        Tally tally[3];
        double stage[4] = {0, 0, 0, 0}; // preprocessing, reader passes, editing, beautifying
        // One figure for every call, position, quality and clip: work on speed must leave it alone.
        std::uint64_t digest = 14695981039346656037ull;
        auto mix = [&](const void* p, std::size_t n) {
            for (std::size_t k = 0; k < n; ++k)
                digest = (digest ^ static_cast<const unsigned char*>(p)[k]) * 1099511628211ull;
        };
        auto since = [](std::clock_t t0) {
            return 1e3 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
        };
        for (int i = 0; i < traces; ++i) {
            const auto& t = reads[static_cast<std::size_t>(i)];
            RawInput input(t);
            qkcore::QRNQKWrap w(qkcore::Wvfm::QVTX, qkcore::QRNQKWrap::RAW);
            input.feed(w);
            const auto t0 = std::clock();
            const int ok = w.doBaseCalling();
            const double callMs = since(t0);
            // Stages, timed again apart: preprocessing alone on a fresh copy of the input, editing
            // and beautifying on copies of the finished output.
            if (ok == 1) {
                qkcore::QRNQKWrapImpl& d = w.impl();
                qkcore::Wvfm fresh;
                if (d.prepareWork() == 1) {
                    fresh = d.work;
                    qkcore::RdrOut scratch(fresh);
                    qkcore::TestOptions opt = d.options;
                    const auto p0 = std::clock();
                    fresh.nfeeder(scratch, opt, -99);
                    stage[0] += since(p0);
                }
                qkcore::RdrOut e = *d.out;
                const auto e0 = std::clock();
                e.Edit(nullptr);
                stage[2] += since(e0);
                const auto b0 = std::clock();
                e.Beautify(1, 1, 0, 1, 0);
                stage[3] += since(b0);
                stage[1] += callMs;
            }
            const std::string calls = ok == 1 && w.getNumBases() > 0 ? w.getSequence() : "";
            const int nb = static_cast<int>(calls.size()), clips[2] = {w.getLeftClip(), w.getRightClip()};
            mix(calls.data(), calls.size());
            if (nb > 0) {
                mix(w.getPeakPosn(), sizeof(int) * static_cast<std::size_t>(nb));
                mix(w.getQualVec(), sizeof(float) * static_cast<std::size_t>(nb));
            }
            mix(clips, sizeof clips);
            tally[i % 3].read(t.sequence, calls);
        }
        for (int k = 0; k < 3; ++k)
            benchpeer::report("qkcore", className(k), tally[k]);
        std::printf("qkcore  calls digest %016llx\n", static_cast<unsigned long long>(digest));
        stage[1] -= stage[0] + stage[2] + stage[3];
        std::printf("qkcore  time per stage (mean ms per trace): preprocessing %.1f, reader passes %.1f, "
                    "editing %.1f, beautifying %.1f\n",
                    stage[0] / traces, stage[1] / traces, stage[2] / traces, stage[3] / traces);
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    std::printf("qkcore  peak resident memory %ld kB, CPU %.0f ms in all\n", rusageKb(ru), cpuMs(ru));

    // The figure compared: whole rounds of calls from the raw rows in a child of its own, taking
    // turns with the peer's rounds, set up as in every base-caller benchmark.
    benchpeer::CallerChild child(
        dir, "qkcore", reads, [] { return true; },
        [](const qksynth::SynthTrace& t) {
            RawInput input(t);
            qkcore::QRNQKWrap w(qkcore::Wvfm::QVTX, qkcore::QRNQKWrap::RAW);
            input.feed(w);
            return w.doBaseCalling() == 1 && w.getNumBases() > 0 ? w.getSequence() : std::string();
        });
    scfserver::registerClassObject();
    benchpeer::PeerRounds peerRounds(dir.string(), reads);
    benchpeer::CallerChild* const ourChildren[] = {&child};
    benchpeer::ProcessStarts starts(kBatchcall);
    benchpeer::takeTurns(ourChildren, peerRounds, &starts);
    const benchpeer::CallerRun ours = child.finish();
    const benchpeer::PeerOutcome peerRun = peerRounds.finish();
    const double qkPerTrace = ours.ran ? ours.cpuMsPerTrace : 0;
    std::printf("qkcore  %.1f ms CPU per trace (%s; from raw counts with all pre-processing; rounds taking "
                "turns with ttuner's), %.2f traces/s per core\n",
                qkPerTrace, benchpeer::kClockWords, qkPerTrace > 0 ? 1e3 / qkPerTrace : 0);
    Tally picker[3], peer[3];
    for (int i = 0; i < traces; ++i) {
        const std::string& truth = reads[static_cast<std::size_t>(i)].sequence;
        picker[i % 3].read(truth, peerRun.picked[static_cast<std::size_t>(i)]);
        if (peerRun.ran)
            peer[i % 3].read(truth, peerRun.calls[static_cast<std::size_t>(i)].calls);
    }
    for (int k = 0; k < 3; ++k) {
        if (peerRun.ran)
            benchpeer::report("ttuner", className(k), peer[k]);
        benchpeer::report("picker", className(k), picker[k]);
    }
    if (!peerRun.ran) {
        std::printf("ttuner  not run (install the tracetuner package)\n");
    } else {
        const double ttPerTrace = peerRun.cpuMs / traces;
        std::printf("ttuner  %.1f ms CPU per trace (%s; its process start taken out; its input is already "
                    "separated, so no pre-processing), %.2f traces/s per core, peak RSS %ld kB\n",
                    ttPerTrace, benchpeer::kClockWords, ttPerTrace > 0 ? 1e3 / ttPerTrace : 0,
                    peerRun.usage.ru_maxrss);
        benchpeer::printPeerForm(reads.size());
        benchpeer::reportSpeeds("qkcore", qkPerTrace, starts, peerRun, reads.size(), {10.0, 1.0});
    }
    std::filesystem::remove_all(dir);
    return 0;
}
