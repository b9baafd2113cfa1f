// ClientFile.cpp -- client file names; whole-file writes: a new file through a linked temporary
// file, a replacement through os::replaceFile; the creation check; whole-file reads.
#include <com/ClientFile.h>

#include <os/AtomicFile.h>
#include <os/Root.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace com {

namespace {

std::string reason(const std::string& what, const std::filesystem::path& path, int err)
{
    return what + " " + path.string() + ": " + std::strerror(err);
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::filesystem::path clientPath(const std::string& name)
{
    try {
        return os::hostPath(name);
    } catch (const std::exception&) {
        return {};
    }
}

bool writeWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, bool mustBeNew,
                    std::string* error)
{
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    if (target.empty() || target.filename().empty())
        return fail("No file name was given");
    if (!mustBeNew)
        return os::replaceFile(
            target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    {
        std::error_code ec;
        if (std::filesystem::exists(target, ec))
            return fail("The file " + target.string() + " exists already");
    }
    std::filesystem::path folder = target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return fail(reason("Unable to create the file", target, errno));
    const std::filesystem::path temp = pattern;
    int err = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err) {
        // mkstemp makes the file private; a trace file gets the usual permissions.
        ::chmod(temp.c_str(), 0644);
        // link fails when the name was taken meanwhile, so an existing file is never replaced.
        if (::link(temp.c_str(), target.c_str()) != 0)
            err = errno;
    }
    // After link the temporary name is a second name of the file: drop it.
    ::unlink(temp.c_str());
    if (err)
        return fail(
            reason(err == EEXIST ? "Unable to create the file (it exists)" : "Unable to write the file",
                   target, err));
    return true;
}

bool canCreate(const std::filesystem::path& target, std::string* error)
{
    if (target.empty() || target.filename().empty()) {
        if (error)
            *error = "No file name was given";
        return false;
    }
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
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            if (error)
                *error = reason("Unable to read the file", path, err);
            return false;
        }
        if (n == 0)
            break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    *bytes = std::move(data);
    return true;
}

} // namespace com
