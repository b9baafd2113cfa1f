// bench_batchcall -- one sample's whole batch-caller process, as the spooler runs it for each
// sample file (a child of batchcall's warm parent), and as a program started afresh, beside the
// calling work alone on the same reads; then a plate of 96 through the spooler itself, with the
// warm parent and with plain starts, beside the sum of its calls.
//
// Clock: CPU time, user and system. For a batchcall process started afresh, what wait4 reports for
// it (with the children it waited for). For a child of the warm parent, what wait4 reports for the
// child, plus all the parent spent on that sample (its own CPU and its other children's, from the
// request to the answer: the check of its kept plug-in, the fork, loading a plug-in ahead), plus
// the spooler's side of the job in this process; the parent's start, once per spooler, is not in
// it (the parent's own CPU over all its samples, its start included, is printed apart; the plate
// holds it). For the calling alone, the CPU clock of the child that calls. Statistic: the median of 5
// rounds of the mean per sample, the sides' rounds taking turns (the calling's first or last of
// each round alternating). The peer, the least a sample can cost, is the plug-in's procedures 0 to
// 5 called through its exports in one warm process, each read handed over as batchcall hands it,
// as bench_callplug times them. Both sides call the same reads; their calls are compared. Each
// process gets the command line the run-control program gives the spooler for a sample (its shipped
// "batchcall -fap", then "-e -bc callplug.so -if FILE").
//
// The plate: the spooler's CPU time with all its jobs' (wait4 on the spooler, which waits for each
// job and for the warm parent, which waits for its children), one run, and the wall time from the
// submission to the spooler's end; with the warm parent, and with plain starts (the same build
// installed under another name, which the spooler starts as any program); beside it the sum of
// the same samples' calls alone, the median per read of 5 rounds in one warm process times their
// number. A process costs more on a loaded machine (fresh memory is dearer): compare figures of one
// run only.
#include "CallplugHost.h"

#include <benchpeer/CallerRun.h>
#include <benchpeer/CpuClock.h>
#include <os/Registry.h>
#include <os/Root.h>
#include <qksynth/SynthTrace.h>
#include <spooler/Spooler.h>
#include <spooler/WarmCaller.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using qksynth::ReadClass;

const char kUsage[] =
    "usage: bench_batchcall [--traces N] [--plate N] [--earlier PATH]\n"
    "\n"
    "Runs batchcall once per sample file, as the spooler runs it (-fap -e -bc callplug.so -if FILE, a\n"
    "child of its warm parent) and as a program started afresh,\n"
    "over N synthetic 800-base reads per class (default 16; good, medium, poor), and the plug-in's\n"
    "calling work alone on the same reads in one warm process; prints the CPU time of each per sample\n"
    "(median of 5 rounds taking turns) and their ratio. Then submits a plate of N samples (default\n"
    "96, a third of each class; 0: none) to the spooler and prints its CPU and wall time beside the\n"
    "sum of those samples' calls. --earlier PATH also runs that build of batchcall (an earlier one, to\n"
    "compare), its rounds taking turns with this build's. Build without sanitizers for figures worth "
    "comparing.\n";

constexpr const char* kSpoolerOptions = "-fap -e -bc callplug.so -if";

double cpuMs(const rusage& u)
{
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) +
           (static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

// Runs a program with standard input from /dev/null and its output appended to `log`, as the
// spooler runs a job; its CPU time (and its children's) in ms, or a negative value when it did not
// end with status 0. `faults`, when given, gets its page faults (and its children's).
double runTimed(const std::vector<std::string>& args, const fs::path& log, long* faults = nullptr)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    if (faults)
        *faults = usage.ru_minflt + usage.ru_majflt;
    return cpuMs(usage);
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// Sample files of reads first..first+count-1 of a class, written by simtraces into `folder`, in
// the order simtraces numbers them.
std::vector<fs::path> writeSamples(const fs::path& folder, ReadClass c, int count)
{
    fs::create_directories(folder);
    if (!run(std::string("'") + SIMTRACES + "' --out '" + folder.string() + "' --class " +
             qksynth::readClassName(c) + " --count " + std::to_string(count) + " >/dev/null"))
        return {};
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".rsd")
            files.push_back(e.path());
    // simtraces fills a plate column by column: A01, B01, ... H01, A02, ...
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string x = a.stem().string(), y = b.stem().string();
        return std::make_pair(x.substr(1), x[0]) < std::make_pair(y.substr(1), y[0]);
    });
    return files;
}

// The called letters of every record of a FASTA file, in its order.
std::vector<std::string> fastaRecords(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> records;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '>')
            records.emplace_back();
        else if (!records.empty())
            records.back() += line;
    }
    return records;
}

struct Installation {
    fs::path dir;
    fs::path settings; // the base-calling folder: batchcall, the plug-in and BaseCall.ini
    fs::path calls; // the output folder
    std::string batchcall;
    std::string plain; // the same build under another name: the spooler starts it afresh per job
    std::string earlier; // another build, installed beside it to compare; empty: none
};

bool install(Installation& in)
{
    in.settings = in.dir / "basecall";
    in.calls = in.dir / "calls";
    fs::create_directories(in.settings);
    fs::create_directories(in.calls);
    std::error_code error;
    fs::copy_file(BATCHCALL_PATH, in.settings / "batchcall", error);
    if (!error && !in.earlier.empty()) {
        fs::copy_file(in.earlier, in.settings / "batchcall-earlier", error);
        in.earlier = (in.settings / "batchcall-earlier").string();
    }
    if (!error)
        fs::copy_file(BATCHCALL_PATH, in.settings / "batchcall-plain", error);
    if (!error)
        fs::copy_file(CALLPLUG_MODULE, in.settings / "callplug.so", error);
    if (error) {
        std::printf("cannot install batchcall and callplug.so: %s\n", error.message().c_str());
        return false;
    }
    std::ofstream(in.settings / "BaseCall.ini")
        << "Base Calling Version 1.0\n[Base Callers]\nCallplug\tcallplug.so\n\n[Default]\nCallplug\n";
    in.batchcall = (in.settings / "batchcall").string();
    in.plain = (in.settings / "batchcall-plain").string();
    const std::string key = "HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling";
    return os::Registry::setString(key, "Path", in.settings.string()) &&
           os::Registry::setString(key, "AnalyzedDataPath", in.calls.string());
}

// An empty output folder, and input folders without the logs an earlier round kept there: each
// round starts as a fresh plate does.
void freshPlate(const Installation& in, const std::vector<fs::path>& samples)
{
    std::error_code ignored;
    fs::remove_all(in.calls, ignored);
    fs::create_directories(in.calls);
    for (const fs::path& s : samples)
        for (const char* log : {"log.xml", "log.xml.temp", "basecall.log"})
            fs::remove(s.parent_path() / log, ignored);
}

// One round of batchcall processes, one per sample, on a fresh plate: the mean CPU ms per sample,
// negative when one failed; `faults` gets the mean page faults per sample.
double batchcallRound(const Installation& in, const std::string& program,
                      const std::vector<fs::path>& samples, double& faults)
{
    freshPlate(in, samples);
    double total = 0;
    long faultTotal = 0;
    for (const fs::path& s : samples) {
        long f = 0;
        const double ms = runTimed({program, "-fap", "-e", "-bc", "callplug.so", "-if", s.string()},
                                   in.dir / "batchcall.out", &f);
        faultTotal += f;
        if (ms < 0) {
            std::printf("batchcall failed on %s (its output in %s)\n", s.c_str(),
                        (in.dir / "batchcall.out").c_str());
            return -1;
        }
        total += ms;
    }
    faults = static_cast<double>(faultTotal) / static_cast<double>(samples.size());
    return total / static_cast<double>(samples.size());
}

double ownCpuMs()
{
    rusage u{};
    (void)::getrusage(RUSAGE_SELF, &u);
    return cpuMs(u);
}

// The CPU time a process has used itself, from /proc (its children not counted); negative when
// it cannot be read.
double processCpuMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k)
        if (k >= 14)
            ticks += std::stod(field); // utime, then stime
    return ticks * 1e3 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// One round of samples through the spooler's warm parent, as its job runner hands them over, on a
// fresh plate, their output appended to the log as a plain start's is: the mean CPU ms per sample
// (the child's, the parent's for it and this side's), negative when one failed.
double warmRound(const Installation& in, spooler::WarmCaller& warm, const std::vector<fs::path>& samples,
                 double& faults)
{
    freshPlate(in, samples);
    const fs::path log = in.dir / "batchcall.out";
    // The jobs write to the spooler's output: here, for the round, the log's.
    const int out = ::dup(STDOUT_FILENO), err = ::dup(STDERR_FILENO);
    const int to = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::fflush(stdout);
    ::dup2(to, STDOUT_FILENO);
    ::dup2(to, STDERR_FILENO);
    ::close(to);
    double total = 0;
    long faultTotal = 0;
    bool ok = true;
    for (const fs::path& s : samples) {
        const double before = ownCpuMs();
        const std::optional<std::string> line =
            warm.run("job", {in.batchcall, "-fap", "-e", "-bc", "callplug.so", "-if", s.string()});
        const double mine = ownCpuMs() - before;
        if (!line || *line != "job: exit status 0") {
            ok = false;
            break;
        }
        total += (static_cast<double>(warm.lastRun().cpuMicros) / 1e3) + mine;
        faultTotal += warm.lastRun().faults;
    }
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::close(out);
    ::close(err);
    if (!ok) {
        std::printf("batchcall's warm parent failed a sample (its output in %s)\n", log.c_str());
        return -1;
    }
    faults = static_cast<double>(faultTotal) / static_cast<double>(samples.size());
    return total / static_cast<double>(samples.size());
}

// The plate through the spooler: started as the run starts it (zvmspooler --once, ending after the
// one submission), then sent one job per sample file. Its CPU time with every job's, and the wall
// time from the submission to its end; false when a job failed.
bool plateThroughSpooler(const Installation& in, const std::string& program,
                         const std::vector<fs::path>& samples, double& cpu, double& wall)
{
    std::string why;
    if (!spooler::registerSpoolerServer(ZVMSPOOLER_PATH, &why)) {
        std::printf("cannot register the spooler: %s\n", why.c_str());
        return false;
    }
    freshPlate(in, samples);
    std::error_code ignored;
    const fs::path log = in.dir / "spooler.err";
    fs::remove(log, ignored);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (in.dir / "spooler.out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char server[] = ZVMSPOOLER_PATH;
    char once[] = "--once";
    char* argv[] = {server, once, nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, server, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // The spooler serves once its socket is there; a client before that would start another.
    const fs::path sockets = os::runtimeDir() / "com";
    auto serving = [&] {
        std::error_code e;
        for (fs::directory_iterator it(sockets, e), end; !e && it != end; it.increment(e))
            if (it->is_socket(e))
                return true;
        return false;
    };
    for (int i = 0; i < 500 && !serving(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const auto start = std::chrono::steady_clock::now();
    IZvmSpooler* spooler = nullptr;
    bool ok = spooler::createSpooler(&spooler) == S_OK;
    if (ok) {
        const auto n = static_cast<LONG>(samples.size());
        SAFEARRAY* files = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(n));
        SAFEARRAY* commands = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(n));
        for (LONG k = 0; k < n; ++k) {
            com::Bstr file(samples[static_cast<std::size_t>(k)].string());
            com::Bstr command("\"" + program + "\" " + kSpoolerOptions);
            SafeArrayPutElement(files, &k, file.get());
            SafeArrayPutElement(commands, &k, command.get());
        }
        ok = spooler->SubmitJobs(n, files, commands, 0, nullptr) == S_OK;
        SafeArrayDestroy(files);
        SafeArrayDestroy(commands);
        spooler->Release();
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return false;
    wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cpu = cpuMs(usage);
    // Every job's line says how it ended.
    std::ifstream lines(log);
    std::string line;
    int good = 0;
    while (std::getline(lines, line))
        good += line.find(": exit status 0") != std::string::npos ? 1 : 0;
    if (!ok || good != static_cast<int>(samples.size())) {
        std::printf("the spooler ran %d of %zu jobs with status 0 (its lines in %s)\n", good, samples.size(),
                    log.c_str());
        return false;
    }
    return true;
}

// The times of the rounds, one entry a round.
struct Rounds {
    std::vector<double> processMs, earlierMs, startMs, processFaults, earlierFaults, warmMs, warmFaults;
};

// The reads of each class written as sample files (their paths into `samples`) and made again in
// memory for the calling alone (into `reads`).
bool writeClassSamples(const Installation& in, std::span<const ReadClass> classes, int traces,
                       std::vector<fs::path>& samples, std::vector<qksynth::SynthTrace>& reads)
{
    for (ReadClass c : classes) {
        const std::vector<fs::path> files =
            writeSamples(in.dir / "reads" / qksynth::readClassName(c), c, traces);
        if (files.size() != static_cast<std::size_t>(traces)) {
            std::printf("simtraces did not write the %s reads\n", qksynth::readClassName(c));
            return 1;
        }
        samples.insert(samples.end(), files.begin(), files.end());
        for (int i = 0; i < traces; ++i)
            reads.push_back(qksynth::makeTrace(qksynth::readParams(c, i, qksynth::Variety::fixed)));
    }
    std::printf("%d synthetic reads of 800 bases per class (3 classes), 12,800 scan lines each, one sample "
                "file each\n",
                traces);

    return true;
}

// Rounds of the earlier build (when given), the build started afresh, the warm parent and the bare
// start, taking turns with the calling alone in `calling`.
bool timeRounds(const Installation& in, const std::vector<fs::path>& samples, benchpeer::CallerChild& calling,
                spooler::WarmCaller& warm, Rounds& t)
{
    for (int round = 0; round < benchpeer::kRuns; ++round) {
        // The first of each round alternates, so that neither side always follows the other.
        if (round % 2 == 1 && calling.round() < 0)
            break;
        // The earlier build first: the last round's FASTA files are then this build's.
        if (!in.earlier.empty()) {
            double faults = 0;
            const double before = batchcallRound(in, in.earlier, samples, faults);
            if (before < 0)
                return false;
            t.earlierMs.push_back(before);
            t.earlierFaults.push_back(faults);
        }
        double faults = 0;
        const double ms = batchcallRound(in, in.batchcall, samples, faults);
        if (ms < 0)
            return false;
        t.processMs.push_back(ms);
        t.processFaults.push_back(faults);
        const double warmed = warmRound(in, warm, samples, faults);
        if (warmed < 0)
            return false;
        t.warmMs.push_back(warmed);
        t.warmFaults.push_back(faults);
        // What starting the program and ending it costs here, with no work: its usage text.
        double start = 0;
        for (std::size_t k = 0; k < samples.size(); ++k)
            start += std::max(0.0, runTimed({in.batchcall, "--help"}, in.dir / "batchcall.out"));
        t.startMs.push_back(start / static_cast<double>(samples.size()));
        if (round % 2 == 0 && calling.round() < 0)
            break;
    }
    return true;
}

// How many of the plate FASTA records of the last round equal the calling alone's calls.
int sameCalls(const Installation& in, std::span<const ReadClass> classes, const benchpeer::CallerRun& alone)
{
    // The same reads called the same way on both sides: the plate FASTA files of the last round
    // hold batchcall's calls, a record per sample in the order the samples were called.
    int same = 0;
    std::size_t at = 0;
    for (ReadClass c : classes) {
        const std::string plateName = std::string(qksynth::readClassName(c)) + "_M_ZQ1";
        for (const std::string& r : fastaRecords(in.calls / plateName / "FASTA" / (plateName + ".seq")))
            same += at < alone.calls.size() && r == alone.calls[at++] ? 1 : 0;
    }
    return same;
}

// The lines of the rounds: per sample through the warm parent, started afresh, the earlier build's,
// the bare start, the calling alone, and the ratios.
void printRounds(const Rounds& t, const benchpeer::CallerRun& alone, pid_t warmParent, double parentOwnMs,
                 std::size_t samples, const std::string& earlier)
{
    const auto& [processMs, earlierMs, startMs, processFaults, earlierFaults, warmMs, warmFaults] = t;
    const double process = benchpeer::median(processMs);
    const double warmed = benchpeer::median(warmMs);
    std::printf(
        "batchcall through the spooler's warm parent %.1f ms CPU per sample (the forked child's, with "
        "the parent's and the spooler's side's for it; median of 5 rounds of the mean per sample), %.0f "
        "page faults; one parent (pid %d) for all %zu samples, its own CPU %.1f ms, its start included\n",
        warmed, benchpeer::median(warmFaults), static_cast<int>(warmParent), samples * warmMs.size(),
        parentOwnMs);
    std::printf("batchcall process started afresh %.1f ms CPU per sample (CPU time of the process and its "
                "children, median "
                "of 5 rounds of the mean per sample; start, settings, plug-in load, sample read, calling, "
                "processed file, log.xml, basecall.log, FASTA), %.0f page faults\n",
                process, benchpeer::median(processFaults));
    if (!earlierMs.empty())
        std::printf(
            "the earlier build's process %.1f ms CPU per sample (%s, with this build's plug-in; same clock "
            "and statistic, rounds taking turns), %.2f x its calling work alone, %.0f page faults\n",
            benchpeer::median(earlierMs), earlier.c_str(),
            alone.cpuMsPerTrace > 0 ? benchpeer::median(earlierMs) / alone.cpuMsPerTrace : 0,
            benchpeer::median(earlierFaults));
    std::printf(
        "starting and ending the program alone: %.1f ms CPU a process (batchcall --help, the same clock and "
        "statistic)\n",
        benchpeer::median(startMs));
    benchpeer::printSpeed("calling alone", alone.cpuMsPerTrace, alone.usage.ru_maxrss,
                          "procedures 0 to 5 through the plug-in's exports in one warm process");
    const double plainRatio = alone.cpuMsPerTrace > 0 ? process / alone.cpuMsPerTrace : 0;
    std::printf("ratio, started afresh: one sample's batchcall process %.2f x its calling work alone\n",
                plainRatio);
    const double ratio = alone.cpuMsPerTrace > 0 ? warmed / alone.cpuMsPerTrace : 0;
    std::printf("ratio: one sample's batchcall process through the warm parent %.2f x its calling work alone "
                "(goal: at most 2.0; %s)\n",
                ratio, ratio <= 2.0 ? "met" : "not met");
}

// A plate of `plate` samples, a third of each class, through the spooler with each build.
bool benchPlate(const Installation& in, std::span<const ReadClass> classes, int plate)
{
    // A third of the plate of each class, as the reads above are drawn.
    std::vector<fs::path> wells;
    std::vector<qksynth::SynthTrace> plateReads;
    for (std::size_t k = 0; k < 3; ++k) {
        const int count = plate / 3 + (static_cast<int>(k) < plate % 3 ? 1 : 0);
        const ReadClass c = classes[k];
        const std::vector<fs::path> files =
            writeSamples(in.dir / "plate" / qksynth::readClassName(c), c, count);
        wells.insert(wells.end(), files.begin(), files.end());
        for (int i = 0; i < count; ++i)
            plateReads.push_back(qksynth::makeTrace(qksynth::readParams(c, i, qksynth::Variety::fixed)));
    }
    callplughost::Plugin plp;
    const benchpeer::CallerRun plateAlone = benchpeer::runCaller(
        in.dir, "callplug", plateReads, [&] { return plp.open(CALLPLUG_MODULE); },
        [&](const qksynth::SynthTrace& t) { return callplughost::callAll(plp, t); });
    const double sum = plateAlone.cpuMsPerTrace * static_cast<double>(wells.size());
    if (!plateAlone.ran)
        return false;
    auto plateLine = [&](const char* who, const std::string& program) {
        double cpu = 0, wall = 0;
        if (!plateThroughSpooler(in, program, wells, cpu, wall))
            return false;
        std::printf(
            "%splate of %zu through the spooler: %.0f ms CPU (the spooler and its %zu batchcall jobs, "
            "one run), %.0f ms wall from the submission to the spooler's end; the sum of its calls "
            "alone %.0f ms CPU (median of 5 runs); %.2f x (goal: at most 2.0; %s)\n",
            who, wells.size(), cpu, wells.size(), wall, sum, sum > 0 ? cpu / sum : 0,
            sum > 0 && cpu / sum <= 2.0 ? "met" : "not met");
        return true;
    };
    if (!in.earlier.empty() && !plateLine("the earlier build's ", in.earlier))
        return false;
    if (!plateLine("started afresh: ", in.plain))
        return false;
    if (!plateLine("through the warm parent: ", in.batchcall))
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int traces = 16;
    int plate = 96;
    std::string earlier;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--traces" && i + 1 < argc) {
            traces = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--plate" && i + 1 < argc) {
            plate = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--earlier" && i + 1 < argc) {
            earlier = argv[++i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    Installation in;
    in.earlier = earlier;
    in.dir = fs::temp_directory_path() / ("bench_batchcall." + std::to_string(getpid()));
    fs::create_directories(in.dir);
    // A private installation: its registry and sockets under a root of its own.
    ::setenv("CORVEX_ROOT", (in.dir / "root").c_str(), 1);
    struct Cleanup {
        fs::path dir;
        ~Cleanup()
        {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{in.dir};
    if (!install(in))
        return 1;

    const ReadClass classes[] = {ReadClass::good, ReadClass::medium, ReadClass::poor};
    std::vector<fs::path> samples;
    std::vector<qksynth::SynthTrace> reads;
    if (!writeClassSamples(in, classes, traces, samples, reads))
        return 1;
    std::printf("%d synthetic reads of 800 bases per class (3 classes), 12,800 scan lines each, one sample "
                "file each\n",
                traces);

    callplughost::Plugin pl;
    benchpeer::CallerChild calling(
        in.dir, "callplug", reads,
        [&] {
            if (pl.open(CALLPLUG_MODULE))
                return true;
            std::printf("callplug not loaded from %s: %s\n", CALLPLUG_MODULE, dlerror());
            return false;
        },
        [&](const qksynth::SynthTrace& t) { return callplughost::callAll(pl, t); });
    Rounds times;
    spooler::WarmCaller warm;
    if (!timeRounds(in, samples, calling, warm, times))
        return 1;
    const benchpeer::CallerRun alone = calling.finish();
    if (!alone.ran)
        return 1;
    const pid_t warmParent = warm.parentPid();
    const double parentOwnMs = processCpuMs(warmParent);
    std::printf("calls: batchcall's FASTA records equal the calling alone's for %d of %zu reads\n",
                sameCalls(in, classes, alone), reads.size());
    printRounds(times, alone, warmParent, parentOwnMs, samples.size(), earlier);
    if (plate > 0 && !benchPlate(in, classes, plate))
        return 1;
    return 0;
}
