// FileIo.h -- whole reads and writes on descriptors: interrupted calls and short counts are retried.
#pragma once

#include "os/UniqueFd.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace os {

/// What a whole read or write did: the bytes moved, and the errno value of the call that failed
/// (0 when none did). A read that meets the end of the file early is not a failure: it has
/// error 0 and fewer bytes than asked.
struct IoResult {
    std::size_t bytes = 0;
    int error = 0;
    bool ok() const noexcept { return error == 0; }
};

/// Writes every byte of `bytes` at the descriptor's position (or at `offset` for pwriteAll).
/// A failure leaves `bytes` of the result written before it.
[[nodiscard]] IoResult writeAll(int fd, std::span<const std::byte> bytes) noexcept;
[[nodiscard]] IoResult writeAll(int fd, std::string_view text) noexcept;
[[nodiscard]] IoResult pwriteAll(int fd, std::span<const std::byte> bytes, off_t offset) noexcept;

/// Fills `into` from the descriptor's position (or from `offset` for preadAll), stopping early
/// only at the end of the file.
[[nodiscard]] IoResult readAll(int fd, std::span<std::byte> into) noexcept;
[[nodiscard]] IoResult preadAll(int fd, std::span<std::byte> into, off_t offset) noexcept;
/// Appends everything from the descriptor's position to the end of the file to `out`.
[[nodiscard]] IoResult readAll(int fd, std::string& out);

/// Why a named file was not read whole by openRegularFile or readRegularFile.
struct FileReadResult {
    enum class Fault {
        none,
        cannotOpen, ///< the open (or the stat before it) failed; `error` holds its errno value
        notRegular, ///< a folder, FIFO, device or socket: refused before a byte is read
        tooLarge, ///< the file holds more than the limit the caller gave
        cannotRead, ///< a read failed; `error` holds its errno value
    };
    Fault fault = Fault::none;
    int error = 0;
    std::uint64_t limit = 0; ///< with tooLarge: the bound the file passed
    bool ok() const noexcept { return fault == Fault::none; }
    /// The reason in words for a one-line message: strerror's text, "not a regular file" or
    /// "larger than N bytes".
    std::string reason() const;
};

inline constexpr std::uint64_t kNoReadLimit = std::numeric_limits<std::uint64_t>::max();

/// Opens the file at `path` for reading only when it is a regular file, and never waits doing it:
/// anything else is refused from stat before it is opened (opening a device can act on it) and
/// from fstat of the descriptor after (the path may have changed in between), and the open itself
/// does not block (O_NONBLOCK: a FIFO without a writer would block the open, one with a writer
/// never end). An invalid descriptor with the reason in `result` otherwise.
[[nodiscard]] UniqueFd openRegularFile(const std::filesystem::path& path, FileReadResult& result);

/// The whole of the regular file at `path` in `out` (replaced), read through openRegularFile; a
/// file of more than `limit` bytes is refused (tooLarge) after at most limit + 1 bytes were read.
/// On failure `out` holds nothing.
[[nodiscard]] FileReadResult readRegularFile(const std::filesystem::path& path, std::string& out,
                                             std::uint64_t limit = kNoReadLimit);
[[nodiscard]] FileReadResult readRegularFile(const std::filesystem::path& path,
                                             std::vector<std::uint8_t>& out,
                                             std::uint64_t limit = kNoReadLimit);

/// Copies `length` bytes from `in` at `inOffset` to `out` at its position, inside the kernel where
/// the file systems allow it (copy_file_range) and through a buffer elsewhere. A copy that meets
/// the end of `in` early stops there without error (fewer bytes than asked). The write-fault seam
/// below counts it as one write to `out`.
[[nodiscard]] IoResult copyRange(int in, off_t inOffset, int out, std::uint64_t length) noexcept;

/// Flushes the descriptor's file (or folder) to disk: 0, or the errno value of the failed fsync.
/// Every sync this layer makes goes through here, so that tests can count them.
[[nodiscard]] int syncToDisk(int fd) noexcept;

namespace testing {

/// A seam for tests of what a writer does when the disk fills: the next write through writeAll
/// or pwriteAll (and AtomicFile) to a file whose path ends with `pathSuffix` (any file when
/// empty; an AtomicFile's temporary file counts as its target's), after `skip` such writes have gone through, writes `tornBytes` of its bytes (at most
/// all but one) and then fails with `error`, exactly once. Later writes go through again.
/// Arming replaces any fault not yet fired.
struct WriteFault {
    std::string pathSuffix;
    std::uint64_t skip = 0;
    std::size_t tornBytes = 0;
    int error = ENOSPC;
};
void armWriteFault(WriteFault fault);
/// Drops an armed fault; true when it had fired.
bool disarmWriteFault();

/// How many syncs syncToDisk has made in this process, so that a test can hold a writer to the
/// number of flushes to disk it needs.
std::uint64_t syncCount() noexcept;

} // namespace testing

} // namespace os
