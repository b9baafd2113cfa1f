// AbifDirectory.cpp -- header and directory entries in the file's byte order, the directory
// template of a new file, and the checked directory reader.
#include "AbifFormat.h"

#include <os/ByteOrder.h>

#include <cstdio>
#include <cstring>

namespace ruvex {

namespace {

// The file is big-endian throughout; `at` points into a header or entry whose size the caller checked.
void put32(std::uint8_t* at, std::uint32_t v)
{
    // The span takes exactly four bytes from `at`, and nothing here knows how many bytes really
    // follow it.
    os::storeBE32(os::writableBytesOf(std::span(at, 4)), 0, v);
}
void put16(std::uint8_t* at, std::uint16_t v)
{
    os::storeBE16(os::writableBytesOf(std::span(at, 2)), 0, v);
}
std::uint32_t get32(const std::uint8_t* at)
{
    return os::loadBE32(os::bytesOf(std::span(at, 4)));
}
std::uint16_t get16(const std::uint8_t* at)
{
    return os::loadBE16(os::bytesOf(std::span(at, 2)));
}

// `name` must hold at least four characters, because exactly four are copied and no terminator is
// kept. With the defaults an entry declares no data: count and data size are 0. The handle keeps
// its initial 0.
AbifEntry entry(const char* name, std::int32_t number, std::int16_t type, std::int16_t size,
                std::int32_t count = 0, std::int32_t dataSize = 0, std::array<std::uint8_t, 4> field = {})
{
    AbifEntry e;
    std::memcpy(e.name.data(), name, 4);
    e.number = number;
    e.elementType = type;
    e.elementSize = size;
    e.count = count;
    e.dataSize = dataSize;
    e.dataField = field;
    return e;
}

// A float fills the four-byte data field exactly, so an entry built with this needs no separate
// data block. The bytes are stored in file order because putEntry copies the field unchanged.
std::array<std::uint8_t, 4> floatField(float value)
{
    std::array<std::uint8_t, 4> field{};
    os::storeBEFloat(os::writableBytesOf(field), 0, value);
    return field;
}

// Order and number matter here. The 67 entries take 67 x 28 = 1876 bytes, which together with the
// 364 of kDirectoryPadding make the 2240 of kTemplateDirectorySize. Adding or dropping an entry
// breaks that sum unless the padding changes with it.
std::vector<AbifEntry> buildTemplate()
{
    std::vector<AbifEntry> t;
    // Adds the same entry under numbers 1 and 2, next to each other, for tags that come in twos.
    auto pair = [&](const char* name, std::int16_t type, std::int16_t size, std::int32_t count = 0,
                    std::int32_t dataSize = 0) {
        t.push_back(entry(name, 1, type, size, count, dataSize));
        t.push_back(entry(name, 2, type, size, count, dataSize));
    };
    pair("AEPt", kShort, 2);
    t.push_back(entry("ASPF", 1, kShort, 2, 1, 2));
    pair("ASPt", kShort, 2);
    t.push_back(entry("AUTO", 1, kBool, 1, 3, 3));
    pair("B1Pt", kShort, 2);
    t.push_back(entry("CAGT", 1, kBool, 1, 4, 4));
    // One byte of data in a zeroed field is a length byte of 0, so these length-prefixed strings
    // start out as valid empty texts. With a data size of 0 there would not even be a length byte.
    for (const char* name : {"CMBF", "CMNT", "CTTL"})
        t.push_back(entry(name, 1, kPString, 1, 1, 1));
    for (int n = 1; n <= 12; ++n)
        t.push_back(entry("DATA", n, kShort, 2));
    pair("EVNT", kPString, 1, 1, 1);
    t.push_back(entry("FWO_", 1, kChar, 1));
    t.push_back(entry("GELN", 1, kPString, 1, 1, 1));
    t.push_back(entry("GELP", 1, kPString, 1, 1, 1));
    t.push_back(entry("LANE", 1, kShort, 2));
    t.push_back(entry("MCHN", 1, kPString, 1, 1, 1));
    t.push_back(entry("MODL", 1, kChar, 1));
    for (int n : {1, 101, 102, 103})
        t.push_back(entry("MTRX", n, kShort, 2));
    pair("MTXF", kPString, 1, 1, 1);
    t.push_back(entry("NAVG", 1, kShort, 2, 1, 2, {0, 0, 0, 3}));
    t.push_back(entry("NChn", 1, kShort, 2));
    t.push_back(entry("NLNE", 1, kShort, 2));
    pair("PBAS", kChar, 1);
    pair("PDMF", kPString, 1, 1, 1);
    pair("PLOC", kShort, 2);
    t.push_back(entry("PPOS", 1, kShort, 2));
    t.push_back(entry("PPOS", 2, kShort, 2, 1, 2, {0, 0, 6, 4}));
    t.push_back(entry("RSPN", 1, kShort, 2, 1, 2, {0, 0, 0, 3}));
    pair("RUND", kDate, 4);
    pair("RUNT", kTime, 4);
    t.push_back(entry("S/N%", 1, kShort, 2));
    t.push_back(entry("SMPL", 1, kPString, 1, 1, 1));
    t.push_back(entry("SPAC", 1, kFloat, 4, 1, 4, floatField(11.147727f)));
    t.push_back(entry("SPAC", 2, kPString, 1, 1, 1));
    t.push_back(entry("SPAC", 3, kFloat, 4, 1, 4, floatField(11.147727f)));
    pair("SVER", kPString, 1, 1, 1);
    pair("KUKU", kThumb, 10, 1, 10);
    t.push_back(entry("TRKC", 1, kShort, 2));
    t.push_back(entry("TRKI", 1, kShort, 2, 1, 2, {0, 0, 0, 0x20}));
    t.push_back(entry("TRKP", 1, kShort, 2));
    t.push_back(entry("drty", 1, kShort, 2, 1, 2));
    return t;
}

// `fmt` may use up to three %llu and no other conversion; arguments it does not use are ignored.
// The parameter types widen 32-bit counts and size_t values to what %llu expects. A text longer
// than 199 characters is cut, still terminated.
std::string text(const char* fmt, unsigned long long a, unsigned long long b = 0, unsigned long long c = 0)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, fmt, a, b, c);
    return buffer;
}

} // namespace

// Reads the field as an offset whatever the data size is. For an entry with inline data the result
// is just the data bytes read as a number, so check inlineData() before following it.
std::uint32_t AbifEntry::dataOffset() const
{
    return get32(dataField.data());
}
void AbifEntry::setDataOffset(std::uint32_t offset)
{
    put32(dataField.data(), offset);
}

// Writes exactly kEntrySize (28) bytes, so `at` needs that much room. The casts to unsigned keep
// the bit pattern, so a number of -1 is stored as FF FF FF FF and getEntry returns it as -1.
void putEntry(std::uint8_t* at, const AbifEntry& e)
{
    std::memcpy(at, e.name.data(), 4);
    put32(at + 4, static_cast<std::uint32_t>(e.number));
    put16(at + 8, static_cast<std::uint16_t>(e.elementType));
    put16(at + 10, static_cast<std::uint16_t>(e.elementSize));
    put32(at + 12, static_cast<std::uint32_t>(e.count));
    put32(at + 16, static_cast<std::uint32_t>(e.dataSize));
    // Copied without a byte swap: the field is already in file order, and it may hold characters
    // or shorts rather than one 32-bit number.
    std::memcpy(at + 20, e.dataField.data(), 4);
    put32(at + 24, static_cast<std::uint32_t>(e.handle));
}

// The inverse of putEntry, reading 28 bytes at the same offsets. It judges nothing: a count or
// data size may come out negative, and readDirectory and entryData have to deal with that.
AbifEntry getEntry(const std::uint8_t* at)
{
    AbifEntry e;
    std::memcpy(e.name.data(), at, 4);
    e.number = static_cast<std::int32_t>(get32(at + 4));
    e.elementType = static_cast<std::int16_t>(get16(at + 8));
    e.elementSize = static_cast<std::int16_t>(get16(at + 10));
    e.count = static_cast<std::int32_t>(get32(at + 12));
    e.dataSize = static_cast<std::int32_t>(get32(at + 16));
    std::memcpy(e.dataField.data(), at + 20, 4);
    e.handle = static_cast<std::int32_t>(get32(at + 24));
    return e;
}

std::array<std::uint8_t, kHeaderSize> makeHeader(std::uint32_t entries, std::uint32_t directorySize,
                                                 std::uint32_t directoryOffset)
{
    std::array<std::uint8_t, kHeaderSize> h;
    // The magic, the 16-bit number and the entry cover the first 4 + 2 + 28 = 34 bytes; the other
    // 94 stay FF.
    h.fill(0xFF);
    std::memcpy(h.data(), "ABIF", 4);
    put16(h.data() + 4, 101);
    AbifEntry dir = entry("tdir", 1, kDirectory, static_cast<std::int16_t>(kEntrySize),
                          static_cast<std::int32_t>(entries), static_cast<std::int32_t>(directorySize));
    dir.setDataOffset(directoryOffset);
    // The entry starts at byte 6, which puts its count at byte 18, its data size at 22 and its
    // data field at 26. The messages of readDirectory name these positions.
    putEntry(h.data() + 6, dir);
    return h;
}

// The list is built on the first call and shared by later ones. Callers get a const reference and
// must copy the list before changing entries for a new file.
const std::vector<AbifEntry>& directoryTemplate()
{
    static const std::vector<AbifEntry> t = buildTemplate();
    return t;
}

// `*out` is assigned only after every check has passed, so a failed read leaves the caller's
// directory as it was. `error` may be null.
bool readDirectory(std::span<const std::uint8_t> file, AbifDirectory* out, std::string* error)
{
    auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        return false;
    };
    // This must come first: the checks below read the magic and the entry up to byte 34 without
    // looking at the size again.
    if (file.size() < kHeaderSize)
        return fail(text("The file is too short for an ABIF header (%llu bytes)", file.size()));
    if (std::memcmp(file.data(), "ABIF", 4) != 0)
        return fail("The file is not an ABIF file (no \"ABIF\" at byte 0)");
    const AbifEntry dir = getEntry(file.data() + 6);
    if (dir.tag() != "tdir")
        return fail("The header has no \"tdir\" directory entry at byte 6");
    AbifDirectory d;
    // A negative count turns into a huge unsigned one. It passes the minimum of 10 but fails the
    // range check, as -1 would need 4294967295 x 28 bytes.
    d.count = static_cast<std::uint32_t>(dir.count);
    d.size = static_cast<std::uint32_t>(dir.dataSize);
    d.offset = dir.dataOffset();
    if (d.count < 10)
        return fail(text("The directory has %llu entries (byte 18); at least 10 are needed", d.count));
    const std::uint64_t need = std::uint64_t(d.count) * kEntrySize;
    // The first comparison keeps the subtraction in the second from wrapping below zero. For
    // example, 67 entries need 1876 bytes, so in a file of 3000 bytes the directory may start at
    // 1124 at the latest. The product is taken in 64 bits, where a 32-bit count times 28 cannot
    // overflow.
    if (need > file.size() || d.offset > file.size() - need)
        return fail(text("%llu directory entries at offset %llu (bytes 18 and 26) lie beyond the end of "
                         "the file (%llu bytes)",
                         d.count, d.offset, file.size()));
    // Reserving only after the range check bounds the allocation by the file's size, not by
    // whatever count the header claims.
    d.entries.reserve(d.count);
    for (std::uint32_t i = 0; i < d.count; ++i)
        d.entries.push_back(getEntry(file.data() + d.offset + std::size_t(i) * kEntrySize));
    *out = std::move(d);
    return true;
}

// For inline data the span points into `e` itself, otherwise into `file`. The caller must keep
// both alive while using the span, and must not pass a temporary entry. On failure `*data` is not
// touched.
bool entryData(std::span<const std::uint8_t> file, const AbifEntry& e, std::span<const std::uint8_t>* data,
               std::string* error)
{
    // Negative sizes go first because inlineData() is false for them, and the cast to 64 bits
    // below would make them enormous.
    if (e.dataSize < 0) {
        if (error)
            *error = "Tag " + e.tag() + " " + std::to_string(e.number) + " has a negative data size";
        return false;
    }
    if (e.inlineData()) {
        *data = std::span<const std::uint8_t>(e.dataField.data(), static_cast<std::size_t>(e.dataSize));
        return true;
    }
    const std::uint64_t offset = e.dataOffset();
    const std::uint64_t size = static_cast<std::uint64_t>(e.dataSize);
    // Written as a subtraction behind a guard, so that no sum of offset and size is formed. In a
    // file of 1000 bytes, 20 bytes at offset 980 pass and at 981 fail.
    if (offset > file.size() || size > file.size() - offset) {
        if (error)
            *error = "The data of tag " + e.tag() + " " + std::to_string(e.number) +
                     text(" (%llu bytes at offset %llu) lie beyond the end of the file", size, offset);
        return false;
    }
    *data = file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    return true;
}

} // namespace ruvex
