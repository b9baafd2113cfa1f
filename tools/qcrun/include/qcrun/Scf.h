// Scf.h -- SCF traces, read through the outside trace library where the build has it.
#pragma once
#include <qcrun/Readers.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qcrun {

/// True when this build can read SCF files.
bool scfSupported();

/// The size of an SCF header; the sections it places follow it.
inline constexpr std::size_t kScfHeaderSize = 128;

/// Empty when the SCF header `header` (its first kScfHeaderSize bytes) places every section it
/// counts (samples, bases, comments, private data) inside a file of `fileSize` bytes; otherwise
/// the field that does not fit. The outside library allocates and reads whatever the header claims.
std::string checkScfHeader(std::span<const std::uint8_t> header, std::uint64_t fileSize);

/// Rows in the file's A, C, G, T order; the lane order is always "ACGT-". Returns 0, or nonzero
/// after its message.
int readScfTrace(const ReadContext& ctx, std::string& laneOrder, std::vector<DataRow>& rows);

/// The base letters the file holds, empty when none. With `quality` given, each base's quality is
/// the probability byte of its own letter (0 for any other letter).
std::string scfCalledBases(const ReadContext& ctx, std::vector<float>* quality);

} // namespace qcrun
