// Spawn.cpp -- starting another program without a shell.
#include <os/Spawn.h>

#include <cerrno>
#include <spawn.h>

extern char** environ;

namespace os {

pid_t spawnProcess(const std::string& program, const std::vector<std::string>& args, bool searchPath)
{
    if (program.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> owned = args.empty() ? std::vector<std::string>{program} : args;
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (std::string& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                              : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

} // namespace os
