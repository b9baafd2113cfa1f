// NamedStore.cpp -- the files behind named objects: naming, creation under a folder lock, holder locks.
#include "NamedStore.h"

#include "os/LockFile.h"
#include "os/NamedObjects.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/Root.h"

namespace os {

std::string namedObjectFileName(std::string_view kind, std::string_view name)
{
    // Windows object names may hold any character but the backslash is meaningful to us, so every
    // byte outside a small safe set is escaped; the result is one plain file name.
    static const char hex[] = "0123456789ABCDEF";
    std::string out(kind);
    out += '.';
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.size() > 200) {
        // Too long for one file name: keep a readable head and make it unique with a hash.
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char c : name)
            h = (h ^ c) * 1099511628211ull;
        out.resize(180);
        out += '~';
        for (int i = 15; i >= 0; --i)
            out += hex[(h >> (i * 4)) & 15];
    }
    return out;
}

namespace detail {

namespace {

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

std::string sysText(const char* what, const std::filesystem::path& path)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool nobodyHolds(int fd)
{
    // An exclusive lock succeeds only when no other descriptor holds the file.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

NamedFile* mapFile(int fd, std::size_t size, bool writable, const std::filesystem::path& path,
                   std::string* error)
{
    void* map = nullptr;
    if (size > 0) {
        map = ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            setError(error, sysText("cannot map", path));
            return nullptr;
        }
    }
    auto* f = new NamedFile;
    f->fd = fd;
    f->map = map;
    f->size = size;
    f->writable = writable;
    f->path = path;
    f->pid = ::getpid();
    return f;
}

} // namespace

std::filesystem::path namedDir(std::string* error)
{
    std::error_code ec;
    const std::filesystem::path run = os::runtimeDir(&ec);
    if (ec) {
        setError(error, "no run-time folder for named objects " + run.string() + ": " + ec.message());
        return {}; // the folder lock that follows refuses the empty path
    }
    std::filesystem::path dir = run / "named";
    ::mkdir(dir.c_str(), 0700); // an existing folder is fine; any other failure shows up next
    return dir;
}

namespace {

constexpr std::chrono::milliseconds kCloseLockWait{2000};

// The folder of named objects, locked for a scope so that no other process creates or removes an
// object in it meanwhile.
class LockedNamedDir {
public:
    /// Waits for the lock as long as it takes, or at most maxWait when one is given.
    explicit LockedNamedDir(std::string* error,
                            std::optional<std::chrono::milliseconds> maxWait = std::nullopt)
        : m_dir(namedDir(error))
    {
        // An empty folder has its error from namedDir already; never fall back to the current folder.
        if (m_dir.empty())
            return;
        // Serialises creation, opening and closing of named objects among all processes, so that
        // the "nobody holds it" test and the re-initialisation of a stale file cannot interleave.
        if (maxWait)
            m_lock.emplace(m_dir / ".lock", os::LockFile::Kind::Exclusive, 0600, *maxWait);
        else
            m_lock.emplace(m_dir / ".lock", os::LockFile::Kind::Exclusive, 0600);
        if (!m_lock->ok())
            setError(error, m_lock->error());
    }
    bool ok() const { return m_lock && m_lock->ok(); }
    std::filesystem::path objectPath(std::string_view kind, std::string_view name) const
    {
        return m_dir / namedObjectFileName(kind, name);
    }

private:
    std::filesystem::path m_dir;
    std::optional<os::LockFile> m_lock;
};

} // namespace

NamedFile* createNamed(std::string_view kind, std::string_view name, std::size_t size,
                       const std::function<void(void*)>& init, bool& existed, std::string* error)
{
    existed = false;
    const LockedNamedDir dir(error);
    if (!dir.ok())
        return nullptr;
    const std::filesystem::path path = dir.objectPath(kind, name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, sysText("cannot create", path));
        return nullptr;
    }
    std::size_t mapSize = size;
    if (nobodyHolds(fd)) {
        // New, or left by a process that ended: start again from zeros.
        if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            setError(error, sysText("cannot size", path));
            ::close(fd);
            return nullptr;
        }
    } else {
        existed = true;
        struct stat st { };
        if (::fstat(fd, &st) != 0) {
            setError(error, sysText("cannot stat", path));
            ::close(fd);
            return nullptr;
        }
        mapSize = static_cast<std::size_t>(st.st_size);
    }
    if (::flock(fd, LOCK_SH) != 0) {
        setError(error, sysText("cannot hold", path));
        ::close(fd);
        return nullptr;
    }
    NamedFile* f = mapFile(fd, mapSize, true, path, error);
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    if (!existed && init && f->map)
        init(f->map);
    return f;
}

NamedFile* openNamed(std::string_view kind, std::string_view name, bool writable, std::string* error)
{
    const LockedNamedDir dir(error);
    if (!dir.ok())
        return nullptr;
    const std::filesystem::path path = dir.objectPath(kind, name);
    int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        setError(error,
                 errno == ENOENT ? "no object named " + std::string(name) : sysText("cannot open", path));
        return nullptr;
    }
    if (nobodyHolds(fd)) {
        // Left by a process that ended: it does not exist any more.
        ::unlink(path.c_str());
        ::close(fd);
        setError(error, "no object named " + std::string(name));
        return nullptr;
    }
    struct stat st { };
    if (::flock(fd, LOCK_SH) != 0 || ::fstat(fd, &st) != 0) {
        setError(error, sysText("cannot hold", path));
        ::close(fd);
        return nullptr;
    }
    NamedFile* f = mapFile(fd, static_cast<std::size_t>(st.st_size), writable, path, error);
    if (!f)
        ::close(fd);
    return f;
}

void closeNamed(NamedFile* file)
{
    if (!file)
        return;
    if (file->map)
        ::munmap(file->map, file->size);
    if (file->pid != ::getpid()) {
        // A copy inherited through fork: its descriptor and lock are the parent's as well, so
        // the "last holder" test would see only that shared lock and remove a live object.
        ::close(file->fd);
        delete file;
        return;
    }
    {
        // A process stopped or hung while it holds the folder lock must not keep this one from
        // closing (and so from ending). After a bounded wait the file stays; as nobody holds it,
        // the next creator starts it from zeros and the next opener removes it.
        const LockedNamedDir lock(nullptr, kCloseLockWait);
        // The last holder removes the file so the name is free again, as Windows frees an object
        // with its last handle.
        if (lock.ok() && nobodyHolds(file->fd)) {
            struct stat mine {
            }, current{};
            if (::fstat(file->fd, &mine) == 0 && ::stat(file->path.c_str(), &current) == 0 &&
                mine.st_ino == current.st_ino && mine.st_dev == current.st_dev)
                ::unlink(file->path.c_str());
        }
        ::close(file->fd);
    }
    delete file;
}

void keepNamed(NamedFile* file)
{
    if (!file)
        return;
    // Never destroyed, so the kept handles stay reachable (and mapped) to the very end.
    static std::mutex* guard = new std::mutex;
    static auto* kept = new std::vector<NamedFile*>;
    std::lock_guard<std::mutex> lock(*guard);
    kept->push_back(file);
}

} // namespace detail
} // namespace os
