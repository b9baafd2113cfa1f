// TraceFileWrite.cpp -- client file names, whole-file replacement and reads, the creation check.
#include "TraceFileWrite.h"

#include <os/AtomicFile.h>
#include <os/Root.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvex {

namespace {

std::string reason(const std::string& what, const std::filesystem::path& path, int err)
{
    // The error number is a parameter because errno may have changed by the time the text is made,
    // for instance through a close().
    return what + " " + path.string() + ": " + std::strerror(err);
}

} // namespace

std::filesystem::path clientPath(const std::string& name)
{
    try {
        return os::hostPath(name);
    } catch (const std::exception&) {
        // An empty path stands for failure; writeWholeFile and canCreate refuse it with a text of
        // their own.
        return {};
    }
}

bool writeWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, std::string* error)
{
    // The second test catches a path ending in a separator, such as "out/", which names a folder
    // but no file.
    if (target.empty() || target.filename().empty()) {
        if (error)
            *error = "No file name was given";
        return false;
    }
    return os::replaceFile(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool canCreate(const std::filesystem::path& target, std::string* error)
{
    if (target.empty() || target.filename().empty()) {
        if (error)
            *error = "No file name was given";
        return false;
    }
    // For run.ab1 the pattern is .run.ab1.XXXXXX in the same folder. mkstemp writes the name it
    // chose back into the string, which is why unlink can use it afterwards.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        if (error)
            *error = reason("Unable to create the file", target, errno);
        return false;
    }
    ::close(fd);
    ::unlink(pattern.c_str());
    return true;
}

bool readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>* bytes, std::string* error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = reason("Unable to open the file", path, errno);
        return false;
    }
    // Collected in a local, so the caller's vector is untouched on failure.
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came; trying again loses nothing.
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            if (error)
                *error = reason("Unable to read the file", path, err);
            return false;
        }
        // Zero marks the end of the file, so an empty file succeeds with no bytes.
        if (n == 0)
            break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    *bytes = std::move(data);
    return true;
}

} // namespace ruvex
