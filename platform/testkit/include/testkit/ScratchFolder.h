// ScratchFolder.h -- scratch files of fuzz targets whose code under test takes paths (folders
// beside a file, renames, synced replacement), on the memory file system where there is one:
// creating, syncing and removing a file there never waits on a disk, so a target runs hundreds of
// inputs a second.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testkit {

/// /dev/shm when it is a folder this process may write, else the system's temporary folder.
inline std::filesystem::path memoryFolder()
{
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0)
        return shm;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : temporary;
}

/// Points TMPDIR at the memory folder, so that every temporary path the code under test makes
/// lies in memory; done once per process. Returns the temporary folder in effect.
inline std::filesystem::path useMemoryTempFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path memory = memoryFolder();
        ::setenv("TMPDIR", memory.c_str(), 1);
        return memory;
    }();
    return folder;
}

/// A folder of one process in the memory folder, removed when the object goes.
class ScratchFolder {
public:
    /// `prefix` names the folder; the process id keeps parallel runs apart.
    explicit ScratchFolder(const std::string& prefix)
        : m_path(memoryFolder() / (prefix + "-" + std::to_string(::getpid())))
    {
        std::error_code ec;
        std::filesystem::create_directories(m_path, ec);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace testkit
