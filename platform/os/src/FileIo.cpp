// FileIo.cpp -- the retry loops of whole reads and writes, and the write-fault seam for tests.
#include "os/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>

namespace os {

namespace {

// Lets writes skip the mutex and the path look-up while no fault is armed. The fault itself and
// the fired flag are touched only under g_faultMutex.
std::atomic<bool> g_faultArmed{false};
std::mutex g_faultMutex;
testing::WriteFault g_fault;
bool g_faultFired = false;
std::atomic<std::uint64_t> g_syncs{0};

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Finds the file's name from its descriptor through the link in /proc/self/fd. An empty suffix
// matches every descriptor; a link that can't be read matches none.
bool pathEndsWith(int fd, const std::string& suffix)
{
    if (suffix.empty())
        return true;
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    // readlink() doesn't terminate the text, so the view below takes its length from the returned
    // count.
    const ssize_t n = ::readlink(proc.c_str(), link, sizeof link);
    if (n <= 0)
        return false;
    const std::string_view path(link, static_cast<std::size_t>(n));
    if (endsWith(path, suffix))
        return true;
    // An AtomicFile's temporary file, ".<name>.tmp-<unique>", stands for <name>.
    const std::size_t tmp = path.rfind(".tmp-");
    // For example, /d/.save.tmp-1 is cut to /d/.save, which matches the suffix "save".
    return tmp != std::string_view::npos && endsWith(path.substr(0, tmp), suffix);
}

// Whether this write is the one the armed fault hits; when it is, how many bytes go through first.
bool faultHits(int fd, std::size_t size, std::size_t& torn, int& error)
{
    if (!g_faultArmed.load(std::memory_order_acquire))
        return false;
    const std::lock_guard lock(g_faultMutex);
    // The fired flag is tested again under the lock, since another thread may have taken the fault
    // after the unlocked check above.
    if (g_faultFired || !pathEndsWith(fd, g_fault.pathSuffix))
        return false;
    // Only writes whose path matches use up the skip count, so a skip of 2 hits the third matching
    // write.
    if (g_fault.skip > 0) {
        --g_fault.skip;
        return false;
    }
    // Fired and disarmed before any byte moves, so the torn part, which goes through the same
    // write functions, isn't hit in its turn.
    g_faultFired = true;
    g_faultArmed.store(false, std::memory_order_release);
    // Capped at one byte less than the request, so that a faulted write is never complete: with
    // tornBytes at 500, a write of 100 bytes lets 99 through.
    torn = size == 0 ? 0 : std::min(g_fault.tornBytes, size - 1);
    error = g_fault.error;
    return true;
}

// Repeats the call until everything has moved, passing it the bytes done and the bytes left. Short
// transfers go on from where they stopped and EINTR is retried. On an error, the count still tells
// how much moved before it. A zero return stops without an error, and the caller decides what that
// means.
template <typename Call>
IoResult moveAll(std::size_t size, Call call) noexcept
{
    IoResult r;
    while (r.bytes < size) {
        const ssize_t n = call(r.bytes, size - r.bytes);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            r.error = errno;
            return r;
        }
        if (n == 0)
            return r; // the end of the file
        r.bytes += static_cast<std::size_t>(n);
    }
    return r;
}

// The shared body of writeAll() and pwriteAll(). The fault is looked up once per whole write, not
// once per system call, so retries don't use up its skip count.
template <typename Call>
IoResult writeLoop(int fd, std::span<const std::byte> bytes, Call call) noexcept
{
    std::size_t torn = 0;
    int error = 0;
    if (faultHits(fd, bytes.size(), torn, error)) {
        IoResult r = torn > 0 ? writeLoop(fd, bytes.first(torn), call) : IoResult{};
        // A real error while writing the torn part takes precedence over the armed one.
        if (r.ok())
            r.error = error;
        return r;
    }
    IoResult r = moveAll(bytes.size(), [&](std::size_t done, std::size_t left) {
        return call(bytes.data() + done, left, done);
    });
    // A write that moves nothing and reports nothing has met a full disk.
    if (r.ok() && r.bytes < bytes.size())
        r.error = ENOSPC;
    return r;
}

} // namespace

IoResult writeAll(int fd, std::span<const std::byte> bytes) noexcept
{
    return writeLoop(fd, bytes,
                     [fd](const std::byte* p, std::size_t n, std::size_t) { return ::write(fd, p, n); });
}

IoResult writeAll(int fd, std::string_view text) noexcept
{
    return writeAll(fd, std::as_bytes(std::span(text.data(), text.size())));
}

// The offset moves on by the bytes already done, so a short write resumes at the right place. The
// descriptor's own position is neither used nor changed.
IoResult pwriteAll(int fd, std::span<const std::byte> bytes, off_t offset) noexcept
{
    return writeLoop(fd, bytes, [fd, offset](const std::byte* p, std::size_t n, std::size_t done) {
        return ::pwrite(fd, p, n, offset + static_cast<off_t>(done));
    });
}

// Fewer bytes than asked for, with no error, means the end of the file was reached.
IoResult readAll(int fd, std::span<std::byte> into) noexcept
{
    return moveAll(into.size(),
                   [&](std::size_t done, std::size_t left) { return ::read(fd, into.data() + done, left); });
}

IoResult preadAll(int fd, std::span<std::byte> into, off_t offset) noexcept
{
    return moveAll(into.size(), [&](std::size_t done, std::size_t left) {
        return ::pread(fd, into.data() + done, left, offset + static_cast<off_t>(done));
    });
}

namespace {

// The copy through user space, for file systems (or kernels) without copy_file_range between
// the two files.
IoResult copyThroughBuffer(int in, off_t inOffset, int out, std::uint64_t length) noexcept
{
    IoResult total;
    std::byte buffer[65536];
    while (total.bytes < length) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, length - total.bytes));
        // Reads at an explicit offset, so the input's position stays put, while the output is
        // written at its current position. copyRange() relies on the same arrangement when it
        // falls back to this function.
        const IoResult r = preadAll(in, std::span(buffer, chunk), inOffset + static_cast<off_t>(total.bytes));
        if (!r.ok()) {
            total.error = r.error;
            return total;
        }
        const IoResult w = writeAll(out, std::span<const std::byte>(buffer, r.bytes));
        // Counts what was written, not what was read, so the total stays true when a write fails
        // partway through a chunk.
        total.bytes += w.bytes;
        if (!w.ok()) {
            total.error = w.error;
            return total;
        }
        if (r.bytes < chunk)
            return total; // the end of the input
    }
    return total;
}

} // namespace

IoResult copyRange(int in, off_t inOffset, int out, std::uint64_t length) noexcept
{
    std::size_t torn = 0;
    int error = 0;
    // An empty copy is left out so that it can't use up the armed fault.
    if (length > 0 &&
        faultHits(out, static_cast<std::size_t>(std::min<std::uint64_t>(length, SIZE_MAX)), torn, error)) {
        IoResult r = copyThroughBuffer(in, inOffset, out, torn);
        if (r.ok())
            r.error = error;
        return r;
    }
    IoResult total;
    // copy_file_range() advances this offset itself and, given a null output offset, moves the
    // output's own position. Both therefore stand at the first uncopied byte if the fallback has
    // to take over midway.
    loff_t from = inOffset;
    while (total.bytes < length) {
        // At most 1 GiB is asked for per call, so a 3 GiB range takes at least three calls.
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(length - total.bytes, 1u << 30));
        const ssize_t n = ::copy_file_range(in, &from, out, nullptr, chunk, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // These errors mean that the kernel or this pair of files can't do the copy directly.
            // The rest goes through the buffer, and its bytes are added to those already copied.
            // Other errors end the copy.
            if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) {
                const IoResult rest =
                    copyThroughBuffer(in, static_cast<off_t>(from), out, length - total.bytes);
                total.bytes += rest.bytes;
                total.error = rest.error;
                return total;
            }
            total.error = errno;
            return total;
        }
        if (n == 0)
            return total; // the end of the input
        total.bytes += static_cast<std::size_t>(n);
    }
    return total;
}

IoResult readAll(int fd, std::string& out)
{
    IoResult total;
    char buffer[65536];
    while (true) {
        const IoResult r = readAll(fd, std::as_writable_bytes(std::span(buffer)));
        // Appended before the error is checked, so the caller keeps what was read ahead of a
        // failure. Existing content of the string stays in front.
        out.append(buffer, r.bytes);
        total.bytes += r.bytes;
        if (!r.ok()) {
            total.error = r.error;
            return total;
        }
        // The inner readAll() fills the buffer unless the file ends, so a short count is the end.
        // A file of exactly 65536 bytes needs one more round, which reads nothing.
        if (r.bytes < sizeof buffer)
            return total;
    }
}

// Returns 0 or the errno value, not -1. The call is counted even if the sync fails.
int syncToDisk(int fd) noexcept
{
    g_syncs.fetch_add(1, std::memory_order_relaxed);
    return ::fsync(fd) == 0 ? 0 : errno;
}

namespace testing {

// Replaces any fault armed before and clears the fired flag, so the next disarmWriteFault()
// reports on this fault only.
void armWriteFault(WriteFault fault)
{
    const std::lock_guard lock(g_faultMutex);
    g_fault = std::move(fault);
    g_faultFired = false;
    g_faultArmed.store(true, std::memory_order_release);
}

// Tells whether the fault was hit since it was armed, and clears that answer, so a second call
// returns false.
bool disarmWriteFault()
{
    const std::lock_guard lock(g_faultMutex);
    g_faultArmed.store(false, std::memory_order_release);
    return std::exchange(g_faultFired, false);
}

std::uint64_t syncCount() noexcept
{
    return g_syncs.load(std::memory_order_relaxed);
}

} // namespace testing

} // namespace os
