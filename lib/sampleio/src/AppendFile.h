// AppendFile.h -- appending blocks to a file, with errors as file exceptions.
#pragma once

#include <sampleio/FileException.h>

#include <os/UniqueFd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace sampleio {

/// A file opened for appending (created when missing, never truncated by opening); closed on
/// destruction. A write that fails leaves no part of its bytes behind: the file is cut back to the
/// length it had before, so it always ends at a whole block.
class AppendFile {
public:
    [[nodiscard]] bool open(const std::filesystem::path& path, CFileException& error);
    /// Writes all bytes; false with the cause in error and the file as it was.
    [[nodiscard]] bool write(std::span<const std::byte> bytes, CFileException& error);
    /// The file's length: what it had at open plus every whole write since.
    std::uint64_t size() const { return m_size; }
    /// Cuts the file back to `length` bytes (a tail the caller gives up); false with the cause.
    [[nodiscard]] bool truncate(std::uint64_t length, CFileException& error);
    /// Keeps `bytes` of disk allocated beyond the end of the file, without counting them in its
    /// length, from now on: a later write fails with ENOSPC (and writes nothing) unless it fits
    /// with that room behind it, so the closing header of a file always fits on a disk that
    /// fills. A file system that cannot keep room gets plain writes.
    void keepRoom(std::uint64_t bytes);
    /// Pushes what was written to the disk.
    [[nodiscard]] bool sync(CFileException& error);
    [[nodiscard]] bool close(CFileException& error);
    bool isOpen() const { return static_cast<bool>(m_fd); }

private:
    // Allocates `bytes` beyond the current end; false only when the disk has no room for them.
    bool reserve(std::uint64_t bytes);

    os::UniqueFd m_fd;
    std::filesystem::path m_path;
    std::uint64_t m_size = 0;
    std::uint64_t m_keep = 0;
};

} // namespace sampleio
