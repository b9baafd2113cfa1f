// AtomicFile.cpp -- temp file in the same folder, fsync, rename, fsync of the folder.
#include "os/AtomicFile.h"

#include "os/FileIo.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace os {

namespace fs = std::filesystem;

static std::string sysError(const std::string& what, const fs::path& path, int err)
{
    return what + " " + path.string() + ": " + std::strerror(err);
}

namespace {

// 0, or the errno value of the open or sync that failed.
int syncFolder(const fs::path& dir)
{
    const UniqueFd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dfd ? syncToDisk(dfd.get()) : errno;
}

// The folders waiting for the flush of a live FolderSyncBatch. Process-wide: the servers that
// commit files know nothing of the batch their caller runs.
std::mutex g_batchMutex;
int g_batchDepth = 0;
std::set<fs::path> g_batchFolders;

// True when a batch is live and takes over the sync of `dir`.
bool noteFolderForBatch(const fs::path& dir)
{
    const std::lock_guard lock(g_batchMutex);
    if (g_batchDepth == 0)
        return false;
    g_batchFolders.insert(dir);
    return true;
}

} // namespace

FolderSyncBatch::FolderSyncBatch()
{
    const std::lock_guard lock(g_batchMutex);
    ++g_batchDepth;
}

FolderSyncBatch::~FolderSyncBatch()
{
    (void)flush();
    const std::lock_guard lock(g_batchMutex);
    --g_batchDepth;
}

bool FolderSyncBatch::flush(std::string* error)
{
    std::set<fs::path> folders;
    {
        const std::lock_guard lock(g_batchMutex);
        folders.swap(g_batchFolders);
    }
    bool ok = true;
    for (const fs::path& dir : folders)
        if (const int err = syncFolder(dir); err != 0 && std::exchange(ok, false) && error)
            *error = sysError("cannot sync the folder", dir, err);
    return ok;
}

// A name no other writer in this or another process picks at the same moment; O_EXCL settles the
// rare clash.
static std::string temporarySuffix()
{
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
           std::to_string(static_cast<unsigned long long>(now) % 1000000007ULL);
}

// The pid in an AtomicFile temporary name, ".<name>.tmp-<pid>-<n>-<m>"; 0 when the name is not one.
static pid_t temporaryOwner(const std::string& name)
{
    const std::size_t at = name.rfind(".tmp-");
    if (name.size() < 2 || name.front() != '.' || at == 0 || at == std::string::npos)
        return 0;
    int dashes = 0;
    for (std::size_t i = at + 5; i < name.size(); ++i) {
        if (name[i] == '-')
            ++dashes;
        else if (name[i] < '0' || name[i] > '9')
            return 0;
    }
    if (dashes != 2)
        return 0;
    const std::size_t end = name.find('-', at + 5);
    if (end == at + 5 || end - (at + 5) > 9)
        return 0;
    return static_cast<pid_t>(std::stol(name.substr(at + 5, end - (at + 5))));
}

std::size_t removeAbandonedTemporaries(const fs::path& folder)
{
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t owner = temporaryOwner(it->path().filename().string());
        if (owner <= 0 || owner == ::getpid())
            continue;
        // EPERM means a live process of another user: only a pid nobody has is free.
        if (::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored) && fs::remove(it->path(), ignored))
            ++removed;
    }
    return removed;
}

AtomicFile::AtomicFile(fs::path target) : m_target(std::move(target))
{
    // Replacing a symbolic link would cut it; replace the file it points to instead.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(m_target, ec))) {
        fs::path resolved = fs::weakly_canonical(m_target, ec);
        if (!ec)
            m_target = resolved;
    }
    // Only a regular file is replaced: a rename over a device or a FIFO (/dev/null, /dev/full)
    // would put a file in its place, and over a folder it fails anyway.
    if (struct stat existing{}; ::stat(m_target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        m_error = "cannot replace " + m_target.string() + ": not a regular file";
        return;
    }
    fs::path dir = m_target.parent_path();
    if (dir.empty())
        dir = ".";
    // Created with 0666 so that the kernel applies the umask: reading the umask would mean setting
    // it, and another thread creating a file at that moment would get loose permissions.
    for (int attempt = 0; attempt < 100 && !m_fd; ++attempt) {
        // Appended piece by piece: "." + name made GCC 12 warn of an overlapping copy that is not there.
        std::string name = ".";
        name += m_target.filename().string();
        name += temporarySuffix();
        fs::path temp = dir / name;
        m_fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (m_fd)
            m_temp = std::move(temp);
        else if (errno != EEXIST)
            break;
    }
    if (!m_fd) {
        m_error = sysError("cannot create a temporary file for", m_target, errno);
        return;
    }
    // A replaced file keeps its mode.
    struct stat st { };
    if (::stat(m_target.c_str(), &st) == 0)
        ::fchmod(m_fd.get(), st.st_mode & 07777);
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(std::string message)
{
    if (m_error.empty())
        m_error = std::move(message);
    return false;
}

bool AtomicFile::write(std::span<const std::byte> bytes)
{
    if (!ok())
        return false;
    const IoResult r = writeAll(m_fd.get(), bytes);
    return r.ok() || fail(sysError("cannot write", m_temp, r.error));
}

bool AtomicFile::write(std::string_view text)
{
    return write(std::as_bytes(std::span<const char>(text.data(), text.size())));
}

bool AtomicFile::commit(std::string* error)
{
    return finishCommit(true, error);
}

bool AtomicFile::commitNew(std::string* error)
{
    return finishCommit(false, error);
}

bool AtomicFile::finishCommit(bool replace, std::string* error)
{
    auto finish = [&](bool result) {
        if (!result && error)
            *error = m_error;
        return result;
    };
    if (!ok()) {
        if (m_error.empty())
            m_error = "no temporary file to commit for " + m_target.string();
        discard();
        return finish(false);
    }
    if (const int err = m_sync ? syncToDisk(m_fd.get()) : 0; err != 0) {
        fail(sysError("cannot flush", m_temp, err));
        discard();
        return finish(false);
    }
    if (struct stat old; replace && m_keepTimes && ::stat(m_target.c_str(), &old) == 0) {
        const struct timespec times[2] = {old.st_atim, old.st_mtim};
        if (::futimens(m_fd.get(), times) != 0) {
            fail(sysError("cannot keep the times of", m_target, errno));
            discard();
            return finish(false);
        }
    }
    if (const int err = m_fd.close(); err != 0) {
        fail(sysError("cannot close", m_temp, err));
        discard();
        return finish(false);
    }
    if (replace ? ::rename(m_temp.c_str(), m_target.c_str()) != 0
                : ::link(m_temp.c_str(), m_target.c_str()) != 0) {
        fail(sysError(replace ? "cannot replace" : "cannot create", m_target, errno));
        discard();
        return finish(false);
    }
    if (!replace)
        ::unlink(m_temp.c_str()); // after link(2) the temporary name is a second name of the file
    m_temp.clear();
    if (!m_sync)
        return finish(true);
    // Make the rename itself durable, now or at the batch's flush.
    fs::path dir = m_target.parent_path();
    if (dir.empty())
        dir = ".";
    if (!noteFolderForBatch(dir))
        (void)syncFolder(dir);
    return finish(true);
}

void AtomicFile::discard()
{
    m_fd.reset();
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool syncInPlace(const fs::path& path, std::string* error)
{
    auto fail = [&](const std::string& what, const fs::path& p, int err) {
        if (error)
            *error = sysError(what, p, err);
        return false;
    };
    // The rename to make durable changed the folder of the file a link points to, as commit's did.
    fs::path target = path;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = std::move(resolved);
    }
    const UniqueFd fd(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return fail("cannot open", target, errno);
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0)
        return fail("cannot flush", target, errno);
    if (!S_ISREG(st.st_mode))
        return fail("cannot flush", target, EINVAL);
    if (const int err = syncToDisk(fd.get()); err != 0)
        return fail("cannot flush", target, err);
    fs::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    if (noteFolderForBatch(dir))
        return true;
    if (const int err = syncFolder(dir); err != 0)
        return fail("cannot flush", dir, err);
    return true;
}

bool replaceFile(const fs::path& path, std::string_view bytes, std::string* error)
{
    AtomicFile file(path);
    file.write(bytes);
    return file.commit(error);
}

} // namespace os
