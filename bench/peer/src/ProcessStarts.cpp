// ProcessStarts.cpp -- the batch caller's program started and ended with no work, on the CPU clock.
#include <benchpeer/ProcessStarts.h>

#include <benchpeer/CpuClock.h>
#include <benchpeer/PeerCaller.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <utility>

extern char** environ;

namespace benchpeer {
namespace {

// One start of program --help, its output thrown away; its CPU ms, negative when it failed.
double oneStart(const std::string& program)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string path = program, usage = "--help";
    char* argv[] = {path.data(), usage.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    rusage usageOf{};
    if (::wait4(pid, &status, 0, &usageOf) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return cpuMs(usageOf);
}

} // namespace

ProcessStarts::ProcessStarts(std::string program)
    : program_(std::move(program)), failed_(program_.empty()) { }

bool ProcessStarts::round()
{
    if (failed_)
        return false;
    double total = 0;
    for (int k = 0; k < kStartsPerRound; ++k) {
        const double ms = oneStart(program_);
        if (ms < 0)
            return failed_ = true, false;
        total += ms;
    }
    roundsMs_.push_back(total / kStartsPerRound);
    return true;
}

double ProcessStarts::msPerStart() const
{
    return median(roundsMs_);
}

} // namespace benchpeer
