// StandardOutput.cpp -- checked writes and the final flush of standard output.
#include "os/StandardOutput.h"

#include "os/FileIo.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace os {

namespace {

std::atomic<bool> g_failed{false};

// One line for the first failure only: a program that goes on writing says it once.
void sayFailed(std::string_view program, int error) noexcept
{
    if (g_failed.exchange(true))
        return;
    std::string line;
    try {
        line.append(program).append(": cannot write the standard output: ");
        line.append(error != 0 ? std::strerror(error) : "write error").append("\n");
    } catch (...) {
        return;
    }
    (void)writeAll(STDERR_FILENO, line);
}

} // namespace

bool writeStandardOutput(std::string_view program, std::string_view text) noexcept
{
    const IoResult r = writeAll(STDOUT_FILENO, text);
    if (r.ok())
        return true;
    sayFailed(program, r.error);
    return false;
}

bool finishStandardOutput(std::string_view program) noexcept
{
    bool failed = g_failed.load();
    int error = 0;
    // std::cout shares the C stream's buffer: its flush is the one that meets a full device.
    errno = 0;
    try {
        std::cout.flush();
    } catch (...) { }
    if (std::cout.fail()) {
        failed = true;
        error = errno;
    }
    errno = 0;
    if (std::fflush(stdout) != 0) {
        failed = true;
        error = error != 0 ? error : errno;
    }
    if (std::ferror(stdout))
        failed = true;
    if (failed)
        sayFailed(program, error);
    return !failed;
}

std::string printableName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            out += c;
            continue;
        }
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
        }
    }
    return out;
}

} // namespace os
