// SpawnProcess.cpp -- starting another program and waiting for its exit code.
#include <sclutil/SclUtil.h>

#include <os/CommandLine.h>
#include <os/Spawn.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

SclProcess SpawnProcess(const char* program, const char* title, char* commandLine)
{
    (void)title; // there is no console window to name
    if (!program || !*program) {
        errno = EINVAL;
        ErrorOut("Unable to start Dataharbor");
        return -1;
    }
    // No shell: the command line becomes the argument vector by the quoting rules its writers expect.
    const pid_t pid = os::spawnProcess(program, os::splitCommandLine(commandLine ? commandLine : ""));
    if (pid < 0) {
        ErrorOut("Unable to start Dataharbor");
        return -1;
    }
    return pid;
}

int GetProcessExitCode(SclProcess process, unsigned long* exitCode, unsigned long sliceMs)
{
    if (process == -1 || process <= 0)
        return 0;
    auto slice = std::chrono::milliseconds(sliceMs == 0 ? 1 : sliceMs);
    for (;;) {
        int status = 0;
        pid_t rc = waitpid(static_cast<pid_t>(process), &status, WNOHANG);
        if (rc == 0) {
            std::this_thread::sleep_for(slice);
            continue;
        }
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0) {
            ErrorOut("Unable to get Dataharbor exit code.");
            return 0;
        }
        unsigned long code = WIFEXITED(status) ? static_cast<unsigned long>(WEXITSTATUS(status))
                                               : 128ul + static_cast<unsigned long>(WTERMSIG(status));
        if (exitCode)
            *exitCode = code;
        return 1;
    }
}
