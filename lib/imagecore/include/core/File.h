// core/File.h -- handle-based file calls over POSIX descriptors, with the C runtime's mode words.
#pragma once

#include <cstdint>

// Mode words as the C runtime reads them. Bits not listed (binary, sequential, sharing) change
// nothing here.
inline constexpr int FILE_MODE_READ = 0x0000;
inline constexpr int FILE_MODE_WRITE = 0x0001;
inline constexpr int FILE_MODE_READWRITE = 0x0002;
inline constexpr int FILE_MODE_APPEND = 0x0008;
inline constexpr int FILE_MODE_CREATE = 0x0100;
inline constexpr int FILE_MODE_TRUNCATE = 0x0200;
inline constexpr int FILE_MODE_EXCLUSIVE = 0x0400;

/// Creates or truncates `path` (a Windows-style path is mapped onto this machine) for reading and
/// writing; attribute bit 1 makes a new file read-only. The handle, or -1 (also for an existing
/// file without write permission, even for the super-user, as a read-only file refuses writers).
int FILE_creat(const char* path, int attributes);
/// Opens `path` with the mode word; an existing file is found without regard to the case of its
/// name. Files of 2 GiB and more are refused, as positions are 32-bit. `attributeResult`, when
/// given, becomes 2 for a read-write open, 0 for others and -1 on failure. The handle or -1.
int FILE_open(const char* path, int mode, int* attributeResult);
/// Reads until `count` bytes have arrived or a read delivers nothing; the bytes read (0 for a
/// count below 1 or an invalid handle).
std::int32_t FILE_read(int handle, void* buffer, std::int32_t count);
/// Writes until `count` bytes are written or a write transfers nothing or fails; the bytes written.
std::int32_t FILE_write(int handle, const void* buffer, std::int32_t count);
/// Closes the handle unless it is -1; returns -1.
int FILE_close(int handle);
/// Moves the position (origin 0 start, 1 current, 2 end); the new position, or -1 on failure or
/// when it would not fit 31 bits.
std::int32_t FILE_lseek(int handle, std::int32_t offset, int origin);

/// Non-zero when the file's status can be read (found without regard to the case of its name).
int IsFileExist(const char* path);
