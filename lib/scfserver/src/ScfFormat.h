// ScfFormat.h -- the SCF file layout this server writes (header, samples from byte 940, bases,
// comments) and a checked reader of SCF versions 2 and 3.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace scfserver {

inline constexpr std::uint32_t kHeaderSize = 128;
inline constexpr std::uint32_t kSamplesOffset = 940;

struct ScfBase {
    std::int32_t peakIndex = 0;
    std::array<std::uint8_t, 4> prob{}; // A, C, G, T
    std::uint8_t base = 0;
    std::array<std::uint8_t, 3> spare{};
};

/// What an SCF file holds, in host order. Channel values are the raw 8- or 16-bit patterns.
struct ScfContent {
    std::array<char, 4> version{'3', '.', '0', '0'};
    std::uint32_t sampleBytes = 2; // 1 or 2; 0 only in a file without samples
    std::uint32_t numSamples = 0;
    std::array<std::vector<std::uint16_t>, 4> channels; // A, C, G, T; each numSamples long
    std::uint32_t numBases = 0;
    std::vector<ScfBase> bases; // numBases long
    std::string comments;
    std::uint32_t leftClip = 0;
    std::uint32_t rightClip = 0;
    std::uint32_t codeSet = 0;
};

/// The integer part of a version field ("3.00" is 3, "2.10" is 2); 0 when it has no leading digit.
int versionNumber(const std::array<char, 4>& version);

/// Where the sections lie for a content: samples at 940, then bases, then comments.
struct ScfOffsets {
    std::uint64_t bases;
    std::uint64_t comments;
    std::uint64_t end;
};
ScfOffsets layoutOf(const ScfContent& content);

/// The whole file. Version 3 or more writes the version 3 layout, less the version 2 layout.
/// content must be consistent (channel and base counts as declared).
std::vector<std::uint8_t> encodeScf(const ScfContent& content);

/// What a file holds once `encoded` (a whole file from encodeScf) is written over the file `old` in
/// place: the header and everything from the samples on are new; the bytes between the header and
/// the samples, and whatever lies beyond the new end, stay as `old` had them. Readers find every
/// section through the header, so what stays is never read as part of the trace.
std::vector<std::uint8_t> writtenOver(std::span<const std::uint8_t> old,
                                      std::span<const std::uint8_t> encoded);

/// Reads a whole file. false with a text naming the field (and its byte offset) when the file is not
/// SCF or a section lies outside it; out is then untouched.
bool decodeScf(std::span<const std::uint8_t> bytes, ScfContent* out, std::string* error);

} // namespace scfserver
