// TraceFileWrite.h -- client file names, whole-file writes that never leave a half-written file
// under the target name, whole-file reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ruvex {

/// A file name from a client as a path here: Windows-style names map under the root folder (see
/// os::hostPath); empty when that folder cannot be made.
std::filesystem::path clientPath(const std::string& name);

/// Creates or replaces the target with bytes through a flushed temporary file renamed over it, so
/// a failure leaves the old file as it was. false with a text naming the path and the reason.
bool writeWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, std::string* error);

/// Whether a file can be created in the target's folder (tried with a temporary file, removed
/// again); false with a text naming the path and the system's reason.
bool canCreate(const std::filesystem::path& target, std::string* error);

/// Reads a whole file; false with a text when it cannot be read.
bool readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>* bytes, std::string* error);

} // namespace ruvex
