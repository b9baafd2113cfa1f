// ScratchFolder.h -- a folder of one process for fuzz targets whose code under test takes paths,
// on the memory file system where there is one, removed when the process ends.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testkit {

class ScratchFolder {
public:
    /// `prefix` names the folder; the process id keeps parallel runs apart.
    explicit ScratchFolder(const std::string& prefix)
    {
        // Files there never reach a disk: replacing them durably (sync, rename) costs nothing, and a
        // target runs hundreds of inputs a second instead of waiting on the disk.
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        const auto parent = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                ? shm
                                : std::filesystem::temp_directory_path();
        m_path = parent / (prefix + "-" + std::to_string(::getpid()));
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
