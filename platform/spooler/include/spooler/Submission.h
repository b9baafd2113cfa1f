// Submission.h -- one call of the spooler as it travels between processes: its jobs and clean-up
// line, each text as Latin-1 bytes behind a 32-bit little-endian length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace spooler {

/// The texts are UTF-8, as file names and command lines are held on this side.
struct Submission {
    std::vector<std::string> files; ///< one per job
    std::vector<std::string> commands; ///< one per job, the same count as files
    std::int32_t reserved = 0;
    std::optional<std::string> cleanup; ///< none when the client passed a null text
};

/// The bytes of a submission: the job count, the files, the commands, reserved, a byte 1 and the
/// clean-up text or a byte 0. Texts must hold only characters up to U+00FF; false with a text
/// naming the offending one otherwise.
bool encodeSubmission(const Submission& submission, std::vector<std::uint8_t>* out, std::string* error);

/// Reads bytes from a client. False with a text naming the field and its byte offset when they are
/// short, carry more than they claim, or a count cannot fit the bytes present; *out is then left
/// as it was.
bool decodeSubmission(std::span<const std::uint8_t> bytes, Submission* out, std::string* error);

} // namespace spooler
