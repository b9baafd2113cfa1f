// AtomicFile.h -- replaces a file only by renaming a complete, flushed temporary file over it.
#pragma once

#include "os/UniqueFd.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace os {

/// Writes to a temporary file in the target's folder; commit() flushes it to disk and renames it
/// over the target, so readers see the old file or the new one, never a part. An uncommitted
/// temporary file is removed by the destructor. A new file gets mode 0666 less the umask (applied
/// by the kernel at creation; the process umask is never changed); a replaced file keeps its mode. A target that is a symbolic link is followed: the file it points
/// to is replaced and the link stays. A target that exists and is not a regular file (a device such
/// as /dev/null, a FIFO, a folder) is never replaced: ok() is false from the start.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// False when the temporary file could not be created or a write failed; error() says why.
    bool ok() const { return m_fd && m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::filesystem::path& target() const { return m_target; }

    /// Appends bytes; false (and error() set) on failure. Later writes after a failure do nothing.
    bool write(std::span<const std::byte> bytes);
    bool write(std::string_view text);

    /// The temporary file's descriptor (-1 when there is none), for a writer that lays its file
    /// out with seeks; it stays owned here, and the file still takes the target's name only by
    /// commit(). A writer that fails through it must not commit.
    int descriptor() const { return m_fd.get(); }

    /// Whether commit() flushes the file to disk before the rename and the folder after it (the
    /// default; the folder's sync waits for the flush of a live FolderSyncBatch). Off only where a
    /// benchmark measures writing apart from making it durable, or where a later synced write of
    /// the same file makes it durable: the replacement stays whole for readers, but a power cut
    /// may lose it.
    void setSync(bool sync) { m_sync = sync; }

    /// Whether commit() gives the new file the access and modification times of the file it
    /// replaces (off by default). For catalogs that order files by modification time: a rewritten
    /// entry keeps its place instead of moving to the end. No effect when no file is replaced.
    void setKeepTimes(bool keep) { m_keepTimes = keep; }

    /// Flushes, syncs and renames the temporary file over the target. False, with the reason in
    /// *error (when given) and error(), when anything failed; the target is then left untouched.
    [[nodiscard]] bool commit(std::string* error = nullptr);

    /// As commit(), but never replaces: the complete file takes the target's name only when no file
    /// has it (checked by link(2) at that moment), so a file that appeared meanwhile is kept. A
    /// taken name fails with EEXIST's text.
    [[nodiscard]] bool commitNew(std::string* error = nullptr);

    /// Drops the temporary file; the target is left untouched.
    void discard();

private:
    bool fail(std::string message);
    bool finishCommit(bool replace, std::string* error);

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    UniqueFd m_fd;
    std::string m_error;
    bool m_sync = true;
    bool m_keepTimes = false;
};

/// While one lives, AtomicFile commits in this process still sync each file before its rename but
/// only note the folder whose entry the rename changed; flush() (and the destructor) syncs each
/// noted folder once. A batch writing many files into a few folders thus pays one sync per file
/// and one per folder and flush, not two per file. A crash of the process loses nothing by it
/// (a rename is whole for every reader at once); a power cut before the flush may lose renames
/// made since the last one, each file then being its old self or absent, never a part.
class FolderSyncBatch {
public:
    FolderSyncBatch();
    ~FolderSyncBatch();
    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;

    /// Syncs every folder noted since the last flush. False, with the first reason in *error
    /// (when given), when a folder could not be opened or synced.
    bool flush(std::string* error = nullptr);
};

/// Makes durable a whole file that an AtomicFile without sync put in place: syncs the file, then
/// its folder now or at the flush of a live FolderSyncBatch, as a synced commit does. For a writer
/// whose last replacement already holds the bytes it would write again: the same guarantee
/// without another temporary file and rename. A symbolic link is followed. False with the reason
/// in *error (when given) when the file is not a regular file or cannot be opened or synced.
[[nodiscard]] bool syncInPlace(const std::filesystem::path& path, std::string* error = nullptr);

/// Replaces (or creates) `path` with `bytes` through an AtomicFile. False with the reason in
/// *error when it failed; the old file is then unchanged.
[[nodiscard]] bool replaceFile(const std::filesystem::path& path, std::string_view bytes,
                               std::string* error = nullptr);

/// Removes from `folder` (not below it) the temporary files that AtomicFile writers of processes
/// that have ended left behind: ".<name>.tmp-<pid>-<n>-<m>" whose pid names no live process. A
/// file of a live process, this one's included, stays. Returns how many were removed; a folder
/// that cannot be listed removes none.
std::size_t removeAbandonedTemporaries(const std::filesystem::path& folder);

} // namespace os
