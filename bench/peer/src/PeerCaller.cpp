// PeerCaller.cpp -- peak picker, SCF writing and the ttuner process for the benchmarks.
#include <benchpeer/PeerCaller.h>

#include <benchpeer/CpuClock.h>

#include <com/Bstr.h>
#include <com/ClassRegistry.h>
#include <scfserver/Scfserver.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace benchpeer {

// Walks the scan lines upwards, so the calls come out in ascending position. The two lines at
// either end are never called, as the test looks two lines each way; fewer than five lines give no
// calls.
std::vector<std::pair<int, char>> pickPeaks(const Channels& o, const PickRule& rule)
{
    std::vector<std::pair<int, char>> out;
    const std::size_t n = o.size();
    auto top = [&](std::size_t r) {
        std::size_t best = 0;
        for (std::size_t c = 1; c < 4; ++c)
            if (o[r][c] > o[r][best])
                best = c;
        return best;
    };
    for (std::size_t r = 2; r + 2 < n; ++r) {
        const std::size_t b = top(r);
        const double v = o[r][b];
        // Neighbours are compared in the winning channel b only. Strict on the left and not on the
        // right, so a flat top is called once, at its first line: in 5, 9, 9, 4 the second 9 fails
        // against the first.
        if (!(v > rule.floor && v > o[r - 1][b] && v >= o[r + 1][b] && v > o[r - 2][b] && v >= o[r + 2][b]))
            continue;
        if (rule.fraction > 0) {
            const std::size_t w = static_cast<std::size_t>(std::max(rule.window, 1));
            double level = 0;
            // The start is clamped because r - w would wrap round, being unsigned. The window
            // includes r itself, so level is at least v; with a fraction of 0.2 and a level of
            // 1500, a peak must exceed 300.
            for (std::size_t k = r > w ? r - w : 0; k < std::min(n, r + w + 1); ++k)
                level = std::max(level, o[k][top(k)]);
            if (!(v > rule.fraction * level))
                continue;
        }
        out.emplace_back(static_cast<int>(r), "ACGT"[b]);
    }
    return out;
}

bool writeScf(const Channels& channels, const std::vector<std::pair<int, char>>& calls,
              const std::string& path)
{
    IUnknown* unknown = nullptr;
    ISCFFile* scf = nullptr;
    if (CoCreateInstance(CLSID_SCFFile, nullptr, CLSCTX_ALL, IID_IUnknown,
                         reinterpret_cast<void**>(&unknown)) != S_OK)
        return false;
    OleRun(unknown);
    unknown->QueryInterface(IID_ISCFFile, reinterpret_cast<void**>(&scf));
    // Drops the first reference whether or not the query succeeded; scf holds one of its own,
    // released after saving.
    unknown->Release();
    if (!scf)
        return false;
    scf->put_Size(16);
    const LONG n = static_cast<LONG>(channels.size());
    scf->put_NumSamples(n);
    // Clamping first keeps the cast within a SHORT; the fraction is cut off, so 1234.7 is stored
    // as 1234.
    auto s16 = [](double v) { return static_cast<SHORT>(std::clamp(v, 0.0, 32767.0)); };
    for (LONG r = 0; r < n; ++r) {
        const auto& v = channels[static_cast<std::size_t>(r)];
        scf->InsertSample2(s16(v[0]), s16(v[1]), s16(v[2]), s16(v[3]), r);
    }
    scf->put_NumBases(static_cast<LONG>(std::max<std::size_t>(1, calls.size())));
    for (const auto& [pos, base] : calls)
        scf->InsertBase(pos, 0, 0, 0, 0, base);
    scf->SaveEdit(com::Bstr(path).get());
    scf->Release();
    return true;
}

bool runTtuner(const std::string& dir, const std::vector<std::string>& files, rusage& usage)
{
    // Empties the buffer before the fork; otherwise the child would inherit the pending text and
    // its freopen would print it a second time.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> args = {"ttuner", "-Q", "-sd", dir, "-qd", dir, "-pd", dir};
        args.insert(args.end(), files.begin(), files.end());
        // These pointers lead into the strings of args, which must therefore stay unchanged until
        // execvp.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            std::_Exit(127);
        execvp("ttuner", argv.data());
        std::_Exit(127);
    }
    int status = 0;
    usage = {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0)
        return false;
    // 127 is the child's own status for a failed redirection or exec. Any other exit status counts
    // as a run; death by a signal does not.
    return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

Phd readPhd(const std::string& path)
{
    Phd phd;
    std::ifstream in(path);
    std::string line;
    bool dna = false;
    while (std::getline(in, line)) {
        if (line.rfind("TRIM:", 0) == 0) {
            std::istringstream t(line.substr(5));
            t >> phd.trimLeft >> phd.trimRight;
        } else if (line == "BEGIN_DNA") {
            dna = true;
        } else if (line == "END_DNA") {
            dna = false;
        } else if (dna && !line.empty()) {
            // Only the first two fields count: "a 23 105" adds the call A with quality 23.
            std::istringstream t(line);
            char base = 0;
            int q = 0;
            t >> base >> q;
            phd.calls += static_cast<char>(std::toupper(static_cast<unsigned char>(base)));
            phd.quality.push_back(q);
        }
    }
    return phd;
}

double cpuMs(const rusage& u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

PeerRounds::PeerRounds(std::string dir, const std::vector<qksynth::SynthTrace>& reads) : dir_(std::move(dir))
{
    // The SCF files are written once and reused by every round. files_ and picked_ share the
    // read's index.
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const auto calls = pickPeaks(reads[i].ideal, kPeerRule);
        std::string letters;
        for (const auto& c : calls)
            letters += c.second;
        picked_.push_back(letters);
        files_.push_back(dir_ + "/peer" + std::to_string(i) + ".scf");
        writeScf(reads[i].ideal, calls, files_.back());
    }
}

bool PeerRounds::round()
{
    if (failed_)
        return false;
    // One file's run is the process's start, its tables and one trace; what the run over all files
    // spends beyond it is the work of the other traces alone, so the per-trace figure leaves the
    // start-up out as the callers' in-process figures do.
    rusage u{};
    // With a single file the run below already is the one-file run, so oneMs_ stays empty.
    if (files_.size() > 1) {
        if (!runTtuner(dir_, {files_.front()}, u))
            return failed_ = true, false;
        oneMs_.push_back(cpuMs(u));
    }
    if (!runTtuner(dir_, files_, u))
        return failed_ = true, false;
    allMs_.push_back(cpuMs(u));
    if (u.ru_maxrss > usage_.ru_maxrss)
        usage_ = u;
    return true;
}

PeerOutcome PeerRounds::finish()
{
    PeerOutcome out;
    // The picker's letters are handed back even when ttuner did not run.
    out.picked = picked_;
    if (failed_ || allMs_.empty())
        return out;
    const double all = median(allMs_);
    const auto n = static_cast<double>(files_.size());
    // For four files, 1300 ms in all and 400 ms for one leave 900 ms for three, scaled to 1200 for
    // four. A single file would divide by zero, so its whole run stands, start included.
    out.cpuMs = files_.size() > 1 ? std::max(0.0, all - median(oneMs_)) * n / (n - 1) : all;
    out.oneProcessMs = files_.size() > 1 ? median(oneMs_) : all;
    out.usage = usage_;
    out.ran = true;
    for (const std::string& f : files_)
        out.calls.push_back(readPhd(f + ".phd.1"));
    return out;
}

PeerOutcome runPeer(const std::string& dir, const std::vector<qksynth::SynthTrace>& reads, int runs)
{
    PeerRounds peer(dir, reads);
    for (int run = 0; run < std::max(runs, 1); ++run)
        if (!peer.round())
            break;
    return peer.finish();
}

} // namespace benchpeer
