// Spawn.h -- starting another program with an argument vector. No shell ever sees the arguments,
// so what a script, setting or user typed cannot turn into further commands.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace os {

/// Starts `program` with `args` as its argument vector (args[0] is the name the program sees;
/// an empty vector gives it `program`), in the caller's folder and environment. `searchPath`:
/// a program name without a slash is looked up on PATH; otherwise the path is used as written.
/// Returns the process id, which the caller must reap, or -1 with errno saying why the program
/// could not start.
pid_t spawnProcess(const std::string& program, const std::vector<std::string>& args, bool searchPath = false);

} // namespace os
