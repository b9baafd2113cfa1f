// FileIo.h -- whole reads and writes on descriptors: interrupted calls and short counts are retried.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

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
