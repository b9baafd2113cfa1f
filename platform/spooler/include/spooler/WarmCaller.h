// WarmCaller.h -- the batch caller's jobs run as children of one warm parent, started once through
// the installed batch caller itself: a sample's job then costs its own work rather than a program's
// start. Each child is still a process of its own, with its exit status, output and isolation.
#pragma once

#include <os/ForkServer.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <sys/types.h>

namespace spooler {

/// The file name of the program whose jobs a warm parent runs.
inline constexpr const char* kWarmProgramName = "batchcall";

class WarmCaller {
public:
    /// Runs the job with argument vector `args` in a child of the warm parent of its program and
    /// returns its report line, as runJob words it; nullopt when the program is not the batch
    /// caller, or no warm parent can take the job (none starts, or it has ended): nothing has run
    /// then, and the job is for a plain start. A program file that changes, or a changed
    /// environment or working folder, gets a fresh parent.
    std::optional<std::string> run(const std::string& label, const std::vector<std::string>& args);

    /// The warm parent's process id; -1 when none runs.
    pid_t parentPid() const { return m_client.parentPid(); }
    /// How the last job run here went: its child's pid, status and CPU time with the parent's.
    const os::ForkRunResult& lastRun() const { return m_last; }

private:
    // The program file, its state and the environment and folder the parent started with.
    using Key = std::tuple<std::string, dev_t, ino_t, off_t, std::int64_t, std::int64_t,
                           std::vector<std::string>, std::string>;

    os::ForkClient m_client;
    Key m_key;
    // A key whose program did not start as a warm parent: not tried again for every job.
    std::optional<Key> m_refused;
    os::ForkRunResult m_last;
};

} // namespace spooler
