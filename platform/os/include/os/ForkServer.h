// ForkServer.h -- a warm parent that forks a child per run: the child runs what the program would
// run when started with the run's arguments, without paying again for the program's start, its
// loader or what the parent keeps loaded. Each child has its own process, exit status and output.
#pragma once

#include <os/UniqueFd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace os {

/// What a warm parent does around its children. A hook that runs code which may change signal
/// dispositions (a library's constructors or destructors, as it is loaded or let go) calls
/// `restoreForkServerSignals` after it: children reset only the dispositions the parent itself
/// changed.
struct ForkServerHooks {
    /// In the parent before each fork: drop what it keeps warm that is stale (a changed file);
    /// false when the parent can no longer give a child a sound start: the run is refused and the
    /// parent ends.
    std::function<bool()> beforeFork;
    /// In the parent after each child has ended, with what the child wrote to its note descriptor:
    /// load what the next child will want.
    std::function<void(const std::string& notes)> afterChild;
};

/// Sets the warm parent's signal dispositions: every one at its default but those the parent
/// ignores for itself (SIGINT, SIGHUP, SIGPIPE), which each child sets back to the default.
/// `serveForks` calls it at its start.
void restoreForkServerSignals();

/// A child's run: its argument vector (args[0] the program's name) and a descriptor it may write
/// short notes to for its parent; returns the exit status.
using ForkServerRun = std::function<int(std::vector<std::string>& args, int noteFd)>;

/// Serves the connected local socket `fd` until its other end closes: for each request forks a
/// child that takes the request's working folder and standard descriptors, the default signal
/// dispositions and an empty signal mask, then ends with `run`'s result through exit(). The parent
/// never runs a request itself, so no run's state reaches the next. Returns 0 at the end of the
/// requests, 1 when the socket fails.
int serveForks(int fd, const ForkServerRun& run, const ForkServerHooks& hooks);

/// How a child sent to a warm parent went.
struct ForkRunResult {
    /// False when the parent did not take the run (it is gone, or cannot fork): nothing ran.
    bool taken = false;
    /// False when the parent was lost after taking it: the child's end is unknown.
    bool ended = false;
    pid_t pid = -1;
    int waitStatus = 0;
    /// CPU time of the child and all the parent spent on the run, in microseconds; page faults.
    std::int64_t cpuMicros = 0;
    std::int64_t faults = 0;
};

/// The starter's side: a warm parent started as `program` with `serveArguments`, its standard
/// input the socket it serves.
class ForkClient {
public:
    ForkClient() = default;
    /// Closes the socket, which ends the parent, and reaps it.
    ~ForkClient();
    ForkClient(const ForkClient&) = delete;
    ForkClient& operator=(const ForkClient&) = delete;

    /// Starts the parent and waits for its greeting; false (the process reaped) when it ends or
    /// does not greet within `limitMs`: a program that has no such mode.
    bool start(const std::string& program, const std::vector<std::string>& serveArguments,
               int limitMs = 10000);
    /// Runs `args` in a child of the parent, in `workingDirectory` with `in`, `out` and `err` as
    /// its standard descriptors, and waits for its end.
    ForkRunResult run(const std::vector<std::string>& args, const std::string& workingDirectory, int in,
                      int out, int err);
    /// The parent's process id; -1 when none runs.
    pid_t parentPid() const { return m_pid; }
    /// Ends the parent (closing its socket) and reaps it.
    void stop();

private:
    UniqueFd m_socket;
    pid_t m_pid = -1;
};

} // namespace os
