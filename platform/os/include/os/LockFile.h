// LockFile.h -- an advisory lock on a file beside the data it guards, held for a scope.
#pragma once

#include "os/UniqueFd.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace os {

/// Opens (creating with `mode` less the umask) and flock()s `path` for as long as the object
/// lives; closing drops the lock. The file itself is never removed: removing it would let two
/// processes lock two different files of one name. The lock is between open descriptions, so two
/// LockFile objects on one path exclude each other in one process too.
class LockFile {
public:
    enum class Kind { Shared, Exclusive };

    explicit LockFile(const std::filesystem::path& path, Kind kind = Kind::Exclusive, mode_t mode = 0666);
    /// As above, but waits at most maxWait of real time for a lock held elsewhere; after that
    /// ok() is false and error() says that the wait ran out.
    LockFile(const std::filesystem::path& path, Kind kind, mode_t mode, std::chrono::milliseconds maxWait);

    /// False when the file could not be opened or locked; error() says which and why.
    bool ok() const noexcept { return static_cast<bool>(m_fd); }
    const std::string& error() const noexcept { return m_error; }

private:
    UniqueFd m_fd;
    std::string m_error;
};

/// Takes a flock of `kind` on an open descriptor without waiting; the lock lasts until the
/// descriptor's open description is closed. 0 on success, EWOULDBLOCK when another open description
/// holds a lock that conflicts, or the errno value of another failure. For a file shared with
/// other programs by share mode: a reader holds it shared, a writer exclusive, and a second one
/// is refused at once instead of waiting.
[[nodiscard]] int tryLockDescriptor(int fd, LockFile::Kind kind) noexcept;

} // namespace os
