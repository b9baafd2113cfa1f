// AbifFormat.h -- ABIF header and directory entries, the server's directory template, tag data
// encoding and decoding by element type, and the checked directory reader.
#pragma once

#include <com/Variant.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ruvex {

inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::size_t kEntrySize = 28;
inline constexpr std::size_t kDirectoryPadding = 364;
inline constexpr std::size_t kTemplateDirectorySize = 80 * kEntrySize; // 2240
inline constexpr std::size_t kFirstDataOffset = kHeaderSize + kTemplateDirectorySize; // 2368

enum ElementType : std::int16_t {
    kByte = 1,
    kChar = 2,
    kWord = 3,
    kShort = 4,
    kLong = 5,
    kFloat = 7,
    kDouble = 8,
    kDate = 10,
    kTime = 11,
    kThumb = 12,
    kBool = 13,
    kPString = 18,
    kCString = 19,
    kDirectory = 1023,
};

/// One directory entry. dataField holds the four bytes of the entry's data field as they stand in
/// the file: the data itself when dataSize <= 4, else the big-endian data offset.
struct AbifEntry {
    std::array<char, 4> name{};
    std::int32_t number = 0;
    std::int16_t elementType = 0;
    std::int16_t elementSize = 0;
    std::int32_t count = 0;
    std::int32_t dataSize = 0;
    std::array<std::uint8_t, 4> dataField{};
    std::int32_t handle = 0;

    bool inlineData() const { return dataSize >= 0 && dataSize <= 4; }
    std::uint32_t dataOffset() const;
    void setDataOffset(std::uint32_t offset);
    std::string tag() const { return std::string(name.data(), 4); }
};

void putEntry(std::uint8_t* at, const AbifEntry& entry);
AbifEntry getEntry(const std::uint8_t* at);

/// The 128-byte header with the directory entry "tdir".
std::array<std::uint8_t, kHeaderSize> makeHeader(std::uint32_t entries, std::uint32_t directorySize,
                                                 std::uint32_t directoryOffset);

/// The 67 entries a new file starts with, in order.
const std::vector<AbifEntry>& directoryTemplate();

/// A file's directory as its header gives it.
struct AbifDirectory {
    std::uint32_t count = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
    std::vector<AbifEntry> entries;
};

/// Reads the header and every directory entry. Refuses (with a text naming field and offset) a file
/// without the "ABIF" magic and "tdir" entry, with fewer than 10 entries, or whose directory lies
/// beyond the end of the file. Entry data are checked when read (entryData).
bool readDirectory(std::span<const std::uint8_t> file, AbifDirectory* out, std::string* error);

/// The bytes of an entry's data: the data field or the file range it points at; false with a text
/// when the range lies outside the file or the size is negative.
bool entryData(std::span<const std::uint8_t> file, const AbifEntry& entry,
               std::span<const std::uint8_t>* data, std::string* error);

/// Encodes a VARIANT for a tag of entry's element type. *count receives the element count. Returns
/// false with a text when the value does not fit the type. An empty VARIANT gives no bytes and
/// true with *count = -1 ("nothing to write").
bool encodeTagData(const AbifEntry& entry, const VARIANT& value, std::vector<std::uint8_t>* bytes,
                   std::int32_t* count, std::string* error);

/// Decodes an entry's data bytes into a VARIANT (see IRuvexFiles::GetTagData).
bool decodeTagData(const AbifEntry& entry, std::span<const std::uint8_t> data, VARIANT* out,
                   std::string* error);

/// The text dump of a file's header and directory.
std::string dumpText(std::span<const std::uint8_t> file, const AbifDirectory& directory);

} // namespace ruvex
