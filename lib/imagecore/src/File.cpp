// File.cpp -- the FILE_ calls: mode words mapped onto open(2), whole reads and writes, 32-bit positions.
#include "core/File.h"

#include <os/FileIo.h>
#include <os/FileLookup.h>
#include <os/Root.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr off_t kMaxPosition = INT32_MAX;

// An existing file (any case of its name) or the mapped path itself for one to be created.
fs::path resolve(const char* path)
{
    fs::path host = os::hostPath(path);
    if (auto found = os::findFileNoCase(host))
        return *found;
    return host;
}

// A write to a file without any write bit is refused even where the process could override it,
// so a read-only file keeps its meaning when the suite runs as the super-user.
bool writeProtected(const fs::path& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

int openChecked(const fs::path& path, int flags, mode_t mode)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || st.st_size > kMaxPosition) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int FILE_creat(const char* path, int attributes)
{
    if (!path || !*path)
        return -1;
    const fs::path p = resolve(path);
    if (writeProtected(p))
        return -1;
    return openChecked(p, O_RDWR | O_CREAT | O_TRUNC, (attributes & 1) ? 0444 : 0666);
}

int FILE_open(const char* path, int mode, int* attributeResult)
{
    if (attributeResult)
        *attributeResult = -1;
    if (!path || !*path)
        return -1;
    const fs::path p = resolve(path);
    const int access = mode & 3;
    int flags = access == FILE_MODE_WRITE ? O_WRONLY : access == FILE_MODE_READWRITE ? O_RDWR : O_RDONLY;
    if (mode & FILE_MODE_APPEND)
        flags |= O_APPEND;
    if (mode & FILE_MODE_CREATE)
        flags |= O_CREAT;
    if (mode & FILE_MODE_TRUNCATE)
        flags |= O_TRUNC;
    if (mode & FILE_MODE_EXCLUSIVE)
        flags |= O_EXCL;
    if (access != FILE_MODE_READ && writeProtected(p))
        return -1;
    const int fd = openChecked(p, flags, 0666);
    if (fd >= 0 && attributeResult)
        *attributeResult = access == FILE_MODE_READWRITE ? 2 : 0;
    return fd;
}

std::int32_t FILE_read(int handle, void* buffer, std::int32_t count)
{
    if (count < 1 || handle < 0 || !buffer)
        return 0;
    const os::IoResult r =
        os::readAll(handle, {static_cast<std::byte*>(buffer), static_cast<std::size_t>(count)});
    return static_cast<std::int32_t>(r.bytes);
}

std::int32_t FILE_write(int handle, const void* buffer, std::int32_t count)
{
    if (count < 1 || handle < 0 || !buffer)
        return 0;
    const os::IoResult r =
        os::writeAll(handle, {static_cast<const std::byte*>(buffer), static_cast<std::size_t>(count)});
    return static_cast<std::int32_t>(r.bytes);
}

int FILE_close(int handle)
{
    if (handle != -1)
        ::close(handle);
    return -1;
}

std::int32_t FILE_lseek(int handle, std::int32_t offset, int origin)
{
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    if (origin < 0 || origin > 2 || handle < 0)
        return -1;
    // Refuse a move past 31 bits before it happens, so the file position never leaves the range.
    if (whence != SEEK_SET) {
        const off_t base = ::lseek(handle, 0, whence);
        if (base < 0 || base + offset < 0 || base + offset > kMaxPosition)
            return -1;
    } else if (offset < 0) {
        return -1;
    }
    const off_t pos = ::lseek(handle, offset, whence);
    return pos < 0 ? -1 : static_cast<std::int32_t>(pos);
}

int IsFileExist(const char* path)
{
    if (!path || !*path)
        return 0;
    struct stat st;
    return ::stat(resolve(path).c_str(), &st) == 0 ? 1 : 0;
}
