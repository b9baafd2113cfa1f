// TiffWrite.cpp -- laying out and writing the records as a TIFF file: header, samples, directories, values.
#include "core/File.h"
#include "core/Tiff.h"

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <os/FileLookup.h>
#include <os/Root.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes the TIFF directories held in `stdDir` to a new file, with blank samples or with samples
// copied from the open source file. WriteNew and WriteCopy both go through writeSequence, which
// first fixes where samples and directories will lie and then writes header, first offset, samples
// and blank directories in file order. WriteFullIFD goes back and fills the directories in, while
// WriteIFDEntry appends values too long for an entry behind them. The steps share the file
// position and report through `status`, which later steps overwrite, and `writeError`, which keeps
// the first failure.
bool g_writeSync = true;

// With rows of 3000 bytes a chunk holds 1048576 / 3000 = 349 rows; a row longer than this still
// makes a chunk of one row.
constexpr std::uint64_t kChunkBytes = 1 << 20;

// `v` is a native number; every format other than TIFF_INTEL is stored high byte first.
void store16(std::span<std::byte> b, std::size_t at, std::uint16_t v, std::uint16_t format)
{
    format == TIFF_INTEL ? os::storeLE16(b, at, v) : os::storeBE16(b, at, v);
}

void store32(std::span<std::byte> b, std::size_t at, std::uint32_t v, std::uint16_t format)
{
    format == TIFF_INTEL ? os::storeLE32(b, at, v) : os::storeBE32(b, at, v);
}

// A short write counts as a failure. The size is cast to 32 bits, so callers must keep `b` within
// INT32_MAX bytes.
bool writeBytes(int handle, std::span<const std::byte> b)
{
    return FILE_write(handle, b.data(), static_cast<std::int32_t>(b.size())) ==
           static_cast<std::int32_t>(b.size());
}

std::uint32_t valueSize(std::uint16_t type)
{
    switch (type) {
    case TIFF_ASCII:
        return 1;
    case TIFF_SHORT:
        return 2;
    case TIFF_LONG:
        return 4;
    case TIFF_RATIONAL:
        return 8;
    default:
        return 0;
    }
}

// Copies the bytes out because `values` need not be aligned for a 32-bit read. `index` counts
// words, so index 1 of a rational is its denominator.
std::uint32_t word32(const void* values, std::size_t index)
{
    std::uint32_t v;
    std::memcpy(&v, static_cast<const std::byte*>(values) + index * 4, 4);
    return v;
}

std::uint16_t word16(const void* values, std::size_t index)
{
    std::uint16_t v;
    std::memcpy(&v, static_cast<const std::byte*>(values) + index * 2, 2);
    return v;
}

} // namespace

// Writes one 12-byte entry at the current position: tag at 0, type at 2, count at 4, and at 8
// either the values themselves or their file offset. On success the position is just behind the
// entry, so calls in a row fill a directory. `values` holds `count` numbers in native byte order.
int Tiff::WriteIFDEntry(int handle, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                        const void* values, std::uint16_t outFormat)
{
    // A handle of -1, which WriteGetIFDNum uses for its counting passes, writes nothing but does
    // change `status`.
    if (handle == -1) {
        status = TIFF_NO_FILE;
        return TIFF_NO_FILE;
    }
    const std::uint32_t size = valueSize(type);
    if (size == 0)
        return 1;
    std::array<std::byte, 12> e{};
    store16(e, 0, tag, outFormat);
    store16(e, 2, type, outFormat);
    store32(e, 4, count, outFormat);
    // Widened to 64 bits first: 8 * 536870912 would wrap to 0 in 32 bits and pass for a value that
    // fits the entry.
    const std::uint64_t total = static_cast<std::uint64_t>(size) * count;
    // Up to four bytes sit left-aligned in the entry and the rest stays zero: two SHORTs land at 8
    // and 10, a single one at 8.
    if (total <= 4) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (type == TIFF_ASCII)
                e[8 + i] = static_cast<const std::byte*>(values)[i];
            else if (type == TIFF_SHORT)
                store16(e, 8 + 2 * i, word16(values, i), outFormat);
            else
                store32(e, 8, word32(values, 0), outFormat);
        }
    } else {
        // Longer values go to the end of the file; the entry points there.
        std::vector<std::byte> data(total);
        // Rationals are stored as separate 32-bit words: one rational has a total of 8 and so
        // takes two rounds of the last loop.
        if (type == TIFF_ASCII)
            std::memcpy(data.data(), values, total);
        else if (type == TIFF_SHORT)
            for (std::uint32_t i = 0; i < count; ++i)
                store16(data, 2 * i, word16(values, i), outFormat);
        else
            for (std::uint32_t i = 0; i < total / 4; ++i)
                store32(data, 4 * i, word32(values, i), outFormat);
        // The values go behind everything written so far, then the position returns to the entry's
        // slot. This relies on WriteBlankIFD having reserved the directories; without that, the
        // end of the file would lie inside the directory being filled.
        const std::int32_t here = FILE_lseek(handle, 0, 1);
        const std::int32_t end = FILE_lseek(handle, 0, 2);
        if (here < 0 || end < 0 || end + total > INT32_MAX || !writeBytes(handle, data) ||
            FILE_lseek(handle, here, 0) < 0) {
            status = TIFF_NOT_TIFF;
            // The first failure is kept here because the next successful entry sets `status` back
            // to TIFF_OK.
            writeError = writeError ? writeError : TIFF_NOT_TIFF;
            return status;
        }
        store32(e, 8, static_cast<std::uint32_t>(end), outFormat);
    }
    if (!writeBytes(handle, e)) {
        status = TIFF_NOT_TIFF;
        writeError = writeError ? writeError : TIFF_NOT_TIFF;
        return status;
    }
    status = TIFF_OK;
    return TIFF_OK;
}

// Counts by running WriteIFDStdDir without a file. Directory 0 also takes the entries of the
// directory GetZQoldIFDDir names, just as WriteFullIFD writes them; the two must agree, or the
// reserved space does not match the entries.
int Tiff::WriteGetIFDNum(int dir)
{
    int n = WriteIFDStdDir(-1, format, dir, 0);
    const int old = GetZQoldIFDDir();
    if (dir == 0 && old > 0)
        n += WriteIFDStdDir(-1, format, old, 0);
    return n;
}

// Lays the file out before anything is written: samples from byte 8 on, behind the header and the
// first offset of 4 bytes each, then the directories. `stdDir` itself is changed, since
// writeSamples and WriteFullIFD take their positions from it.
void Tiff::WriteSetupStructs()
{
    std::uint64_t data = 8;
    const int n = static_cast<int>(stdDir.size());
    for (int k = 0; k < n; ++k) {
        if (!IsWrittenDir(k))
            continue;
        TiffIFDStdDirStruct& d = stdDir[k];
        const std::uint64_t bits = d.BitsPerSample.empty() ? 0 : d.BitsPerSample[0];
        const std::uint64_t samples = d.SamplesPerPixel == 0 ? 1 : d.SamplesPerPixel;
        if (d.ImageWidth >= 1 && d.ImageLength >= 1 && bits >= 1 && d.StripOffsets.type == TIFF_LONG &&
            !d.StripOffsets.values.empty()) {
            // The old offset has to be saved before it is replaced: writeSamples reads the source
            // from it.
            d.SourceDataOffset = d.StripOffsets.values[0];
            d.StripOffsets.values[0] = static_cast<std::uint32_t>(data);
        }
        // For example, 100 by 50 pixels of one 16-bit sample take 2 * 1 * 50 * 100 = 10000 bytes,
        // so the next image starts at 10008.
        data += bits / 8 * samples * d.ImageLength * d.ImageWidth;
        // Positions in the file are 32-bit: a layout beyond them cannot be written.
        if (data > INT32_MAX) {
            // The error stays set, so writeSequence writes nothing after this layout.
            writeError = TIFF_NOT_TIFF;
            data = 8;
        }
    }
    const TiffIFDStdDirStruct* previous = nullptr;
    for (int k = 0; k < n; ++k) {
        if (!IsWrittenDir(k))
            continue;
        TiffIFDStdDirStruct& d = stdDir[k];
        d.WriteEntryCount = static_cast<std::uint16_t>(WriteGetIFDNum(k));
        if (!previous) {
            d.LinkOffset = 4;
            d.IfdOffset = static_cast<std::uint32_t>(data);
        } else {
            // A directory is 2 bytes of count, 12 per entry and 4 of link. With 10 entries at
            // 10008 the next one starts at 10134, and its LinkOffset, 10130, is the link field
            // that closes the previous directory.
            d.IfdOffset = previous->IfdOffset + 12u * previous->WriteEntryCount + 6;
            d.LinkOffset = d.IfdOffset - 4;
        }
        previous = &d;
    }
}

int Tiff::WriteHeader(int handle, std::uint16_t outFormat)
{
    status = TIFF_OK;
    std::array<std::byte, 4> b{};
    const std::byte order{static_cast<unsigned char>(outFormat == TIFF_MOTOROLA ? 'M' : 'I')};
    b[0] = b[1] = order;
    // 42 is the TIFF signature, stored in the chosen order: 49 49 2A 00 for Intel, 4D 4D 00 2A for
    // Motorola.
    store16(b, 2, 42, outFormat);
    if (!writeBytes(handle, b)) {
        status = TIFF_NOT_TIFF;
        writeError = writeError ? writeError : status;
    }
    return status;
}

int Tiff::Write1stOffset(int handle, std::uint16_t outFormat)
{
    std::array<std::byte, 4> b{};
    store32(b, 0, stdDir.empty() ? 0 : stdDir[0].IfdOffset, outFormat);
    if (!writeBytes(handle, b)) {
        status = TIFF_NOT_TIFF;
        writeError = writeError ? writeError : status;
        return status;
    }
    return 1;
}

int Tiff::WriteBlankOffset(int handle, std::uint16_t /*outFormat*/)
{
    const std::array<std::byte, 4> zero{};
    if (!writeBytes(handle, zero)) {
        status = TIFF_NOT_TIFF;
        writeError = writeError ? writeError : status;
        return status;
    }
    return 1;
}

// Reserves the room WriteSetupStructs gave each directory, so that long values appended later land
// behind all of them. Counts and links are zero until WriteFullIFD fills them in; the link of the
// last directory stays zero and ends the chain.
int Tiff::WriteBlankIFD(int handle, std::uint16_t outFormat)
{
    const auto fail = [&] {
        status = TIFF_NOT_TIFF;
        writeError = writeError ? writeError : status;
        return status;
    };
    if (FILE_lseek(handle, 0, 2) < 0)
        return fail();
    std::array<std::byte, 12> blank{};
    store16(blank, 2, TIFF_LONG, outFormat);
    store32(blank, 4, 1, outFormat);
    const std::array<std::byte, 4> zero{};
    for (int k = 0; k < static_cast<int>(stdDir.size()); ++k) {
        if (!IsWrittenDir(k))
            continue;
        const int n = WriteGetIFDNum(k);
        if (!writeBytes(handle, std::span(zero).first(2)))
            return fail();
        for (int i = 0; i < n; ++i)
            if (!writeBytes(handle, blank))
                return fail();
        if (!writeBytes(handle, zero))
            return fail();
    }
    if (!writeBytes(handle, zero))
        return fail();
    return 1;
}

// Links each directory from the one before, or from byte 4 for the first, then writes its count,
// which leaves the position at the first entry for WriteIFDStdDir. Failed entries are not checked
// one by one; they come back through `writeError`.
int Tiff::WriteFullIFD(int handle, std::uint16_t outFormat)
{
    const auto fail = [&] {
        status = TIFF_NOT_TIFF;
        writeError = writeError ? writeError : status;
        return status;
    };
    const int old = GetZQoldIFDDir();
    for (int k = 0; k < static_cast<int>(stdDir.size()); ++k) {
        if (!IsWrittenDir(k))
            continue;
        const TiffIFDStdDirStruct& d = stdDir[k];
        std::array<std::byte, 4> link{};
        store32(link, 0, d.IfdOffset, outFormat);
        if (FILE_lseek(handle, static_cast<std::int32_t>(d.LinkOffset), 0) < 0 || !writeBytes(handle, link))
            return fail();
        if (d.IfdOffset == 0)
            break;
        std::array<std::byte, 2> count{};
        store16(count, 0, static_cast<std::uint16_t>(WriteGetIFDNum(k)), outFormat);
        if (FILE_lseek(handle, static_cast<std::int32_t>(d.IfdOffset), 0) < 0 || !writeBytes(handle, count))
            return fail();
        WriteIFDStdDir(handle, outFormat, k, 0);
        if (k == 0 && old > 0)
            WriteIFDStdDir(handle, outFormat, old, 0);
    }
    return writeError ? writeError : status;
}

int Tiff::WriteSeek2Data(int handle, int dir)
{
    if (!validDir(dir))
        return 1;
    FILE_lseek(handle,
               static_cast<std::int32_t>(std::min<std::uint32_t>(stdDir[dir].SourceDataOffset, INT32_MAX)),
               0);
    return 0;
}

int Tiff::WriteDATA(int handle, std::uint16_t outFormat)
{
    return writeSamples(handle, outFormat, true);
}

int Tiff::WriteDATA(int handle)
{
    return writeSamples(handle, format, false);
}

// Appends the samples of each written directory in the order WriteSetupStructs laid them out;
// without `copy` the same number of bytes goes out as zeros. `handle` is the new file,
// `fileHandle` the source.
int Tiff::writeSamples(int handle, std::uint16_t outFormat, bool copy)
{
    const auto fail = [&] {
        status = TIFF_NOT_TIFF;
        writeError = writeError ? writeError : status;
        return status;
    };
    if (FILE_lseek(handle, 0, 2) < 0)
        return fail();
    // Samples of the source are in the byte order it was read with (Intel when none was read).
    const std::uint16_t sourceFormat = readFormat == TIFF_MOTOROLA ? TIFF_MOTOROLA : TIFF_INTEL;
    for (int k = 0; k < static_cast<int>(stdDir.size()); ++k) {
        if (!IsWrittenDir(k))
            continue;
        const TiffIFDStdDirStruct& d = stdDir[k];
        const std::uint64_t bits = d.BitsPerSample.empty() ? 0 : d.BitsPerSample[0];
        const std::uint64_t samples = d.SamplesPerPixel == 0 ? 1 : d.SamplesPerPixel;
        const std::uint64_t rowBytes = d.ImageWidth * samples * bits / 8;
        if (rowBytes == 0 || d.ImageLength == 0)
            continue;
        // This also keeps `bytes` below within 32 bits, as no chunk writes more than the whole
        // image.
        if (rowBytes * d.ImageLength > INT32_MAX)
            return fail();
        // Chunks of whole rows up to a mebibyte: every chunk costs a seek, a read and a write, and
        // in 64 KiB chunks those calls took longer than the copying itself.
        const std::uint64_t rows = std::clamp<std::uint64_t>(kChunkBytes / rowBytes, 1, 65535);
        // A copy reads every byte it writes into the chunk, so only blank samples clear it first:
        // clearing it on a copy cost a third of our own time copying a large gel.
        const std::size_t chunkBytes = static_cast<std::size_t>(rows * rowBytes);
        const auto buffer = std::make_unique_for_overwrite<std::byte[]>(chunkBytes);
        const std::span<std::byte> chunk(buffer.get(), chunkBytes);
        if (!copy)
            std::fill(chunk.begin(), chunk.end(), std::byte{0});
        const bool swap = copy && bits / 8 * samples == 2 && sourceFormat != outFormat;
        std::uint64_t source = d.SourceDataOffset;
        for (std::uint64_t row = 0; row < d.ImageLength; row += rows) {
            // The last chunk may be shorter: 1000 rows in chunks of 349 go as 349, 349 and 302.
            const std::uint64_t n = std::min<std::uint64_t>(rows, d.ImageLength - row);
            const auto bytes = static_cast<std::int32_t>(n * rowBytes);
            if (copy) {
                // A short read of the source fails the write instead of filling the image with zeros.
                if (source + bytes > INT32_MAX ||
                    FILE_lseek(fileHandle, static_cast<std::int32_t>(source), 0) < 0 ||
                    FILE_read(fileHandle, chunk.data(), bytes) != bytes)
                    return fail();
                source += static_cast<std::uint64_t>(bytes);
                if (swap)
                    for (std::int32_t i = 0; i + 1 < bytes; i += 2)
                        std::swap(chunk[static_cast<std::size_t>(i)], chunk[static_cast<std::size_t>(i) + 1]);
            }
            if (!writeBytes(handle, std::span(chunk).first(static_cast<std::size_t>(bytes))))
                return fail();
        }
    }
    return 1;
}

// Returns -1 when the target cannot be opened or committed, otherwise the first write error or,
// without one, the last `status`. That is why the return values of the single steps are not looked
// at.
int Tiff::writeSequence(const char* path, std::uint16_t outFormat, bool copySamples)
{
    if (!path || !*path) {
        status = TIFF_OPEN_FAILED;
        return -1;
    }
    // An existing file whose name differs only in case becomes the target, so no second file
    // appears beside it.
    fs::path target = os::hostPath(path);
    if (auto found = os::findFileNoCase(target))
        target = *found;
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    // The write bits are tested here because taking over a name needs rights to the folder, not to
    // the file: a read-only file would otherwise be replaced.
    if ((exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)) || !fs::is_directory(folder, ec)) {
        status = TIFF_OPEN_FAILED;
        return -1;
    }
    // The file is laid out in a temporary file beside the target, which takes the target's name
    // only when every step succeeded: a failed write leaves the old file, and a copy onto the file
    // it reads from still reads the old samples through the handle it holds.
    os::AtomicFile out(target);
    if (!out.ok()) {
        status = TIFF_OPEN_FAILED;
        return -1;
    }
    out.setSync(g_writeSync);
    const int handle = out.descriptor();
    writeError = 0;
    // Write1stOffset points the header at directory 0, so that one has to be among the written
    // ones.
    if (!IsWrittenDir(0)) {
        writeError = TIFF_NOT_TIFF;
    } else {
        WriteSetupStructs();
        if (!writeError) {
            WriteHeader(handle, outFormat);
            Write1stOffset(handle, outFormat);
            if (copySamples)
                WriteDATA(handle, outFormat);
            else
                writeSamples(handle, outFormat, false);
            WriteBlankIFD(handle, outFormat);
            WriteFullIFD(handle, outFormat);
        }
    }
    int result = writeError ? writeError : status;
    if (result == TIFF_OK && !out.commit())
        result = TIFF_OPEN_FAILED;
    writeError = 0;
    status = result;
    return result == TIFF_OPEN_FAILED ? -1 : result;
}

// The flag is shared by all Tiff objects and is read when a write starts.
void TIFF_SetWriteSync(int sync)
{
    g_writeSync = sync != 0;
}

int Tiff::WriteNew(const char* path, std::uint16_t outFormat)
{
    return writeSequence(path, outFormat, false);
}

int Tiff::WriteCopy(const char* path, std::uint16_t outFormat)
{
    return writeSequence(path, outFormat, true);
}
