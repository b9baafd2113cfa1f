// FileSystems.cpp -- local disks and network shares.
#include <os/FileSystems.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/vfs.h>

namespace os {

namespace {

// Turns the octal escapes of the mount table back into characters: \040 is 0*64 + 4*8 + 0 = 32, a
// blank. A backslash without three octal digits after it is kept as it stands.
std::string unescape(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto digit = [](char c) { return c >= '0' && c <= '7'; };
            if (digit(field[i + 1]) && digit(field[i + 2]) && digit(field[i + 3])) {
                out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// A match must end at a component boundary: /mnt/a holds /mnt/a and /mnt/a/x but not /mnt/ab. The
// root needs its own case because its name already ends in the slash that the general test looks
// for.
bool holds(const std::string& mountPoint, const std::string& path)
{
    if (mountPoint == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// statfs magic numbers of the file systems that reach another machine.
constexpr long kNetworkMagic[] = {
    0x6969, // NFS
    0x517B, // SMB
    static_cast<long>(0xFF534D42), // CIFS
    static_cast<long>(0xFE534D42), // SMB2
    0x65735546, // FUSE
    0x564c, // NCP
    0x5346414F, // AFS
    0x00C36400, // Ceph
    0x01021997, // 9P
};

// If the table can't be opened the text is empty, which parses to no mounts, so both conversions
// then return an empty string.
std::string readMountInfo()
{
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> mounts;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        // Splitting at blanks is sound because blanks inside names are escaped, which is also why
        // unescape() runs only on the separate fields.
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        std::size_t dash = 6;
        // The number of optional fields varies, so the type and source are found from the lone
        // dash. In "36 35 0:42 / /mnt/d rw - nfs4 srv:/vol rw" the dash is field 6, the type field
        // 7 and the source field 8. A line without both is skipped.
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (dash + 2 >= f.size())
            continue;
        mounts.push_back({unescape(f[4]), unescape(f[3]), unescape(f[dash + 1]), unescape(f[dash + 2])});
    }
    return mounts;
}

// The longest mount point that holds the path wins. On a tie the later entry is taken, since a
// later mount on the same folder covers the earlier one.
std::optional<MountEntry> findMount(const std::string& path, const std::vector<MountEntry>& mounts)
{
    std::optional<MountEntry> best;
    for (const MountEntry& m : mounts)
        if (holds(m.mountPoint, path) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = m;
    return best;
}

bool isNetworkType(std::string_view type)
{
    for (std::string_view t : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "9p",
                               "glusterfs", "lustre", "davfs", "sshfs"})
        if (type == t)
            return true;
    // Every FUSE type counts as a network one, whatever the file system behind it does, just as
    // the FUSE magic number does in isFixedDisk().
    return type.substr(0, 5) == "fuse." || type == "fuse" || type == "fuseblk";
}

// True only for an existing folder whose file system isn't on the network list. A failed look-up
// gives false, so false doesn't prove a network share.
bool isFixedDisk(const std::string& path)
{
    struct stat info { };
    struct statfs fs { };
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ::statfs(path.c_str(), &fs) != 0)
        return false;
    for (long magic : kNetworkMagic)
        if (static_cast<long>(fs.f_type) == magic)
            return false;
    return true;
}

std::string networkForm(const std::string& path)
{
    return networkForm(path, parseMountInfo(readMountInfo()));
}

std::string localForm(const std::string& networkName)
{
    return localForm(networkName, parseMountInfo(readMountInfo()));
}

// Takes the first mount, in table order, whose share holds the name. With source srv:/vol/, root
// /sub and mount point /mnt/d, the share is srv:/vol/sub, and srv:/vol/sub/a becomes /mnt/d/a.
// Empty when no network mount fits.
std::string localForm(const std::string& networkName, const std::vector<MountEntry>& mounts)
{
    for (const MountEntry& m : mounts) {
        if (!isNetworkType(m.type) || m.source.empty())
            continue;
        std::string share = m.source;
        if (share.size() > 1 && share.back() == '/')
            share.pop_back();
        if (m.root != "/")
            share += m.root;
        if (networkName.compare(0, share.size(), share) != 0)
            continue;
        const std::string rest = networkName.substr(share.size());
        // The name must go on with a slash or end here, otherwise srv:/vol2 would pass for a
        // folder of srv:/vol.
        if (!rest.empty() && rest.front() != '/')
            continue;
        // A mount at the root adds no prefix, which avoids a double slash, and the share's own
        // name then becomes "/".
        return (m.mountPoint == "/" ? std::string() : m.mountPoint) +
               (rest.empty() && m.mountPoint == "/" ? "/" : rest);
    }
    return {};
}

// The reverse of localForm(): the part of the path below its mount point is put behind the source.
// A path on no known mount, or on one that isn't a network type, gives an empty string.
std::string networkForm(const std::string& path, const std::vector<MountEntry>& mounts)
{
    const auto mount = findMount(path, mounts);
    if (!mount || !isNetworkType(mount->type))
        return {};
    std::string source = mount->source;
    std::string rest = path.substr(mount->mountPoint == "/" ? 0 : mount->mountPoint.size());
    // When only a subfolder of the share is mounted, its name belongs between the source and the
    // rest: root /sub and rest /a give /sub/a.
    if (mount->root != "/")
        rest = mount->root + rest;
    // A source ending in a slash loses it when the rest begins with one, so that the joint has a
    // single slash.
    if (!source.empty() && source.back() == '/' && !rest.empty() && rest.front() == '/')
        source.pop_back();
    if (!rest.empty() && rest.front() != '/')
        rest = "/" + rest;
    return source + rest;
}

} // namespace os
