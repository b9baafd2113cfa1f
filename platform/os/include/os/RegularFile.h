// RegularFile.h -- named inputs opened only when they are regular files, and standard output
// checked before a program ends.
#pragma once

#include "os/UniqueFd.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace os {

/// What openRegularFile made of a name: the open descriptor, or why there is none.
struct RegularFile {
    UniqueFd fd;
    /// The errno value of the failed call; EISDIR for a folder and EINVAL for any other kind that
    /// is not a regular file (a FIFO, a device, a socket), for callers that pass errno values on.
    int error = 0;
    /// Set when the name was refused for its kind, not for a failed call.
    bool notRegular = false;
    explicit operator bool() const noexcept { return static_cast<bool>(fd); }
    /// One phrase for a message: "is a folder", "is not a regular file", or strerror(error).
    std::string why() const;
};

/// open(2) of `path` with `flags` (and `mode` when it creates the file), kept only when the name
/// is a regular file. A FIFO, a device, a socket or a folder is refused without waiting and
/// without reading from it: a FIFO without a writer would block the open, one with a writer or a
/// device would never end a read to the end. A missing file is created as open(2) would with
/// O_CREAT. The descriptor is blocking, as open(2) gives it.
RegularFile openRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0666);

/// The whole content of the regular file `path`, read no further than `limit` bytes: nullopt when
/// it cannot be opened, is no regular file, fails to read or is longer than `limit`; `why` then
/// gets one phrase for a message.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit,
                                           std::string* why = nullptr);

/// `text` fit to stand inside one line of a log, a title or a message: each control character
/// (below space, and DEL) is written as a C escape ("\n", "\t", "\r", "\e", else "\xHH"); every
/// other byte, letters of other scripts included, stays as it is.
std::string printableText(std::string_view text);

/// True when `text` holds a control character (a byte below space, or DEL).
bool hasControlCharacters(std::string_view text) noexcept;

/// Flushes standard output and tells whether everything the program wrote there got out; when
/// not (a full disk, a closed pipe), `why` gets one phrase. A program calls it last and ends with
/// status 1 and one line on standard error when it fails.
bool standardOutputWritten(std::string* why = nullptr);

/// standardOutputWritten for a console program: when the output did not get out, the line
/// "<program>: cannot write the standard output: <why>" goes to standard error. A program calls it
/// after its last write (or after each line it must not lose) and ends with status 1 on false.
bool flushStandardOutput(std::string_view program);

/// A program's last word: `status` when everything it wrote on standard output got out; else
/// flushStandardOutput's line on standard error and status 1 (a status that already tells of a
/// failure stands). Every main returns through it, so that no run ends 0 with its output lost.
int endProgram(std::string_view program, int status);

} // namespace os
