// HeaderTree.h -- the header tree built from extended-header bytes and encoded back into them.
#pragma once

#include <tagedit/HeaderElement.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tagedit {

/// Lists nested deeper than this are refused: no header the instruments write comes near it, and
/// it bounds the paths written back.
inline constexpr std::size_t kMaxHeaderDepth = 100;

/// Builds the children of `root` (the root's children get no parent) from the extended header
/// `bytes`, which must hold every element up to the top-level end marker. Entries the tree cannot
/// hold are left out and described in `leftOut` ("PATH: why"): a second label differing from an
/// earlier one only in case, an empty label or one holding ".", a value of a type no element holds.
/// False when the bytes are not a well-formed header (root is then left with what was built).
bool BuildTree(std::span<const std::uint8_t> bytes, CHeaderElement& root, std::vector<std::string>& leftOut);

/// An extended header being written: the bytes from its start through the end marker at `end`,
/// in a buffer that grows as items need room.
struct HeaderBuffer {
    std::vector<std::uint8_t> bytes;
    std::size_t end = 0;

    /// A buffer holding only the end marker.
    static HeaderBuffer Empty();
    /// A buffer holding `header` (its end marker is looked for with the codec); false when the
    /// bytes have none.
    static bool Load(std::span<const std::uint8_t> header, HeaderBuffer& out);
};

/// Writes every value element below `root` (only the marked ones when `onlyMarked`) under its
/// dotted path. A key that already holds a value of another type keeps it when `onlyMarked` (a
/// merge into another file's header); otherwise that fails. False when an item cannot be written.
bool EncodeTree(const CHeaderElement& root, bool onlyMarked, HeaderBuffer& buffer);

/// The header's bytes as a file holds them: through the end marker, then zeros up to a multiple
/// of 4. Empty when the header holds only the end marker and `emptyWhenBare` is set.
std::vector<std::uint8_t> PaddedHeader(const HeaderBuffer& buffer, bool emptyWhenBare);

/// The XOR of the whole little-endian 32-bit words at the start of `bytes` (a tail shorter than a
/// word is left out).
std::uint32_t XorWords(std::span<const std::uint8_t> bytes);

} // namespace tagedit
