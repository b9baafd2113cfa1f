// RegularFile.cpp -- the kind of a named input tested before anything is read from it, and the
// check of standard output at a program's end.
#include "os/RegularFile.h"

#include "os/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace os {

namespace {

RegularFile refused(const struct stat& st)
{
    RegularFile r;
    r.notRegular = true;
    r.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    errno = r.error;
    return r;
}

RegularFile failed(int error)
{
    RegularFile r;
    r.error = error;
    errno = error;
    return r;
}

} // namespace

std::string RegularFile::why() const
{
    if (notRegular)
        return error == EISDIR ? "is a folder" : "is not a regular file";
    return std::strerror(error);
}

RegularFile openRegularFile(const std::filesystem::path& path, int flags, mode_t mode)
{
    // The kind is looked at before the open: opening a device or a FIFO can itself wait or act.
    struct stat st { };
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return refused(st);
    // Replaced by a FIFO between the look and the open: O_NONBLOCK keeps the open from waiting.
    UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode));
    if (!fd)
        return failed(errno);
    if (::fstat(fd.get(), &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return refused(st);
    // The status flags are those the open was given (it ignores O_ASYNC): setting them without
    // O_NONBLOCK spares asking for them, a system call an open that a process per sample makes
    // a score of times.
    if (::fcntl(fd.get(), F_SETFL, flags & ~(O_NONBLOCK | O_ASYNC)) == -1)
        return failed(errno);
    RegularFile r;
    r.fd = std::move(fd);
    return r;
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit,
                                           std::string* why)
{
    const auto fail = [why](std::string reason) -> std::optional<std::string> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    const RegularFile file = openRegularFile(path, O_RDONLY);
    if (!file)
        return fail(file.why());
    // Read in pieces up to the limit: a file that grows while it is read is held to it as well.
    std::string text;
    char piece[65536];
    for (off_t at = 0;;) {
        const IoResult r = preadAll(file.fd.get(), std::as_writable_bytes(std::span(piece)), at);
        if (!r.ok())
            return fail(std::strerror(r.error));
        if (text.size() + r.bytes > limit)
            return fail("is longer than " + std::to_string(limit) + " bytes");
        text.append(piece, r.bytes);
        if (r.bytes < sizeof piece)
            return text;
        at += static_cast<off_t>(r.bytes);
    }
}

bool hasControlCharacters(std::string_view text) noexcept
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

std::string printableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
            continue;
        }
        switch (byte) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case 0x1b:
            out += "\\e";
            break;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
        }
    }
    return out;
}

bool standardOutputWritten(std::string* why)
{
    // The C stream first: the C++ stream's flush flushes it too, and the error number of the
    // failing write would be lost to the second flush.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    std::cout.flush();
    if (flushed && !std::ferror(stdout) && !std::cout.fail())
        return true;
    if (why)
        *why = !flushed && error != 0 ? std::strerror(error) : "a write failed";
    return false;
}

bool flushStandardOutput(std::string_view program)
{
    std::string why;
    if (standardOutputWritten(&why))
        return true;
    std::fprintf(stderr, "%.*s: cannot write the standard output: %s\n", static_cast<int>(program.size()),
                 program.data(), why.c_str());
    return false;
}

int endProgram(std::string_view program, int status)
{
    if (flushStandardOutput(program))
        return status;
    return status == 0 ? 1 : status;
}

} // namespace os
