// Spawn.h -- starting another program with an argument vector. No shell ever sees the arguments,
// so what a script, setting or user typed cannot turn into further commands.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace os {

/// How a program is started beyond its arguments.
struct SpawnOptions {
    /// A program name without a slash is looked up on PATH; otherwise the path is used as written.
    bool searchPath = false;
    /// The program leads a session of its own, so it outlives the starter's terminal and is not
    /// reached by the signals sent to the starter's process group.
    bool newSession = false;
    /// Standard input reads from /dev/null: a program started with no one to answer it gets end
    /// of file instead of waiting on the starter's terminal.
    bool nullInput = false;
    /// The folder the program starts in; empty keeps the caller's. A program path without a
    /// slash is looked up after the change, a relative one is taken from the new folder.
    std::string workingDirectory;
};

/// Starts `program` with `args` as its argument vector (args[0] is the name the program sees;
/// an empty vector gives it `program`), in the caller's folder and environment. Returns the
/// process id, which the caller must reap, or -1 with errno saying why the program could not
/// start.
pid_t spawnProcess(const std::string& program, const std::vector<std::string>& args,
                   const SpawnOptions& options);

/// The same with only the PATH look-up chosen.
pid_t spawnProcess(const std::string& program, const std::vector<std::string>& args, bool searchPath = false);

} // namespace os
