// Benchmark: the whole base caller on synthetic reads of three difficulty levels, beside the peer
// caller ttuner on the same traces written as SCF files. Accuracy (errors per 1000 truth bases,
// over the read and inside each caller's own clip), CPU time per trace and peak memory, each caller
// in a child process.
#include "../../basecall/src/QRNQKWrapImpl.h"

#include <benchpeer/PeerCaller.h>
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

// About 800 bases over 12,000 lines: an empty lead with a primer peak, spacing falling and widths
// growing until late bands no longer resolve, dye offsets, cross-talk, drift, noise and a current;
// each level adds noise, drift, offsets and width.
qksynth::SynthTrace makeRead(int i, int level)
{
    qksynth::SynthParams p;
    p.scans = 12000;
    p.firstBand = 700;
    p.lastBand = 11500;
    p.spacing = 15.5;
    p.spacingEnd = 11.0;
    p.sigma = 2.3;
    p.sigmaEnd = 3.6 + 0.4 * level;
    p.primerHeight = 4000;
    p.primerAt = 350;
    p.seed = 1000 + static_cast<std::uint64_t>(i);
    p.maxBands = 800;
    p.baseline = 50 + 30 * level;
    p.baselineDrift = 10.0 * level;
    p.noise = 5 + 10 * level;
    p.dyeOffset[1] = 1.0 * level;
    p.dyeOffset[3] = 2.0 * level;
    p.current = 20.0;
    if (level == 2)
        p.sags.push_back({5000, 150, 0.5});
    return qksynth::makeTrace(p);
}

struct Score {
    long truth = 0, errors = 0;
};

// The shared scorer; calls of other letters than A, C, G and T count as errors here.
Score score(const std::string& truth, const std::string& calls)
{
    const qksynth::ReadScore r = qksynth::scoreCalls(truth, calls);
    return {r.truth, r.errors() + r.ambiguous};
}

long rusageKb(const rusage& u)
{
    return u.ru_maxrss;
}

using benchpeer::cpuMs;

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

struct Acc {
    Score all, clip;
    long clipLen = 0;
    int traces = 0;
};

void report(const char* who, const Acc acc[3])
{
    for (int l = 0; l < 3; ++l) {
        const Acc& a = acc[l];
        std::printf("%-7s level %d: %ld err/1000 over the read (%ld truth bases), %ld err/1000 in the clip "
                    "(mean clip %ld bases)\n",
                    who, l, a.all.truth ? 1000 * a.all.errors / a.all.truth : -1, a.all.truth,
                    a.clip.truth ? 1000 * a.clip.errors / a.clip.truth : -1,
                    a.traces ? a.clipLen / a.traces : 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int traces = 48;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--traces") == 0)
            traces = std::max(3, std::atoi(argv[i + 1]));
    std::vector<qksynth::SynthTrace> reads;
    for (int i = 0; i < traces; ++i)
        reads.push_back(makeRead(i, i % 3));
    std::printf(
        "%d synthetic reads of 12000 lines (~800 bases), a third per level (sanitizer builds run slow)\n",
        traces);
    std::fflush(stdout);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_qkcore_call." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    // qkcore in a child: one wrapper, data source QVTX, default options, one thread.
    pid_t pid = fork();
    if (pid == 0) {
        Acc acc[3];
        std::vector<double> ms;
        double stage[4] = {0, 0, 0, 0}; // preprocessing, reader passes, editing, beautifying
        auto since = [](std::clock_t t0) {
            return 1e3 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
        };
        for (int i = 0; i < traces; ++i) {
            const auto& t = reads[static_cast<std::size_t>(i)];
            std::vector<QRNDataRow> rows(t.observed.size());
            for (std::size_t r = 0; r < rows.size(); ++r)
                for (int j = 0; j < 4; ++j)
                    rows[r].v[j] = static_cast<float>(t.observed[r][static_cast<std::size_t>(j)]);
            qkcore::QRNQKWrap w(qkcore::Wvfm::QVTX, qkcore::QRNQKWrap::RAW);
            w.setTrace(rows.data(), static_cast<int>(rows.size()));
            w.setLaneOrder("ACGT");
            const std::vector<float> current(t.current.begin(), t.current.end());
            if (!current.empty())
                w.setCurrent(current.data(), static_cast<int>(current.size()));
            const auto t0 = std::clock();
            const int ok = w.doBaseCalling();
            ms.push_back(since(t0));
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
                stage[1] += ms.back();
            }
            const std::string calls = ok == 1 && w.getNumBases() > 0 ? w.getSequence() : "";
            Acc& a = acc[i % 3];
            ++a.traces;
            const Score s = score(t.sequence, calls);
            a.all.truth += s.truth;
            a.all.errors += s.errors;
            const int l = w.getLeftClip(), r = w.getRightClip();
            if (l >= 1 && r >= l && r <= static_cast<int>(calls.size())) {
                const Score c = score(t.sequence, calls.substr(static_cast<std::size_t>(l - 1),
                                                               static_cast<std::size_t>(r - l + 1)));
                a.clip.truth += c.truth;
                a.clip.errors += c.errors;
                a.clipLen += r - l + 1;
            }
        }
        report("qkcore", acc);
        stage[1] -= stage[0] + stage[2] + stage[3];
        std::printf("qkcore  time per stage (mean ms per trace): preprocessing %.1f, reader passes %.1f, "
                    "editing %.1f, beautifying %.1f\n",
                    stage[0] / traces, stage[1] / traces, stage[2] / traces, stage[3] / traces);
        const double med = percentile(ms, 0.5);
        std::printf("qkcore  CPU per trace: median %.1f ms, p95 %.1f ms, %.2f traces/s per core\n", med,
                    percentile(ms, 0.95), med > 0 ? 1e3 / med : 0);
        std::ofstream(dir / "qkcore.median") << med << "\n";
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    std::printf("qkcore  peak resident memory %ld kB, CPU %.0f ms in all\n", rusageKb(ru), cpuMs(ru));
    double qkPerTrace = 0;
    std::ifstream(dir / "qkcore.median") >> qkPerTrace;

    // The peer: every trace as an SCF file, one process for all of them.
    scfserver::registerClassObject();
    std::vector<std::string> files;
    for (int i = 0; i < traces; ++i) {
        files.push_back((dir / ("t" + std::to_string(i) + ".scf")).string());
        const auto& t = reads[static_cast<std::size_t>(i)];
        benchpeer::writeScf(t.observed, benchpeer::pickPeaks(t.observed, {300.0, 0.0, 50}), files.back());
    }
    if (!benchpeer::runTtuner(dir.string(), files, ru)) {
        std::printf("ttuner  not run (install the tracetuner package)\n");
        std::filesystem::remove_all(dir);
        return 0;
    }
    Acc acc[3];
    for (int i = 0; i < traces; ++i) {
        const benchpeer::Phd phd = benchpeer::readPhd(files[static_cast<std::size_t>(i)] + ".phd.1");
        const std::string& calls = phd.calls;
        const int trimL = phd.trimLeft, trimR = phd.trimRight;
        Acc& a = acc[i % 3];
        ++a.traces;
        const Score s = score(reads[static_cast<std::size_t>(i)].sequence, calls);
        a.all.truth += s.truth;
        a.all.errors += s.errors;
        if (trimL >= 0 && trimR >= trimL && trimR < static_cast<int>(calls.size())) {
            const Score c = score(
                reads[static_cast<std::size_t>(i)].sequence,
                calls.substr(static_cast<std::size_t>(trimL), static_cast<std::size_t>(trimR - trimL + 1)));
            a.clip.truth += c.truth;
            a.clip.errors += c.errors;
            a.clipLen += trimR - trimL + 1;
        }
    }
    report("ttuner", acc);
    const double ttPerTrace = cpuMs(ru) / traces;
    std::printf(
        "ttuner  CPU per trace %.1f ms (mean over one process), %.2f traces/s per core, peak resident "
        "memory %ld kB\n",
        ttPerTrace, ttPerTrace > 0 ? 1e3 / ttPerTrace : 0, rusageKb(ru));
    std::printf("speed: qkcore (median) %.2f x ttuner's traces per second per core (goal: at least 10 x)\n",
                qkPerTrace > 0 ? ttPerTrace / qkPerTrace : 0);
    std::filesystem::remove_all(dir);
    return 0;
}
