// ClientFile.h -- files that in-process servers read and write for their clients: client file
// names as paths here, whole-file writes that never leave a half-written file, whole-file reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace com {

/// A file name from a client as a path here: Windows-style names map under the root folder (see
/// os::hostPath).
std::filesystem::path clientPath(const std::string& name);

/// Writes bytes to a temporary file in the target's folder, flushes it, then gives it the target's
/// name: mustBeNew refuses (and leaves alone) an existing target, otherwise the target is created
/// or replaced, so a failure leaves an old file as it was. false with a text naming the path and the
/// system's reason.
bool writeWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, bool mustBeNew,
                    std::string* error);

/// Whether a file can be created in the target's folder (tried with a temporary file, removed
/// again); false with a text naming the path and the system's reason.
bool canCreate(const std::filesystem::path& target, std::string* error);

/// Reads a whole file; false with a text when it cannot be read.
bool readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>* bytes, std::string* error);

} // namespace com
