// LockFile.cpp -- open, create and flock a lock file, retrying interrupted waits.
#include "os/LockFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace os {

// Waits for the lock without limit. On failure m_fd stays empty and m_error holds the reason.
LockFile::LockFile(const std::filesystem::path& path, Kind kind, mode_t mode)
{
    // There is no O_TRUNC, so an existing file keeps its content, and mode matters only when the
    // file is created here.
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
    // Only a locked descriptor reaches m_fd; on the early returns the local fd closes the file.
    m_fd = std::move(fd);
}

LockFile::LockFile(const std::filesystem::path& path, Kind kind, mode_t mode,
                   std::chrono::milliseconds maxWait)
{
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode));
    if (!fd) {
        m_error = "cannot open the lock file " + path.string() + ": " + std::strerror(errno);
        return;
    }
    // flock has no time-out of its own: poll, at first often (a lock is mostly held for
    // microseconds), then every 16 ms.
    const auto deadline = std::chrono::steady_clock::now() + maxWait;
    // The pauses run 1, 2, 4, 8, then 16 ms.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        // The try comes before the deadline check, so a maxWait of zero still makes one attempt.
        const int failure = tryLockDescriptor(fd.get(), kind);
        if (failure == 0)
            break;
        const auto now = std::chrono::steady_clock::now();
        // Only a lock held elsewhere is worth waiting for; any other error ends the loop at once.
        if (failure != EWOULDBLOCK || now >= deadline) {
            m_error =
                "cannot lock " + path.string() + ": " +
                (failure == EWOULDBLOCK ? std::string("another process holds it") : std::strerror(failure));
            return;
        }
        // The last pause is cut to the time left: with a maxWait of 10 ms, the sleeps are about 1,
        // 2, 4 and 3 ms, followed by a final try.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
    m_fd = std::move(fd);
}

// Returns 0 once locked, otherwise the errno value, EWOULDBLOCK when a conflicting lock exists.
// The descriptor stays the caller's and is not closed on failure.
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
