// MemoryFile.h -- an anonymous in-memory file reached by path, for fuzz targets whose readers take
// file names: no run leaves anything on disk, however it ends.
#pragma once

#include <os/FileIo.h>
#include <os/UniqueFd.h>

#include <cstddef>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace testkit {

class MemoryFile {
public:
    explicit MemoryFile(const char* name) : m_fd(::memfd_create(name, MFD_CLOEXEC)) { }
    MemoryFile(const char* name, std::span<const std::byte> bytes) : MemoryFile(name) { assign(bytes); }

    bool ok() const { return static_cast<bool>(m_fd); }
    /// A path that opens this file, for as long as the object lives.
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd.get()); }
    /// Replaces the contents with `bytes`.
    bool assign(std::span<const std::byte> bytes)
    {
        return m_fd && ::ftruncate(m_fd.get(), 0) == 0 && os::pwriteAll(m_fd.get(), bytes, 0).ok();
    }

private:
    os::UniqueFd m_fd;
};

} // namespace testkit
