// LockFile.cpp -- open, create and flock a lock file, retrying interrupted waits.
#include "os/LockFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace os {

LockFile::LockFile(const std::filesystem::path& path, Kind kind, mode_t mode)
{
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode));
    if (!fd) {
        m_error = "cannot open the lock file " + path.string() + ": " + std::strerror(errno);
        return;
    }
    const int operation = kind == Kind::Exclusive ? LOCK_EX : LOCK_SH;
    while (::flock(fd.get(), operation) != 0) {
        if (errno == EINTR)
            continue;
        m_error = "cannot lock " + path.string() + ": " + std::strerror(errno);
        return;
    }
    m_fd = std::move(fd);
}

int tryLockDescriptor(int fd, LockFile::Kind kind) noexcept
{
    const int operation = (kind == LockFile::Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace os
