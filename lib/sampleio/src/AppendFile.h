// AppendFile.h -- appending blocks to a file, with errors as file exceptions.
#pragma once

#include <sampleio/FileException.h>

#include <os/UniqueFd.h>

#include <cstddef>
#include <filesystem>
#include <span>

namespace sampleio {

/// A file opened for appending (created when missing, never truncated); closed on destruction.
class AppendFile {
public:
    [[nodiscard]] bool open(const std::filesystem::path& path, CFileException& error);
    /// Writes all bytes; false with the cause in error.
    [[nodiscard]] bool write(std::span<const std::byte> bytes, CFileException& error);
    /// Pushes what was written to the disk.
    [[nodiscard]] bool sync(CFileException& error);
    [[nodiscard]] bool close(CFileException& error);
    bool isOpen() const { return static_cast<bool>(m_fd); }

private:
    os::UniqueFd m_fd;
    std::filesystem::path m_path;
};

} // namespace sampleio
