// TiffRead.cpp -- reading the directory chain of a TIFF file into records, every count and offset
// checked against the file size first.
#include "core/File.h"
#include "core/Tiff.h"

#include <os/ByteOrder.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

namespace {

bool intel(std::uint16_t format)
{
    // Any value but TIFF_INTEL counts as big-endian. ReadHeader stores only the two known marks,
    // so in practice the other case is TIFF_MOTOROLA.
    return format == TIFF_INTEL;
}

// The number is 42 for the bytes 2A 00 in Intel order and for 00 2A in Motorola order, whatever
// the host's own order is.
std::uint16_t load16(std::span<const std::byte> b, std::size_t at, std::uint16_t format)
{
    return intel(format) ? os::loadLE16(b, at) : os::loadBE16(b, at);
}

std::uint32_t load32(std::span<const std::byte> b, std::size_t at, std::uint16_t format)
{
    return intel(format) ? os::loadLE32(b, at) : os::loadBE32(b, at);
}

// The dump takes 32-bit numbers, so SHORT arrays are copied into a wider temporary. It lives until
// the end of the calling statement, long enough for the span that DumpAppendIFD receives.
std::vector<std::uint32_t> widened(const std::vector<std::uint16_t>& values)
{
    return std::vector<std::uint32_t>(values.begin(), values.end());
}

} // namespace

// Returns the handle, or -1 with status set to TIFF_OPEN_FAILED. The file name is stored before
// the attempt and stays after a failure, while fileHandle and fileAttributes change only on
// success.
int Tiff::Open(const char* path, int mode)
{
    if (!path) {
        status = TIFF_OPEN_FAILED;
        return -1;
    }
    fileName = std::string(path);
    int attributes = -1;
    const int handle = FILE_open(path, mode, &attributes);
    if (handle < 0) {
        status = TIFF_OPEN_FAILED;
        return -1;
    }
    fileHandle = handle;
    fileAttributes = attributes;
    status = TIFF_OK;
    return handle;
}

// The result is -1 in every case, so a caller can assign it to its own handle variable. The member
// is cleared only if it is this handle that was closed.
int Tiff::Close(int handle)
{
    FILE_close(handle);
    if (handle == fileHandle)
        fileHandle = -1;
    return -1;
}

// Finds the size by seeking to the end, then goes back to the start. A failed seek gives size 0,
// with which the bounds checks in Read and CreateBLOCK refuse everything. The size comes from a
// signed 32-bit position and so never exceeds INT32_MAX.
int Tiff::ReadSize(int handle)
{
    const std::int32_t end = FILE_lseek(handle, 0, 2);
    fileSize = end < 0 ? 0 : static_cast<std::uint32_t>(end);
    FILE_lseek(handle, 0, 0);
    return 1;
}

// Returns 1 on success and otherwise the error status. It leaves the file at byte 4, exactly where
// ReadIFDOffset expects the offset of the first directory.
int Tiff::ReadHeader(int handle)
{
    std::array<std::byte, 4> b{};
    FILE_lseek(handle, 0, 0);
    if (FILE_read(handle, b.data(), 4) != 4) {
        status = TIFF_NOT_TIFF;
        return status;
    }
    // The byte order is not known yet, but each of the two TIFF marks, "II" and "MM", consists of
    // two equal bytes, so either order of loading gives the same number.
    const std::uint16_t order = os::loadLE16(b, 0);
    if (order != TIFF_INTEL && order != TIFF_MOTOROLA) {
        status = TIFF_NOT_TIFF;
        return status;
    }
    format = order;
    readFormat = order;
    // The version is the first number that depends on the byte order, so format has to be set
    // before this load.
    const std::uint16_t v = load16(b, 2, format);
    if (v != 42 && v != 50) {
        status = TIFF_BAD_VERSION;
        return status;
    }
    version = v;
    DumpAppendHeader();
    return 1;
}

// Reads at the current position without seeking, so it must follow directly after ReadHeader or
// after the last entry of a directory. A short read returns 0 like the regular end of the chain,
// but leaves TIFF_NOT_TIFF in status.
std::uint32_t Tiff::ReadIFDOffset(int handle)
{
    std::array<std::byte, 4> b{};
    if (FILE_read(handle, b.data(), 4) != 4) {
        status = TIFF_NOT_TIFF;
        DumpAppendIFDOffset(0);
        return 0;
    }
    const std::uint32_t offset = load32(b, 0, format);
    DumpAppendIFDOffset(offset);
    return offset;
}

int Tiff::ReadIFDNum(int handle, std::uint32_t offset, std::uint16_t& count)
{
    std::array<std::byte, 2> b{};
    // The seek takes a signed 32-bit position. An offset above INT32_MAX would turn negative in
    // the cast, so it is refused first.
    if (offset > INT32_MAX || FILE_lseek(handle, static_cast<std::int32_t>(offset), 0) < 0 ||
        FILE_read(handle, b.data(), 2) != 2) {
        status = TIFF_NOT_TIFF;
        return status;
    }
    count = load16(b, 0, format);
    entryTotal = static_cast<std::uint16_t>(entryTotal + count);
    DumpAppendIFDCount(count);
    return 1;
}

// Reads the next 12 bytes in sequence: tag at 0, type at 2, count at 4 and the value field at 8.
// Read relies on the file position standing at the following entry afterwards.
int Tiff::ReadIFDEntry(int handle, TiffIFDEntryStruct& entry)
{
    std::array<std::byte, 12> b{};
    if (FILE_read(handle, b.data(), 12) != 12) {
        status = TIFF_NOT_TIFF;
        return status;
    }
    entry.tag = load16(b, 0, format);
    entry.type = load16(b, 2, format);
    entry.count = load32(b, 4, format);
    const std::span<const std::byte> field = std::span<const std::byte>(b).subspan(8, 4);
    // The value field in host order: SHORTs each in their half, one number, or the bytes as stored.
    const bool shortsInline = entry.type == TIFF_SHORT && entry.count <= 2;
    // Up to two SHORTs fit into the field and are loaded one by one. The Motorola bytes 00 08 00
    // 10 with count 2 become 0x00100008: the first value, 8, in the low half and the second, 16,
    // in the high half. One 32-bit load would give 0x00080010, and GetWORD would return 16. With
    // count 1 the two spare bytes are kept as they are.
    if (shortsInline)
        entry.value = static_cast<std::uint32_t>(load16(field, 0, format)) |
                      (entry.count == 2 ? static_cast<std::uint32_t>(load16(field, 2, format)) << 16
                                        : static_cast<std::uint32_t>(os::loadLE16(field, 2)) << 16);
    else if ((entry.type == TIFF_ASCII && entry.count > 4) || entry.type == TIFF_SHORT ||
             entry.type == TIFF_LONG || entry.type == TIFF_RATIONAL)
        entry.value = load32(field, 0, format);
    else
        entry.value = os::loadLE32(field, 0);
    return 1;
}

// Fetches size bytes from offset, still in the file's byte order; the callers convert them. It
// returns nothing for a size of 0, a range outside the file, a spent budget or a failed read. The
// sum is formed in 64 bits, since 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the
// check.
std::optional<std::vector<std::byte>> Tiff::CreateBLOCK(int handle, std::uint32_t offset, std::uint32_t size)
{
    // Checked before anything is allocated: a block never reaches past the file.
    if (size == 0 || static_cast<std::uint64_t>(offset) + size > fileSize)
        return std::nullopt;
    // Entries of many directories may all point at one large block. A file of honest directories
    // holds each value once, so a few times its size is more than any needs; beyond that a small
    // file could make the reader hold gigabytes.
    const std::uint64_t limit = 4ull * fileSize + 65536;
    // For a file of 10,000 bytes the limit is 40,000 + 65,536 = 105,536 bytes, summed over
    // successive calls. The size is counted before the read, so a block that then fails uses up
    // budget too.
    if (fetchedBytes + size > limit)
        return std::nullopt;
    fetchedBytes += size;
    // Blocks are fetched in the middle of walking a directory, so the position is remembered here
    // and restored below, even after a failed read. Without that the next ReadIFDEntry would go on
    // behind the block.
    const std::int32_t here = FILE_lseek(handle, 0, 1);
    std::vector<std::byte> block(size);
    const bool ok =
        FILE_lseek(handle, static_cast<std::int32_t>(offset), 0) >= 0 &&
        FILE_read(handle, block.data(), static_cast<std::int32_t>(size)) == static_cast<std::int32_t>(size);
    if (here >= 0)
        FILE_lseek(handle, here, 0);
    if (!ok)
        return std::nullopt;
    return block;
}

// The first SHORT is in the low half for both byte orders, because ReadIFDEntry put it there.
std::uint16_t Tiff::GetWORD(const TiffIFDEntryStruct& entry) const
{
    return static_cast<std::uint16_t>(entry.value & 0xFFFF);
}

std::uint32_t Tiff::GetLONG(const TiffIFDEntryStruct& entry) const
{
    return entry.value;
}

// Up to two values come from the entry itself, without touching the file; more are read from the
// offset in entry.value. A count of 0 gives an empty array and is no error. A failed fetch gives
// no array and sets TIFF_NO_MEMORY.
std::optional<std::vector<std::uint16_t>> Tiff::GetWORDArray(int handle, const TiffIFDEntryStruct& entry)
{
    std::vector<std::uint16_t> out;
    if (entry.count <= 2) {
        if (entry.count >= 1)
            out.push_back(static_cast<std::uint16_t>(entry.value & 0xFFFF));
        if (entry.count == 2)
            out.push_back(static_cast<std::uint16_t>(entry.value >> 16));
        return out;
    }
    // The product is tested in 64 bits before the 32-bit one is used below: a count of 0x80000001
    // times 2 would wrap to 2, and a tiny block would then be indexed far past its end.
    if (static_cast<std::uint64_t>(entry.count) * 2 > fileSize) {
        status = TIFF_NO_MEMORY;
        return std::nullopt;
    }
    auto block = CreateBLOCK(handle, entry.value, entry.count * 2);
    if (!block) {
        status = TIFF_NO_MEMORY;
        return std::nullopt;
    }
    out.resize(entry.count);
    for (std::uint32_t i = 0; i < entry.count; ++i)
        out[i] = load16(*block, 2 * i, format);
    return out;
}

// Only one LONG fits into the entry, so two or more already lie at the offset in entry.value. A
// count of 0 gives an empty array.
std::optional<std::vector<std::uint32_t>> Tiff::GetLONGArray(int handle, const TiffIFDEntryStruct& entry)
{
    if (entry.count == 1)
        return std::vector<std::uint32_t>{entry.value};
    if (entry.count == 0)
        return std::vector<std::uint32_t>{};
    // Checked in 64 bits for the same reason as in GetWORDArray: 0x40000001 times 4 would wrap to
    // 4.
    if (static_cast<std::uint64_t>(entry.count) * 4 > fileSize) {
        status = TIFF_NO_MEMORY;
        return std::nullopt;
    }
    auto block = CreateBLOCK(handle, entry.value, entry.count * 4);
    if (!block) {
        status = TIFF_NO_MEMORY;
        return std::nullopt;
    }
    std::vector<std::uint32_t> out(entry.count);
    for (std::uint32_t i = 0; i < entry.count; ++i)
        out[i] = load32(*block, 4 * i, format);
    return out;
}

Rational Tiff::GetRATIONAL(int handle, const TiffIFDEntryStruct& entry)
{
    auto block = CreateBLOCK(handle, entry.value, 8);
    if (!block) {
        status = TIFF_NO_MEMORY;
        return Rational{};
    }
    return Rational{load32(*block, 0, format), load32(*block, 4, format)};
}

std::optional<std::vector<Rational>> Tiff::GetRATIONALArray(int handle, const TiffIFDEntryStruct& entry)
{
    // Unlike the SHORT and LONG arrays, a count of 0 is treated as a failure here and sets the
    // status.
    if (entry.count == 0 || static_cast<std::uint64_t>(entry.count) * 8 > fileSize) {
        status = TIFF_NO_MEMORY;
        return std::nullopt;
    }
    auto block = CreateBLOCK(handle, entry.value, entry.count * 8);
    if (!block) {
        status = TIFF_NO_MEMORY;
        return std::nullopt;
    }
    std::vector<Rational> out(entry.count);
    for (std::uint32_t i = 0; i < entry.count; ++i)
        out[i] = Rational{load32(*block, 8 * i, format), load32(*block, 8 * i + 4, format)};
    return out;
}

std::optional<std::string> Tiff::GetASCII(int handle, const TiffIFDEntryStruct& entry)
{
    // An entry without characters yields no string but leaves status alone, in contrast to a block
    // that can't be read.
    if (entry.count == 0)
        return std::nullopt;
    if (entry.count <= 4) {
        std::array<std::byte, 4> field{};
        // Undoes the little-endian load in ReadIFDEntry, which brings the characters back in file
        // order: "ABC" with its NUL was held as 0x00434241 and is stored again as 41 42 43 00. The
        // length is limited by count, as four characters may fill the field without a NUL.
        os::storeLE32(field, 0, entry.value);
        const char* chars = reinterpret_cast<const char*>(field.data());
        return std::string(chars, strnlen(chars, entry.count));
    }
    auto block = CreateBLOCK(handle, entry.value, entry.count);
    if (!block) {
        status = TIFF_NO_MEMORY;
        return std::nullopt;
    }
    // The string ends at its first NUL, or after count bytes when the file gave none.
    const char* chars = reinterpret_cast<const char*>(block->data());
    return std::string(chars, strnlen(chars, block->size()));
}

// Resets the state, reads size and header, then follows the chain of directories, one record in
// stdDir for each. The size has to come before the directories, because the bounds checks use it.
// Records filled before an error are not removed here. The result is the status, which may report
// a value that could not be fetched although the walk went on to the end.
int Tiff::Read(int handle)
{
    ResetFileVars();
    fileHandle = handle;
    ReadSize(handle);
    if (ReadHeader(handle) != 1)
        return status;
    std::uint32_t offset = ReadIFDOffset(handle);
    // Offsets of the directories read so far. A chain that points back to one of them would
    // otherwise be read again and again until the directory limit.
    std::set<std::uint32_t> visited;
    while (offset != 0) {
        visited.insert(offset);
        // fileNumIFDStdDir counts the directory being filled as well, so its index is one less.
        const int dir = fileNumIFDStdDir - 1;
        std::uint16_t n = 0;
        if (ReadIFDNum(handle, offset, n) != 1)
            return status;
        // The entries must lie inside the file before any is parsed.
        if (static_cast<std::uint64_t>(offset) + 2 + 12ull * n > fileSize) {
            // With 10 entries at offset 8 the directory ends at 8 + 2 + 120 = 130, and a file of
            // 129 bytes is refused. The four bytes of the next offset are not part of this sum;
            // ReadIFDOffset notices itself when they are missing.
            status = TIFF_NOT_TIFF;
            return status;
        }
        for (std::uint16_t i = 0; i < n; ++i) {
            TiffIFDEntryStruct entry;
            if (ReadIFDEntry(handle, entry) != 1)
                return status;
            // An error here means that the record index was not valid. A value that can't be
            // fetched doesn't stop the loop; it only leaves its mark in status.
            if (const int parsed = ParseIFDStdDir(handle, entry, dir); parsed != 1) {
                status = parsed;
                return status;
            }
        }
        // Has to wait until all entries are parsed, since the class is judged from the fields of
        // the record.
        DumpAppendTIFFClass(dir);
        // The position is now right behind the last entry, where the offset of the next directory
        // is stored.
        std::uint32_t next = ReadIFDOffset(handle);
        // Past the end, back to a directory already read, or beyond the directory limit: the chain ends.
        if (next >= fileSize || visited.count(next) || fileNumIFDStdDir >= TIFF_MAX_DIRECTORIES)
            next = 0;
        // The count is stored before ReAllocStdTiff is called for the next directory, while dir
        // still names the current record.
        stdDir[dir].EntryCount = n;
        if (next != 0 && ReAllocStdTiff() != 1)
            return status;
        offset = next;
    }
    // The samples of the first directory must fit into the file. Without BitsPerSample or
    // StripOffsets there are no samples to check (and the directory is not TIFF anyway).
    const TiffIFDStdDirStruct& first = stdDir[0];
    if (!first.BitsPerSample.empty() && !first.StripOffsets.values.empty()) {
        // Multiplied in 64 bits, as width times length can exceed 32 bits. For 1024 by 1024 pixels
        // with one 16-bit sample this is 1,048,576 * 2 = 2,097,152 bytes, to which the offset of
        // the first strip is added.
        const std::uint64_t samples = static_cast<std::uint64_t>(first.ImageWidth) * first.ImageLength;
        const std::uint64_t bytes = samples * (first.BitsPerSample[0] / 8) * first.SamplesPerPixel;
        if (bytes + first.StripOffsets.values[0] > fileSize)
            status = TIFF_NOT_TIFF;
    }
    return status;
}

// A tag without a field is only reported. The result is always 1, so unknown tags never end the
// reading.
int Tiff::ParseIFDCustomDir(int /*handle*/, const TiffIFDEntryStruct& entry, int /*dir*/)
{
    DumpAppendIFD(TiffTagReportName(entry.tag), entry);
    return 1;
}

// Reads one entry's value into a field of the record when the entry has the field's type (an entry
// of another type is left out), and adds it to the dump.
struct Tiff::EntryFields {
    // The members are filled in the order of declaration: tiff, handle and entry are given by
    // ParseIFDStdDir, and name, isShort and isLong are then derived from entry, so they must stay
    // below it. The references bind the object to a single call.
    Tiff& tiff;
    int handle;
    const TiffIFDEntryStruct& entry;
    const char* name = TiffTagReportName(entry.tag);
    bool isShort = entry.type == TIFF_SHORT, isLong = entry.type == TIFF_LONG;

    void short16(std::uint16_t& field)
    {
        if (!isShort)
            return;
        field = tiff.GetWORD(entry);
        tiff.DumpAppendIFD(name, entry);
    }
    void long32(std::uint32_t& field)
    {
        if (!isLong)
            return;
        field = tiff.GetLONG(entry);
        tiff.DumpAppendIFD(name, entry);
    }
    void shortOrLong(std::uint32_t& field)
    {
        if (!isShort && !isLong)
            return;
        // A SHORT must go through GetWORD, because the high half of its value may hold spare bytes
        // from the file that would spoil the number.
        field = isShort ? tiff.GetWORD(entry) : tiff.GetLONG(entry);
        tiff.DumpAppendIFD(name, entry);
    }
    void shortArray(std::vector<std::uint16_t>& field)
    {
        if (!isShort)
            return;
        // Cleared first, so that a failed fetch leaves an empty array and not the values of an
        // earlier entry with the same tag.
        field.clear();
        if (auto values = tiff.GetWORDArray(handle, entry))
            field = std::move(*values);
        tiff.DumpAppendIFD(name, entry, widened(field));
    }
    // Accepts both widths and stores the values as 32-bit numbers, while type remembers which
    // width the file used.
    void offsetArray(TiffOffsetArray& field)
    {
        if (!isShort && !isLong)
            return;
        field = TiffOffsetArray{};
        if (isShort) {
            if (auto values = tiff.GetWORDArray(handle, entry)) {
                field.type = TIFF_SHORT;
                field.values.assign(values->begin(), values->end());
            }
        } else if (auto values = tiff.GetLONGArray(handle, entry)) {
            field.type = TIFF_LONG;
            field.values = std::move(*values);
        }
        // An empty list, from a count of 0 or a failed fetch, has type 0, so type and values
        // always agree.
        if (field.values.empty())
            field.type = 0;
        tiff.DumpAppendIFD(name, entry, field.values);
    }
    void ascii(std::optional<std::string>& field)
    {
        if (entry.type != TIFF_ASCII)
            return;
        // If there is no string, the field is emptied, an earlier value included, and the null
        // pointer passed on keeps the entry out of the dump.
        field = tiff.GetASCII(handle, entry);
        tiff.DumpAppendIFD(name, entry, field ? &*field : nullptr);
    }
    void rational(Rational& field)
    {
        if (entry.type != TIFF_RATIONAL)
            return;
        field = tiff.GetRATIONAL(handle, entry);
        tiff.DumpAppendIFD(name, entry, std::span<const Rational>(&field, 1));
    }
    // The array must have room for n values. An entry with more is cut to the first n; one with
    // fewer, or a failed fetch, leaves the other elements as they were. The dump shows just the
    // values kept.
    void rationals(Rational* field, std::size_t n)
    {
        if (entry.type != TIFF_RATIONAL)
            return;
        std::vector<Rational> kept;
        if (auto values = tiff.GetRATIONALArray(handle, entry)) {
            kept.assign(values->begin(),
                        values->begin() + static_cast<std::ptrdiff_t>(std::min(n, values->size())));
            std::copy(kept.begin(), kept.end(), field);
        }
        tiff.DumpAppendIFD(name, entry, std::span<const Rational>(kept));
    }
    void pageNumber(std::uint16_t* field)
    {
        if (!isShort)
            return;
        std::vector<std::uint16_t> values;
        if (auto read = tiff.GetWORDArray(handle, entry))
            values = std::move(*read);
        // The field has room for two numbers, so further ones appear in the dump but are not
        // stored.
        for (std::size_t i = 0; i < 2 && i < values.size(); ++i)
            field[i] = values[i];
        tiff.DumpAppendIFD(name, entry, widened(values));
    }
    void colorTable(TiffIFDStdDirStruct& d)
    {
        if (!isShort)
            return;
        if (entry.count == 0) {
            // No levels stored: derive them from the sample range; the count stays 0, so the
            // derived table is never written back.
            d.ColorTable[0] = d.MinSampleValue;
            // For a MaxSampleValue of 4095 the last element is 4095 / 1 = 4095, the one before it
            // 2047 and the one before that 1365. The divisor goes down to 1 and never reaches 0.
            // Both sample limits must already be in the record, which holds when the entries are
            // sorted by tag, as TIFF demands.
            for (int i = 1; i < TIFF_COLOR_TABLE_SIZE; ++i)
                d.ColorTable[i] = static_cast<std::uint16_t>(d.MaxSampleValue / (TIFF_COLOR_TABLE_SIZE - i));
            tiff.DumpAppendIFD(name, entry);
            return;
        }
        // The value field and the count are kept as the entry gave them, even if there are more
        // levels than ColorTable can take; the copy below stops at TIFF_COLOR_TABLE_SIZE.
        d.ColorTableValue = entry.value;
        d.ColorTableCount = entry.count;
        std::vector<std::uint16_t> values;
        if (auto read = tiff.GetWORDArray(handle, entry)) {
            values = std::move(*read);
            std::copy_n(values.begin(), std::min<std::size_t>(values.size(), TIFF_COLOR_TABLE_SIZE),
                        d.ColorTable);
        }
        tiff.DumpAppendIFD(name, entry, widened(values));
    }

    bool baselineTag(TiffIFDStdDirStruct& d);
    bool extensionTag(TiffIFDStdDirStruct& d);
};

// The tags of the baseline image description; false for any other tag.
bool Tiff::EntryFields::baselineTag(TiffIFDStdDirStruct& d)
{
    // The result tells whether the tag is known, not whether a value was stored: a known tag of
    // the wrong type still returns true and so doesn't reach ParseIFDCustomDir. When a tag occurs
    // twice, the later entry is applied over the earlier one.
    switch (entry.tag) {
    case TAG_SubIFDs:
    case TAG_FreeOffsets:
    case TAG_FreeByteCounts:
        break; // known, but kept in no field and left out of the dump
    case TAG_NewSubfileType:
        long32(d.NewSubfileType);
        break;
    case TAG_SubfileType:
        short16(d.SubfileType);
        break;
    case TAG_ImageWidth:
        shortOrLong(d.ImageWidth);
        break;
    case TAG_ImageLength:
        shortOrLong(d.ImageLength);
        break;
    case TAG_BitsPerSample:
        shortArray(d.BitsPerSample);
        break;
    case TAG_Compression:
        short16(d.Compression);
        break;
    case TAG_PhotometricInterpretation:
        short16(d.PhotometricInterpretation);
        break;
    case TAG_Thresholding:
        short16(d.Thresholding);
        break;
    case TAG_CellWidth:
        short16(d.CellWidth);
        break;
    case TAG_CellLength:
        short16(d.CellLength);
        break;
    case TAG_FillOrder:
        short16(d.FillOrder);
        break;
    case TAG_DocumentName:
        ascii(d.DocumentName);
        break;
    case TAG_ImageDescription:
        ascii(d.ImageDescription);
        break;
    case TAG_Make:
        ascii(d.Make);
        break;
    case TAG_Model:
        ascii(d.Model);
        break;
    case TAG_StripOffsets:
        offsetArray(d.StripOffsets);
        break;
    case TAG_Orientation:
        short16(d.Orientation);
        break;
    case TAG_SamplesPerPixel:
        short16(d.SamplesPerPixel);
        break;
    case TAG_RowsPerStrip:
        long32(d.RowsPerStrip);
        break;
    case TAG_StripByteCounts:
        offsetArray(d.StripByteCounts);
        break;
    case TAG_MinSampleValue:
        short16(d.MinSampleValue);
        break;
    case TAG_MaxSampleValue:
        short16(d.MaxSampleValue);
        break;
    case TAG_XResolution:
        rational(d.XResolution);
        break;
    case TAG_YResolution:
        rational(d.YResolution);
        break;
    case TAG_PlanarConfiguration:
        short16(d.PlanarConfiguration);
        break;
    default:
        return false;
    }
    return true;
}

// The tags of the extensions and of the scanner's own records; false for any other tag.
bool Tiff::EntryFields::extensionTag(TiffIFDStdDirStruct& d)
{
    // Asked only for tags that baselineTag didn't know, with the same meaning of the result.
    switch (entry.tag) {
    case TAG_PageName:
        ascii(d.PageName);
        break;
    case TAG_XPosition:
        rational(d.XPosition);
        break;
    case TAG_YPosition:
        rational(d.YPosition);
        break;
    case TAG_GrayResponseUnit:
        short16(d.GrayResponseUnit);
        break;
    case TAG_GrayResponseCurve:
        shortArray(d.GrayResponseCurve);
        break;
    case TAG_Group3Options:
        long32(d.Group3Options);
        break;
    case TAG_Group4Options:
        long32(d.Group4Options);
        break;
    case TAG_ResolutionUnit:
        short16(d.ResolutionUnit);
        break;
    case TAG_PageNumber:
        pageNumber(d.PageNumber);
        break;
    case TAG_ColorResponseUnit:
        short16(d.ColorResponseUnit);
        break;
    case TAG_ColorResponseCurve:
        shortArray(d.ColorResponseCurve);
        break;
    case TAG_Software:
        ascii(d.Software);
        break;
    case TAG_DateTime:
        ascii(d.DateTime);
        break;
    case TAG_Artist:
        ascii(d.Artist);
        break;
    case TAG_HostComputer:
        ascii(d.HostComputer);
        break;
    case TAG_Predictor:
        short16(d.Predictor);
        break;
    case TAG_WhitePoint:
        // The number passed here and for the next tag is the limit on what is copied into the
        // record: an entry with three values for this one keeps the first two.
        rationals(d.WhitePoint, 2);
        break;
    case TAG_PrimaryChromaticities:
        rationals(d.PrimaryChromaticities, 6);
        break;
    case TAG_ColorMap:
        shortArray(d.ColorMap);
        break;
    case TAG_TileWidth:
        shortOrLong(d.TileWidth);
        break;
    case TAG_TileLength:
        shortOrLong(d.TileLength);
        break;
    case TAG_TileOffsets:
        offsetArray(d.TileOffsets);
        break;
    case TAG_TileByteCounts:
        offsetArray(d.TileByteCounts);
        break;
    case TAG_FileTag:
        // DumpAppendTIFFClass looks at this field before anything else when it names the class of
        // the directory.
        long32(d.FileTag);
        break;
    case TAG_ScalePixel:
        rational(d.ScalePixel);
        break;
    case TAG_ColorTable:
        colorTable(d);
        break;
    case TAG_LabName:
        ascii(d.LabName);
        break;
    case TAG_SampleInfo:
        ascii(d.SampleInfo);
        break;
    case TAG_PrepDate:
        ascii(d.PrepDate);
        break;
    case TAG_PrepTime:
        ascii(d.PrepTime);
        break;
    case TAG_FileUnits:
        ascii(d.FileUnits);
        break;
    default:
        return false;
    }
    return true;
}

// Returns 1 for any entry once the index is valid, whether its value was stored, skipped or only
// reported. The index is checked before stdDir is accessed.
int Tiff::ParseIFDStdDir(int handle, const TiffIFDEntryStruct& entry, int dir)
{
    if (!validDir(dir))
        return TIFF_NO_MEMORY;
    EntryFields fields{*this, handle, entry};
    TiffIFDStdDirStruct& d = stdDir[dir];
    // The second switch runs only if the first didn't know the tag, and the custom handler only if
    // neither did, so an entry is handled once.
    if (fields.baselineTag(d) || fields.extensionTag(d))
        return 1;
    return ParseIFDCustomDir(handle, entry, dir);
}
