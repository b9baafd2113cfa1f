// DiskSpace.h -- how much room the file system of a folder has left, and whether two folders lie
// on the same one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace os {

struct DiskSpace {
    std::uint64_t freeBytes = 0; ///< every free byte (f_bfree × f_frsize), not the caller's share
    dev_t device = 0; ///< the same device is the same "drive"
    std::string mountPoint; ///< the top folder of that file system, as the user names the drive
    std::string queried; ///< the existing folder that was asked
};

/// The file system that holds `path`. A path that does not exist yet (a run folder made later)
/// is answered by its nearest existing parent. nullopt with errno set when nothing on the way up
/// can be asked (a relative path is taken from the working folder).
std::optional<DiskSpace> queryDiskSpace(const std::string& path);

/// Replaces the query for tests (free space and devices a test needs); an empty hook restores the
/// file systems' answer. Returns the hook installed before.
using DiskSpaceHook = std::function<std::optional<DiskSpace>(const std::string& path)>;
DiskSpaceHook setDiskSpaceHook(DiskSpaceHook hook);

} // namespace os
