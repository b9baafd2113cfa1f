// NamedLeftovers.cpp -- what named mappings and mutexes of processes that were killed leave behind.
#include "NamedStore.h"

#include "os/FileIo.h"
#include "os/LockFile.h"
#include "os/NamedLeftovers.h"
#include "os/NamedObjects.h"
#include "os/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// The file of a mapping that no live process holds, locked so that nobody opens it meanwhile;
// empty when there is none or a live process holds it.
UniqueFd takeLeftFile(const std::filesystem::path& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        fd.reset();
    return fd;
}

} // namespace

std::optional<std::vector<std::byte>> readLeftMapping(std::string_view name)
{
    const std::filesystem::path dir = detail::namedDir();
    if (dir.empty())
        return std::nullopt;
    const LockFile lock(dir / ".lock", LockFile::Kind::Exclusive, 0600);
    if (!lock.ok())
        return std::nullopt;
    const UniqueFd fd = takeLeftFile(dir / namedObjectFileName("map", name));
    struct stat st { };
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::vector<std::byte> bytes(static_cast<std::size_t>(st.st_size));
    const IoResult r = preadAll(fd.get(), bytes, 0);
    if (!r.ok())
        return std::nullopt;
    bytes.resize(r.bytes);
    return bytes;
}

namespace {

bool removeLeft(std::string_view kind, std::string_view name)
{
    const std::filesystem::path dir = detail::namedDir();
    if (dir.empty())
        return false;
    const LockFile lock(dir / ".lock", LockFile::Kind::Exclusive, 0600);
    if (!lock.ok())
        return false;
    const std::filesystem::path path = dir / namedObjectFileName(kind, name);
    if (!takeLeftFile(path))
        return errno == ENOENT;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace

bool removeLeftMapping(std::string_view name)
{
    return removeLeft("map", name);
}

bool removeLeftMutex(std::string_view name)
{
    return removeLeft("mutex", name);
}

} // namespace os
