// ReadOnlyFile.h -- a file opened for reading while others may still append to it.
#pragma once

#include <os/UniqueFd.h>

#include <sampleio/FileException.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace sampleio {

/// A file opened read-only; every read names its offset, so one object serves many readers of
/// the same file without a shared position. Closed on destruction.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    [[nodiscard]] bool Open(const std::filesystem::path& path, CFileException& error);
    void Close();
    bool IsOpen() const { return static_cast<bool>(m_fd); }
    const std::filesystem::path& Path() const { return m_path; }

    /// The file's length now (it may grow while a writer appends).
    [[nodiscard]] bool Length(std::uint64_t& length, CFileException& error) const;
    /// Reads up to `n` bytes at `offset`; `got` is less than `n` only at the end of the file.
    [[nodiscard]] bool ReadAt(std::uint64_t offset, std::byte* to, std::size_t n, std::size_t& got,
                              CFileException& error) const;
    /// Reads exactly `n` bytes at `offset`; a file that ends first is an end-of-file error.
    [[nodiscard]] bool ReadExact(std::uint64_t offset, std::byte* to, std::size_t n,
                                 CFileException& error) const;

private:
    os::UniqueFd m_fd;
    std::filesystem::path m_path;
};

} // namespace sampleio
