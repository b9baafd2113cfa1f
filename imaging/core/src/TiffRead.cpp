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

// Reads a TIFF file's chain of directories into the stdDir records. Read measures the file, takes
// the byte order from the header, then decodes each directory's 12-byte entries with ReadIFDEntry
// and lets ParseIFDStdDir store them by tag. Values too big for an entry are fetched by
// CreateBLOCK, which checks them against fileSize and puts the file position back, since the entry
// loop reads straight on. So fileSize and format must be set before any entry or value is read. A
// value that cannot be fetched sets status while parsing goes on; a broken header or directory
// ends the read.
bool intel(std::uint16_t format)
{
    return format == TIFF_INTEL;
}

std::uint16_t load16(std::span<const std::byte> b, std::size_t at, std::uint16_t format)
{
    return intel(format) ? os::loadLE16(b, at) : os::loadBE16(b, at);
}

std::uint32_t load32(std::span<const std::byte> b, std::size_t at, std::uint16_t format)
{
    return intel(format) ? os::loadLE32(b, at) : os::loadBE32(b, at);
}

std::vector<std::uint32_t> widened(const std::vector<std::uint16_t>& values)
{
    return std::vector<std::uint32_t>(values.begin(), values.end());
}

} // namespace

// Returns the handle, or -1 with status TIFF_OPEN_FAILED. A failed open leaves the handle and
// attributes of an earlier one in place.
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

// The result is -1 whatever FILE_close did, so it can be assigned straight to a handle variable.
// fileHandle is forgotten only when it is the handle being closed.
int Tiff::Close(int handle)
{
    FILE_close(handle);
    if (handle == fileHandle)
        fileHandle = -1;
    return -1;
}

// A failed seek counts as size 0, which makes CreateBLOCK refuse every block. The length comes
// from a signed 32-bit offset, so fileSize never exceeds INT32_MAX; the casts in CreateBLOCK rely
// on that.
int Tiff::ReadSize(int handle)
{
    const std::int32_t end = FILE_lseek(handle, 0, 2);
    fileSize = end < 0 ? 0 : static_cast<std::uint32_t>(end);
    FILE_lseek(handle, 0, 0);
    return 1;
}

int Tiff::ReadHeader(int handle)
{
    std::array<std::byte, 4> b{};
    FILE_lseek(handle, 0, 0);
    if (FILE_read(handle, b.data(), 4) != 4) {
        status = TIFF_NOT_TIFF;
        return status;
    }
    // The two TIFF marks, II and MM, are each one byte doubled, so they read the same in either
    // order and can be loaded before the order is known.
    const std::uint16_t order = os::loadLE16(b, 0);
    if (order != TIFF_INTEL && order != TIFF_MOTOROLA) {
        status = TIFF_NOT_TIFF;
        return status;
    }
    format = order;
    readFormat = order;
    const std::uint16_t v = load16(b, 2, format);
    if (v != 42 && v != 50) {
        status = TIFF_BAD_VERSION;
        return status;
    }
    version = v;
    DumpAppendHeader();
    return 1;
}

// Takes the four bytes at the current position, so it must be called right after the header or
// right after a directory's last entry. A short read gives 0, the same as the end of the chain,
// but also sets status.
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
    // FILE_lseek takes a signed 32-bit offset, so a larger one is refused before the cast could
    // turn it negative.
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

// Whether value holds the data itself or a file offset depends on type and count. The getters
// decide that again with the same limits: two SHORTs, one LONG or four characters fit in the
// entry.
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
    // Two SHORTs 8 and 16 give 0x00100008 from a file of either byte order, so unpacking them
    // later needs no format. With count 1 the upper half just holds the unused bytes.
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

// Returns a copy of the bytes, or nothing for an empty, overlong or unreadable block. The end is
// summed in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the check.
std::optional<std::vector<std::byte>> Tiff::CreateBLOCK(int handle, std::uint32_t offset, std::uint32_t size)
{
    // Checked before anything is allocated: a block never reaches past the file.
    if (size == 0 || static_cast<std::uint64_t>(offset) + size > fileSize)
        return std::nullopt;
    // Entries of many directories may all point at one large block. A file of honest directories
    // holds each value once, so a few times its size is more than any needs; beyond that a small
    // file could make the reader hold gigabytes.
    const std::uint64_t limit = 4ull * fileSize + 65536;
    // A 1000-byte file may fetch 4 * 1000 + 65536 = 69536 bytes in all, counting blocks whose read
    // then fails.
    if (fetchedBytes + size > limit)
        return std::nullopt;
    fetchedBytes += size;
    // Read steps through the entries in sequence, so the place after the current entry is saved
    // here and restored whether or not the block could be read.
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

std::uint16_t Tiff::GetWORD(const TiffIFDEntryStruct& entry) const
{
    return static_cast<std::uint16_t>(entry.value & 0xFFFF);
}

std::uint32_t Tiff::GetLONG(const TiffIFDEntryStruct& entry) const
{
    return entry.value;
}

// Up to two values come from the entry itself: 0x00100008 unpacks to 8, then 16. Count 0 gives an
// empty array, distinct from nullopt, which means the fetch failed and status is set.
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
    // Tested in 64 bits so that count * 2 below cannot wrap: 0x80000001 * 2 would come out as 2,
    // and the loop would run past the block.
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

std::optional<std::vector<std::uint32_t>> Tiff::GetLONGArray(int handle, const TiffIFDEntryStruct& entry)
{
    if (entry.count == 1)
        return std::vector<std::uint32_t>{entry.value};
    if (entry.count == 0)
        return std::vector<std::uint32_t>{};
    // The same guard for four-byte values: 0x40000001 * 4 would wrap to 4.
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

// A rational takes eight bytes and never fits in the entry, so value is an offset even for count
// 1. One pair is read whatever the count says. Failure sets status and returns a default Rational,
// which ParseIFDStdDir still stores.
Rational Tiff::GetRATIONAL(int handle, const TiffIFDEntryStruct& entry)
{
    auto block = CreateBLOCK(handle, entry.value, 8);
    if (!block) {
        status = TIFF_NO_MEMORY;
        return Rational{};
    }
    return Rational{load32(*block, 0, format), load32(*block, 4, format)};
}

// Unlike in the SHORT and LONG versions, count 0 is a failure here, so a returned vector holds at
// least one value.
std::optional<std::vector<Rational>> Tiff::GetRATIONALArray(int handle, const TiffIFDEntryStruct& entry)
{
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
    // No characters means no string, but status is left alone.
    if (entry.count == 0)
        return std::nullopt;
    if (entry.count <= 4) {
        std::array<std::byte, 4> field{};
        // ReadIFDEntry loaded these bytes little-endian whatever the file's order, so storing them
        // the same way restores file order: the bytes U, S, A, NUL with count 4 become "USA".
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

// Returns the final status. After an early return the entries parsed so far stay in stdDir, so
// check the result before using the records.
int Tiff::Read(int handle)
{
    ResetFileVars();
    fileHandle = handle;
    ReadSize(handle);
    if (ReadHeader(handle) != 1)
        return status;
    std::uint32_t offset = ReadIFDOffset(handle);
    // Without this set, a chain that links A to B and back to A would be read again and again
    // until the directory limit.
    std::set<std::uint32_t> visited;
    while (offset != 0) {
        visited.insert(offset);
        // The newest record receives this directory. ReAllocStdTiff makes room for the next one
        // below, only once another directory is known to follow.
        const int dir = fileNumIFDStdDir - 1;
        std::uint16_t n = 0;
        if (ReadIFDNum(handle, offset, n) != 1)
            return status;
        // The entries must lie inside the file before any is parsed.
        if (static_cast<std::uint64_t>(offset) + 2 + 12ull * n > fileSize) {
            // A directory at offset 8 with 10 entries needs 8 + 2 + 120 = 130 bytes. The four-byte
            // link after the entries is not in the sum; if it is cut off, ReadIFDOffset ends the
            // chain and sets status.
            status = TIFF_NOT_TIFF;
            return status;
        }
        for (std::uint16_t i = 0; i < n; ++i) {
            TiffIFDEntryStruct entry;
            if (ReadIFDEntry(handle, entry) != 1)
                return status;
            if (ParseIFDStdDir(handle, entry, dir) != 1)
                return status;
        }
        DumpAppendTIFFClass(dir);
        std::uint32_t next = ReadIFDOffset(handle);
        // Past the end, back to a directory already read, or beyond the directory limit: the chain ends.
        if (next >= fileSize || visited.count(next) || fileNumIFDStdDir >= TIFF_MAX_DIRECTORIES)
            next = 0;
        stdDir[dir].EntryCount = n;
        if (next != 0 && ReAllocStdTiff() != 1)
            return status;
        offset = next;
    }
    // The samples of the first directory must fit into the file. Without BitsPerSample or
    // StripOffsets there are no samples to check (and the directory is not TIFF anyway).
    const TiffIFDStdDirStruct& first = stdDir[0];
    if (!first.BitsPerSample.empty() && !first.StripOffsets.values.empty()) {
        const std::uint64_t samples = static_cast<std::uint64_t>(first.ImageWidth) * first.ImageLength;
        // For 100 by 50 pixels of one 16-bit sample this is 5000 * 2 = 10000 bytes; with the first
        // strip at offset 8 the file must have 10008.
        const std::uint64_t bytes = samples * (first.BitsPerSample[0] / 8) * first.SamplesPerPixel;
        if (bytes + first.StripOffsets.values[0] > fileSize)
            status = TIFF_NOT_TIFF;
    }
    return status;
}

// Tags without a field in the record are only reported, and the 1 lets the directory go on.
int Tiff::ParseIFDCustomDir(int /*handle*/, const TiffIFDEntryStruct& entry, int /*dir*/)
{
    DumpAppendIFD(TiffTagReportName(entry.tag), entry);
    return 1;
}

// Stores one entry in record dir through the small helpers below, one for each shape of field. A
// helper that meets a type it does not take leaves the field as it was, reports nothing and still
// returns 1. Only a dir out of range gives another result and so stops Read.
int Tiff::ParseIFDStdDir(int handle, const TiffIFDEntryStruct& entry, int dir)
{
    if (!validDir(dir)) {
        status = TIFF_NO_MEMORY;
        return TIFF_NO_MEMORY;
    }
    TiffIFDStdDirStruct& d = stdDir[dir];
    const char* name = TiffTagReportName(entry.tag);
    const std::uint16_t type = entry.type;
    const bool isShort = type == TIFF_SHORT, isLong = type == TIFF_LONG;

    auto short16 = [&](std::uint16_t& field) {
        if (!isShort)
            return 1;
        field = GetWORD(entry);
        DumpAppendIFD(name, entry);
        return 1;
    };
    auto long32 = [&](std::uint32_t& field) {
        if (!isLong)
            return 1;
        field = GetLONG(entry);
        DumpAppendIFD(name, entry);
        return 1;
    };
    auto shortOrLong = [&](std::uint32_t& field) {
        if (!isShort && !isLong)
            return 1;
        // A SHORT must go through GetWORD, because the upper half of value can hold stray bytes.
        field = isShort ? GetWORD(entry) : GetLONG(entry);
        DumpAppendIFD(name, entry);
        return 1;
    };
    auto shortArray = [&](std::vector<std::uint16_t>& field) {
        if (!isShort)
            return 1;
        // Cleared first, so a failed fetch leaves an empty array and not the values of an earlier
        // entry with the same tag.
        field.clear();
        if (auto values = GetWORDArray(handle, entry))
            field = std::move(*values);
        DumpAppendIFD(name, entry, widened(field));
        return 1;
    };
    // Keeps the stored width in type beside the widened values, so the two kinds can still be told
    // apart.
    auto offsetArray = [&](TiffOffsetArray& field) {
        if (!isShort && !isLong)
            return 1;
        field = TiffOffsetArray{};
        if (isShort) {
            if (auto values = GetWORDArray(handle, entry)) {
                field.type = TIFF_SHORT;
                field.values.assign(values->begin(), values->end());
            }
        } else if (auto values = GetLONGArray(handle, entry)) {
            field.type = TIFF_LONG;
            field.values = std::move(*values);
        }
        // Type 0 marks an array without values, whether the count was 0 or the fetch failed.
        if (field.values.empty())
            field.type = 0;
        DumpAppendIFD(name, entry, field.values);
        return 1;
    };
    auto ascii = [&](std::optional<std::string>& field) {
        if (type != TIFF_ASCII)
            return 1;
        field = GetASCII(handle, entry);
        DumpAppendIFD(name, entry, field ? &*field : nullptr);
        return 1;
    };
    auto rational = [&](Rational& field) {
        if (type != TIFF_RATIONAL)
            return 1;
        field = GetRATIONAL(handle, entry);
        DumpAppendIFD(name, entry, std::span<const Rational>(&field, 1));
        return 1;
    };
    // At most n values are taken, so that field cannot overflow: ten values for WhitePoint keep
    // the first two. With fewer than n, the remaining elements stay as they were.
    auto rationals = [&](Rational* field, std::size_t n) {
        if (type != TIFF_RATIONAL)
            return 1;
        std::vector<Rational> kept;
        if (auto values = GetRATIONALArray(handle, entry)) {
            kept.assign(values->begin(),
                        values->begin() + static_cast<std::ptrdiff_t>(std::min(n, values->size())));
            std::copy(kept.begin(), kept.end(), field);
        }
        DumpAppendIFD(name, entry, std::span<const Rational>(kept));
        return 1;
    };

    switch (entry.tag) {
    case TAG_SubIFDs:
    case TAG_FreeOffsets:
    case TAG_FreeByteCounts:
        return 1;
    case TAG_NewSubfileType:
        return long32(d.NewSubfileType);
    case TAG_SubfileType:
        return short16(d.SubfileType);
    case TAG_ImageWidth:
        return shortOrLong(d.ImageWidth);
    case TAG_ImageLength:
        return shortOrLong(d.ImageLength);
    case TAG_BitsPerSample:
        return shortArray(d.BitsPerSample);
    case TAG_Compression:
        return short16(d.Compression);
    case TAG_PhotometricInterpretation:
        return short16(d.PhotometricInterpretation);
    case TAG_Thresholding:
        return short16(d.Thresholding);
    case TAG_CellWidth:
        return short16(d.CellWidth);
    case TAG_CellLength:
        return short16(d.CellLength);
    case TAG_FillOrder:
        return short16(d.FillOrder);
    case TAG_DocumentName:
        return ascii(d.DocumentName);
    case TAG_ImageDescription:
        return ascii(d.ImageDescription);
    case TAG_Make:
        return ascii(d.Make);
    case TAG_Model:
        return ascii(d.Model);
    case TAG_StripOffsets:
        return offsetArray(d.StripOffsets);
    case TAG_Orientation:
        return short16(d.Orientation);
    case TAG_SamplesPerPixel:
        return short16(d.SamplesPerPixel);
    case TAG_RowsPerStrip:
        return long32(d.RowsPerStrip);
    case TAG_StripByteCounts:
        return offsetArray(d.StripByteCounts);
    case TAG_MinSampleValue:
        return short16(d.MinSampleValue);
    case TAG_MaxSampleValue:
        return short16(d.MaxSampleValue);
    case TAG_XResolution:
        return rational(d.XResolution);
    case TAG_YResolution:
        return rational(d.YResolution);
    case TAG_PlanarConfiguration:
        return short16(d.PlanarConfiguration);
    case TAG_PageName:
        return ascii(d.PageName);
    case TAG_XPosition:
        return rational(d.XPosition);
    case TAG_YPosition:
        return rational(d.YPosition);
    case TAG_GrayResponseUnit:
        return short16(d.GrayResponseUnit);
    case TAG_GrayResponseCurve:
        return shortArray(d.GrayResponseCurve);
    case TAG_Group3Options:
        return long32(d.Group3Options);
    case TAG_Group4Options:
        return long32(d.Group4Options);
    case TAG_ResolutionUnit:
        return short16(d.ResolutionUnit);
    case TAG_PageNumber: {
        if (!isShort)
            return 1;
        std::vector<std::uint16_t> values;
        if (auto read = GetWORDArray(handle, entry))
            values = std::move(*read);
        // Two page numbers at most are stored; a longer list is still reported whole, and a
        // shorter one leaves the rest of the field alone.
        for (std::size_t i = 0; i < 2 && i < values.size(); ++i)
            d.PageNumber[i] = values[i];
        DumpAppendIFD(name, entry, widened(values));
        return 1;
    }
    case TAG_ColorResponseUnit:
        return short16(d.ColorResponseUnit);
    case TAG_ColorResponseCurve:
        return shortArray(d.ColorResponseCurve);
    case TAG_Software:
        return ascii(d.Software);
    case TAG_DateTime:
        return ascii(d.DateTime);
    case TAG_Artist:
        return ascii(d.Artist);
    case TAG_HostComputer:
        return ascii(d.HostComputer);
    case TAG_Predictor:
        return short16(d.Predictor);
    case TAG_WhitePoint:
        return rationals(d.WhitePoint, 2);
    case TAG_PrimaryChromaticities:
        return rationals(d.PrimaryChromaticities, 6);
    case TAG_ColorMap:
        return shortArray(d.ColorMap);
    case TAG_TileWidth:
        return shortOrLong(d.TileWidth);
    case TAG_TileLength:
        return shortOrLong(d.TileLength);
    case TAG_TileOffsets:
        return offsetArray(d.TileOffsets);
    case TAG_TileByteCounts:
        return offsetArray(d.TileByteCounts);
    case TAG_FileTag:
        return long32(d.FileTag);
    case TAG_ScalePixel:
        return rational(d.ScalePixel);
    case TAG_ColorTable: {
        if (!isShort)
            return 1;
        if (entry.count == 0) {
            // No levels stored: derive them from the sample range; the count stays 0, so the
            // derived table is never written back.
            d.ColorTable[0] = d.MinSampleValue;
            // The divisor falls from the table size minus one to 1, so the last level is
            // MaxSampleValue itself. The sample range is whatever the record holds at this point,
            // so it counts only if its entries came earlier.
            for (int i = 1; i < TIFF_COLOR_TABLE_SIZE; ++i)
                d.ColorTable[i] = static_cast<std::uint16_t>(d.MaxSampleValue / (TIFF_COLOR_TABLE_SIZE - i));
            DumpAppendIFD(name, entry);
            return 1;
        }
        // Value and count are kept as stored, even when the levels cannot be fetched or outnumber
        // the table.
        d.ColorTableValue = entry.value;
        d.ColorTableCount = entry.count;
        std::vector<std::uint16_t> values;
        if (auto read = GetWORDArray(handle, entry)) {
            values = std::move(*read);
            std::copy_n(values.begin(), std::min<std::size_t>(values.size(), TIFF_COLOR_TABLE_SIZE),
                        d.ColorTable);
        }
        DumpAppendIFD(name, entry, widened(values));
        return 1;
    }
    case TAG_LabName:
        return ascii(d.LabName);
    case TAG_SampleInfo:
        return ascii(d.SampleInfo);
    case TAG_PrepDate:
        return ascii(d.PrepDate);
    case TAG_PrepTime:
        return ascii(d.PrepTime);
    case TAG_FileUnits:
        return ascii(d.FileUnits);
    default:
        return ParseIFDCustomDir(handle, entry, dir);
    }
}
