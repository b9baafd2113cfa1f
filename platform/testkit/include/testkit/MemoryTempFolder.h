// MemoryTempFolder.h -- temporary files in memory for fuzz targets whose readers and writers need
// real paths (folders beside a file, renames, synced replacement): on a memory file system
// (/dev/shm) creating, syncing and removing a file per input costs next to nothing.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testkit {

/// Points TMPDIR at /dev/shm when it is a folder, so that every temporary path the code under test
/// makes lies in memory; done once per process. Returns the temporary folder in effect.
inline std::filesystem::path useMemoryTempFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec))
            ::setenv("TMPDIR", "/dev/shm", 1);
        std::filesystem::path path = std::filesystem::temp_directory_path(ec);
        return ec ? std::filesystem::path("/tmp") : path;
    }();
    return folder;
}

} // namespace testkit
