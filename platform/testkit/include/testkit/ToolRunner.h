// ToolRunner.h -- runs an outside program in a test (a reader of the files under test) and
// captures what it prints.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace testkit {

/// The Python that runs the independent readers (tifffile, Biopython, numpy).
inline constexpr const char* kPython = "/usr/bin/python3";

/// Whether a program is on the PATH.
inline bool haveTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

/// Runs a shell command; returns its exit status (-1 when it did not exit normally) and stores its
/// standard output when output is not null.
inline int runTool(const std::string& command, std::string* output)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testkit
