// CallerRun.cpp -- our callers timed in a child of their own on the peer's clock.
#include <benchpeer/CallerRun.h>

#include <benchpeer/CpuClock.h>

#include <os/FileIo.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <utility>

namespace benchpeer {
namespace {

// One value over a pipe, whole.
template <class T>
bool receive(int fd, T& value)
{
    const os::IoResult r = os::readAll(fd, std::as_writable_bytes(std::span(&value, 1)));
    return r.ok() && r.bytes == sizeof value;
}

template <class T>
bool send(int fd, const T& value)
{
    return os::writeAll(fd, std::as_bytes(std::span(&value, 1))).ok();
}

constexpr char kRound = 'r';
constexpr char kFinish = 'f';

// The child's side: a round per request, timed on its own CPU clock; at the end, the last round's
// calls into the file.
[[noreturn]] void serve(int ask, int answer, const std::filesystem::path& file,
                        const std::vector<qksynth::SynthTrace>& reads, const SetUp& setUp, const Call& call)
{
    if (!setUp()) {
        // _Exit flushes nothing, and set-up's own message says why.
        std::fflush(stdout);
        std::_Exit(3);
    }
    std::vector<std::string> calls(reads.size());
    char request = 0;
    while (receive(ask, request) && request == kRound) {
        const double start = processCpuMs();
        for (std::size_t i = 0; i < reads.size(); ++i)
            calls[i] = call(reads[i]);
        const double ms = processCpuMs() - start;
        if (!send(answer, ms))
            std::_Exit(4);
    }
    std::ofstream res(file);
    for (const std::string& c : calls)
        res << (c.empty() ? "-" : c) << '\n';
    // _Exit runs no destructors: the results reach the parent only once the stream is closed.
    res.close();
    std::_Exit(res ? 0 : 4);
}

} // namespace

CallerChild::CallerChild(std::filesystem::path dir, std::string who,
                         const std::vector<qksynth::SynthTrace>& reads, const SetUp& setUp, const Call& call)
    : file_(std::move(dir) / (who + ".txt")), who_(std::move(who)), reads_(reads.size())
{
    // A child that dies must not take the benchmark with it on its next request.
    std::signal(SIGPIPE, SIG_IGN);
    int ask[2] = {-1, -1};
    int answer[2] = {-1, -1};
    if (::pipe2(ask, O_CLOEXEC) != 0) {
        failed_ = true;
        return;
    }
    os::UniqueFd askRead(ask[0]), askWrite(ask[1]);
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        failed_ = true;
        return;
    }
    os::UniqueFd answerRead(answer[0]), answerWrite(answer[1]);
    std::fflush(stdout);
    pid_ = ::fork();
    if (pid_ == 0) {
        // The parent's ends closed here, so that a parent that dies ends the child's wait.
        askWrite.reset();
        answerRead.reset();
        serve(askRead.get(), answerWrite.get(), file_, reads, setUp, call);
    }
    failed_ = pid_ < 0;
    ask_ = std::move(askWrite);
    answer_ = std::move(answerRead);
}

CallerChild::~CallerChild()
{
    if (pid_ > 0)
        finish();
}

double CallerChild::round()
{
    double ms = -1;
    if (failed_ || !send(ask_.get(), kRound) || !receive(answer_.get(), ms)) {
        failed_ = true;
        return -1;
    }
    roundsMs_.push_back(ms);
    return ms;
}

CallerRun CallerChild::finish()
{
    CallerRun out;
    if (ask_)
        (void)send(ask_.get(), kFinish);
    ask_.reset();
    answer_.reset();
    int status = 0;
    const bool waited = pid_ > 0 && ::wait4(pid_, &status, 0, &out.usage) == pid_;
    pid_ = -1;
    if (failed_ || !waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || roundsMs_.empty()) {
        std::printf("%-8s not run (%s %d)\n", who_.c_str(), WIFEXITED(status) ? "exit status" : "wait status",
                    WIFEXITED(status) ? WEXITSTATUS(status) : status);
        return out;
    }
    std::ifstream res(file_);
    for (std::size_t i = 0; i < reads_; ++i) {
        std::string calls;
        res >> calls;
        out.calls.push_back(calls == "-" ? std::string() : calls);
    }
    out.ran = static_cast<bool>(res);
    out.cpuMsPerTrace = reads_ == 0 ? 0 : median(roundsMs_) / static_cast<double>(reads_);
    return out;
}

CallerRun runCaller(const std::filesystem::path& dir, const char* who,
                    const std::vector<qksynth::SynthTrace>& reads, const SetUp& setUp, const Call& call)
{
    CallerChild child(dir, who, reads, setUp, call);
    for (int run = 0; run < kRuns; ++run)
        if (child.round() < 0)
            break;
    return child.finish();
}

void printSpeed(const char* who, double cpuMsPerTrace, long peakRssKb, const char* covers)
{
    std::printf("%-8s %.1f ms CPU per trace (%s; %s), %.2f traces/s per core, peak RSS %ld kB\n", who,
                cpuMsPerTrace, kClockWords, covers, cpuMsPerTrace > 0 ? 1e3 / cpuMsPerTrace : 0, peakRssKb);
}

} // namespace benchpeer
