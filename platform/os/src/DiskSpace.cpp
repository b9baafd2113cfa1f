// DiskSpace.cpp -- statvfs and stat on the nearest folder that exists.
#include <os/DiskSpace.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace os {

namespace {

std::mutex g_hookLock;
DiskSpaceHook g_hook;

// The highest folder above `folder` that is still on `device`.
std::string mountPointOf(const std::filesystem::path& folder, dev_t device)
{
    std::filesystem::path top = folder;
    for (std::filesystem::path up = top.parent_path(); !up.empty() && up != top; up = up.parent_path()) {
        struct stat st { };
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top.string();
}

} // namespace

std::optional<DiskSpace> queryDiskSpace(const std::string& path)
{
    {
        std::lock_guard<std::mutex> hold(g_hookLock);
        if (g_hook)
            return g_hook(path);
    }
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(path.empty() ? "." : path, ec);
    if (ec) {
        errno = ec.value();
        return std::nullopt;
    }
    folder = folder.lexically_normal();
    for (;;) {
        struct stat st { };
        if (::stat(folder.c_str(), &st) == 0) {
            struct statvfs vfs { };
            if (::statvfs(folder.c_str(), &vfs) != 0)
                return std::nullopt;
            DiskSpace space;
            space.freeBytes = std::uint64_t(vfs.f_bfree) * std::uint64_t(vfs.f_frsize);
            space.device = st.st_dev;
            space.queried = folder.string();
            space.mountPoint = mountPointOf(folder, st.st_dev);
            return space;
        }
        // Only a missing part moves the question up; a folder we may not enter is an answer.
        if (errno != ENOENT && errno != ENOTDIR)
            return std::nullopt;
        std::filesystem::path up = folder.parent_path();
        if (up.empty() || up == folder)
            return std::nullopt;
        folder = up;
    }
}

DiskSpaceHook setDiskSpaceHook(DiskSpaceHook hook)
{
    std::lock_guard<std::mutex> hold(g_hookLock);
    std::swap(g_hook, hook);
    return hook;
}

} // namespace os
