// FileSystems.h -- what kind of file system holds a folder: a local disk, or a share of another
// machine, and the share's own name for a folder on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

/// One line of /proc/self/mountinfo: where a file system is mounted, its type and its source.
struct MountEntry {
    std::string mountPoint;
    std::string root; ///< the folder of the source that appears at the mount point
    std::string type; ///< "ext4", "nfs4", "cifs", "fuse.sshfs", ...
    std::string source; ///< "/dev/sda1", "server:/export", "//server/share", ...
};

/// The entries of a mountinfo text; lines that do not have its form are skipped. Octal escapes
/// ("\040" for a blank) are decoded.
std::vector<MountEntry> parseMountInfo(std::string_view text);
/// The entry whose mount point holds `path` most closely (the last mounted wins a tie).
std::optional<MountEntry> findMount(const std::string& path, const std::vector<MountEntry>& mounts);
/// Types that reach another machine: NFS, SMB/CIFS, FUSE and the like.
bool isNetworkType(std::string_view type);

/// TRUE for an existing folder on a local disk (statfs: not NFS, SMB/CIFS or FUSE).
bool isFixedDisk(const std::string& path);
/// The folder as the share names it ("server:/export/sub", "//server/share/sub") when it lies on
/// a network file system; empty for a local folder or one that cannot be looked up.
std::string networkForm(const std::string& path);
/// The same, looked up in `mounts`.
std::string networkForm(const std::string& path, const std::vector<MountEntry>& mounts);
/// The other way: where a share's folder ("server:/export/sub") is mounted here; empty when no
/// mounted share holds it.
std::string localForm(const std::string& networkName);
std::string localForm(const std::string& networkName, const std::vector<MountEntry>& mounts);

} // namespace os
