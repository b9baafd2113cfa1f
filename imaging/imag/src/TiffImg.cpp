// TiffImg.cpp -- a gel or TIFF file as an image: directories parsed once, samples served from a
// mapping of the whole file, or read in chunks of whole rows when it cannot be mapped.
#include "imag/TiffImg.h"

#include <core/File.h>
#include <core/MemoryStatus.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

// Opens a TIFF file, checks that its samples form one plain block of rows, and serves rectangles
// of them. The constructor runs openHeader, readHeader, setIFDDir, parseHeader and closeHeader in
// that order, since each step relies on the header and handle left by the one before. The file is
// then opened again and mapped if the caller asked for it. From there dataPtr decides the path:
// when set, reads and writes go to MemImg, and when null they seek in fileHandle, which openData
// must have opened. fileHandle serves the header first and the samples later.
IMPLEMENT_DYNCREATE(TiffImg, FileImg)

namespace {

/// Raised by the header steps; the constructor turns it into error 3.
struct HeaderFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Bytes read per chunk when the file is not mapped.
constexpr std::int64_t kChunkBytes = 2048000;

// snprintf ends the field with a NUL even when it cuts, so a 20-byte field keeps at most 19
// characters. An absent string leaves an empty field.
template <std::size_t N>
void copyField(char (&field)[N], const std::optional<std::string>& text)
{
    // A longer directory string is cut to its field: the record has no room for more.
    std::snprintf(field, N, "%s", text ? text->c_str() : "");
}

/// Opens `path` for writing where allowed and read-only otherwise, so an image on read-only media
/// still opens; returns the handle (-1 on failure) and sets `fileAccess` only on success.
int openPreferWrite(const std::string& path, int& fileAccess)
{
    int access = -1;
    int handle = FILE_open(path.c_str(), FILE_MODE_READWRITE, &access);
    if (handle == -1)
        handle = FILE_open(path.c_str(), FILE_MODE_READ, &access);
    // Reduces the reported access to two values: 2 for writable, 0 for the rest. The constructor
    // picks the mapping's protection from it.
    if (handle != -1)
        fileAccess = access == 2 ? 2 : 0;
    return handle;
}

} // namespace

TiffImg::TiffImg()
{
    Init();
}

// Does not let a std::exception out: a failed header leaves an object with an empty path and error
// set. With map 0 no handle stays open, and openData has to be called before samples are read.
TiffImg::TiffImg(const char* path, int map, int)
{
    Init();
    try {
        if (!path)
            throw HeaderFailure("no path");
        filePath = path;
        openHeader();
        readHeader();
        setIFDDir(0);
        parseHeader();
        // Some steps set error and return instead of throwing, so it is tested here. An empty
        // path, for example, passes openHeader quietly, then readHeader finds no header and sets
        // the error.
        if (error != 0)
            throw HeaderFailure("header");
        // Must come before the file is opened for its samples, because both uses share fileHandle.
        closeHeader();
    } catch (const std::exception&) {
        filePath.clear();
        // Replaces the more exact code a step may have set, such as IMG_ERR_FILE or
        // IMG_ERR_HEADER; callers see one code for a header that failed.
        error = IMG_ERR_MISSING;
        // openHeader drops the header when the open fails, so a header still present here normally
        // goes with a handle that needs closing.
        if (header) {
            header->Close(fileHandle);
            fileHandle = -1;
            header.reset();
        }
        return;
    }
    if (!map)
        return;
    fileHandle = openPreferWrite(filePath, fileAccess);
    if (fileHandle == -1) {
        error = IMG_ERR_MISSING;
        return;
    }
    struct stat st { };
    // Leaving here, or after a failed mmap, is not an error: the handle stays open and dataPtr
    // unset, so samples are read through the file.
    if (fstat(fileHandle, &st) != 0 || st.st_size <= 0)
        return;
    // The protection has to match how the file was opened, as a shared writable mapping of a
    // read-only descriptor is refused. MAP_SHARED carries writes through dataPtr to the file
    // itself.
    const int protection = fileAccess == 2 ? PROT_READ | PROT_WRITE : PROT_READ;
    void* view = mmap(nullptr, static_cast<std::size_t>(st.st_size), protection, MAP_SHARED, fileHandle, 0);
    if (view == MAP_FAILED)
        return;
    dataPtr = view;
    dataSize = static_cast<std::uint64_t>(st.st_size);
    // The same descriptor as fileHandle, not a second one, so it must not be closed separately.
    mappingHandle = fileHandle;
    memoryMapped = 1;
}

TiffImg::~TiffImg()
{
    // Has to happen here: the base destructors close the handle and free ownBlock, but do not
    // release a mapping.
    unmap();
    // Storing the result replaces the closed handle, so the FileImg destructor, which closes
    // fileHandle again, does not see the old number.
    fileHandle = FILE_close(fileHandle);
    fileAccess = -1;
    locked = 0;
    header.reset();
}

void TiffImg::unmap()
{
    // munmap needs the length given to mmap, so dataSize is cleared after the call and must not
    // change while the file is mapped. Clearing memoryMapped makes a second call harmless.
    if (memoryMapped && dataPtr)
        munmap(dataPtr, static_cast<std::size_t>(dataSize));
    if (memoryMapped) {
        dataPtr = nullptr;
        dataSize = 0;
        mappingHandle = -1;
        memoryMapped = 0;
    }
}

void TiffImg::Init()
{
    ifdIndex = 0;
    header.reset();
}

// With both lists empty, reads stop with IMG_ERR_MISSING. The mapping and the file handle are left
// as they are.
void TiffImg::DeInit()
{
    info.bitsPerSample.clear();
    info.stripOffsets.clear();
    Init();
}

void TiffImg::setIFDDir(std::int16_t index)
{
    if (!header || fileHandle == -1) {
        error = IMG_ERR_MISSING;
        return;
    }
    // An index outside the directories is ignored without an error, and the earlier choice stays.
    if (index >= 0 && index < header->getFileNumIFDStdDir())
        ifdIndex = index;
}

void TiffImg::newHeader()
{
    // Assigning destroys any earlier Tiff object, so its file should be closed first.
    header = std::make_unique<Tiff>();
}

void TiffImg::openHeader()
{
    if (filePath.empty())
        return;
    newHeader();
    fileHandle = header->Open(filePath.c_str(), FILE_MODE_READ);
    if (fileHandle == -1) {
        // Dropping the header tells the constructor's cleanup that there is nothing to close.
        header.reset();
        error = IMG_ERR_MISSING;
        throw HeaderFailure("open");
    }
}

// Expects an open header; calling it without one sets an error, even on an image that is otherwise
// in order. It also returns ifdIndex to 0, so later reads start from the first strip.
void TiffImg::closeHeader()
{
    if (header && fileHandle != -1) {
        fileHandle = header->Close(fileHandle);
        header.reset();
        ifdIndex = 0;
        return;
    }
    error = IMG_ERR_MISSING;
}

void TiffImg::readHeader()
{
    if (!header || fileHandle == -1) {
        error = IMG_ERR_MISSING;
        return;
    }
    if (header->Read(fileHandle) != TIFF_OK) {
        error = IMG_ERR_FILE;
        throw HeaderFailure("read");
    }
}

// Fills a local record and hands it over in the last statement, so a refused file leaves the
// image's own record untouched. Besides copying fields, it refuses layouts that the row arithmetic
// in getData and setData could not address.
void TiffImg::parseHeader()
{
    if (!header || fileHandle == -1 || !header->getStdDir()) {
        error = IMG_ERR_MISSING;
        return;
    }
    const auto refuse = [this](const char* why) {
        error = IMG_ERR_HEADER;
        throw HeaderFailure(why);
    };
    ImgInfo record;
    getImgInfo(record);
    const TiffIFDStdDirStruct& d0 = header->getStdDir()[0];
    // 1 stands for big-endian (Motorola) files. setData compares against this value to decide
    // whether samples must be swapped before writing.
    record.format = header->getFormat() == TIFF_MOTOROLA ? 1 : 0;
    record.originalFormat = record.format;
    std::snprintf(record.fileName, sizeof record.fileName, "%s", filePath.c_str());
    record.fileSize = header->getFileSize();
    record.width = static_cast<std::int32_t>(d0.ImageWidth);
    record.height = static_cast<std::int32_t>(d0.ImageLength);
    record.samplesPerPixel = static_cast<std::int16_t>(d0.SamplesPerPixel);
    record.planarConfiguration = d0.PlanarConfiguration;
    record.photoInterpretation = d0.PhotometricInterpretation;
    record.maxSampleValue = d0.MaxSampleValue;
    record.minSampleValue = d0.MinSampleValue;
    record.xResolution = d0.XResolution;
    record.yResolution = d0.YResolution;
    record.resolutionUnit = d0.ResolutionUnit;
    record.orientation = d0.Orientation;
    record.xPosition = d0.XPosition;
    record.yPosition = d0.YPosition;
    record.compression = d0.Compression;
    copyField(record.make, d0.Make);
    copyField(record.model, d0.Model);
    copyField(record.software, d0.Software);
    copyField(record.artist, d0.Artist);
    copyField(record.dateTime, d0.DateTime);

    const int zq = header->GetZQIFDDir();
    // Without that directory the scale is 1/1, and the unit, preparation and colour table fields
    // are not filled here.
    if (zq < 0) {
        record.dataType = 0;
        record.scalePixel = Rational{1, 1};
    } else {
        const TiffIFDStdDirStruct& dz = header->getStdDir()[zq];
        record.dataType = static_cast<std::int32_t>(dz.FileTag);
        record.scalePixel = dz.ScalePixel;
        copyField(record.fileUnits, dz.FileUnits);
        copyField(record.prepTime, dz.PrepTime);
        copyField(record.prepDate, dz.PrepDate);
        copyField(record.labName, dz.LabName);
        copyField(record.sampleInfo, dz.SampleInfo);
        std::copy_n(dz.ColorTable, 16, record.colorTable);
        record.colorTableOffset = dz.ColorTableValue;
        record.colorTableCount = dz.ColorTableCount;
    }

    record.bitsPerSample.clear();
    record.stripOffsets.clear();
    if (d0.BitsPerSample.empty())
        refuse("no BitsPerSample");
    record.bitsPerSample = d0.BitsPerSample;
    record.bitsPerSampleCount = static_cast<std::uint32_t>(d0.BitsPerSample.size());
    // The samples are served in place: only 8- and 16-bit samples in one uncompressed block of
    // whole rows can be.
    const std::uint16_t bits = record.bitsPerSample[0];
    if (bits != 8 && bits != 16)
        refuse("sample width");
    if (record.maxSampleValue == 0)
        record.maxSampleValue = static_cast<std::uint16_t>(2u << (record.bitsPerSample[0] - 1));
    if (record.minSampleValue == 0xFFFF)
        record.minSampleValue = 0;
    if (d0.StripOffsets.values.empty())
        refuse("no StripOffsets");
    record.stripOffsets = d0.StripOffsets.values;
    record.stripCount = static_cast<std::uint32_t>(record.stripOffsets.size());
    record.firstStripOffset = record.stripOffsets[0];

    if (record.width <= 0 || record.height <= 0 || record.samplesPerPixel <= 0)
        refuse("size");
    // An absent Compression tag counts as uncompressed, which is the TIFF default.
    if (d0.Compression != TIFF_ABSENT16 && d0.Compression != 1)
        refuse("compressed");
    if (!d0.TileOffsets.values.empty() || d0.TileWidth != 0)
        refuse("tiled");
    // Separate planes matter just with several samples per pixel; with one, both layouts are the
    // same.
    if (d0.PlanarConfiguration == 2 && record.samplesPerPixel > 1)
        refuse("planes");
    const std::uint64_t block =
        static_cast<std::uint64_t>(record.width) * record.height * record.samplesPerPixel * (bits / 8);
    // Several strips are accepted when each ends where the next begins, since they then read as
    // one block. Offsets 8, 4008 and 8008 with counts of 4000 pass; a second offset of 4010 is
    // refused.
    if (record.stripOffsets.size() > 1) {
        const auto& counts = d0.StripByteCounts.values;
        if (counts.size() != record.stripOffsets.size())
            refuse("strips without byte counts");
        // Stops before the last strip, which has no successor to compare with; the file size test
        // below covers the end of the block.
        for (std::size_t i = 0; i + 1 < counts.size(); ++i)
            if (static_cast<std::uint64_t>(record.stripOffsets[i]) + counts[i] != record.stripOffsets[i + 1])
                refuse("strips apart");
    }
    // Keeps later reads inside the file. 1000 x 1000 pixels of 16 bits at offset 8 need a file of
    // at least 2000008 bytes. block is 64 bits wide, so the sum does not wrap at 4 GB.
    if (record.firstStripOffset + block > record.fileSize)
        refuse("samples beyond the file");
    setImgInfo(record);
}

std::uint32_t TiffImg::dataOffset() const
{
    const auto index = static_cast<std::size_t>(ifdIndex);
    // Falls back to the first strip when the index has no entry. After closeHeader the index is 0,
    // so both choices name the same offset.
    return index < info.stripOffsets.size() ? info.stripOffsets[index] : info.firstStripOffset;
}

void TiffImg::openData()
{
    // A mapped image needs no handle of its own for reading, and one already open is reused rather
    // than leaked.
    if (dataPtr || fileHandle != -1)
        return;
    fileHandle = openPreferWrite(filePath, fileAccess);
    if (fileHandle == -1) {
        error = IMG_ERR_FILE;
        return;
    }
}

// Reads whole rows in chunks and cuts the rectangle out of them, which takes one seek for the
// entire call. Returns the bytes delivered; without an open handle that is 0 and error is not set.
std::int32_t TiffImg::getData(_irect rect, void* buffer)
{
    if (dataPtr)
        return MemImg::getData(rect, buffer);
    verifyRect(rect, info);
    if (info.bitsPerSample.empty() || info.stripOffsets.empty()) {
        error = IMG_ERR_MISSING;
        return 0;
    }
    if (fileHandle == -1 || rect.w <= 0 || rect.h <= 0)
        return 0;
    const std::int64_t bytes = info.bitsPerSample[0] / 8;
    const std::int64_t pixel = bytes * info.samplesPerPixel;
    const std::int64_t rowSize = info.width * pixel;
    // rowSize is above 0 because parseHeader refused empty sizes. A row of 2000 bytes gives
    // 2048000 / 2000 = 1024 rows per chunk; a row longer than the chunk size still gives 1.
    const std::int64_t chunkRows = std::max<std::int64_t>(1, kChunkBytes / rowSize);
    // Seeks to the start of the full row. rect.x is applied when copying, so the next chunk
    // follows on without another seek.
    if (FILE_lseek(fileHandle, static_cast<std::int32_t>(dataOffset() + rect.y * rowSize), 0) < 0)
        return 0;
    std::vector<std::byte> chunk(
        static_cast<std::size_t>(std::min<std::int64_t>(chunkRows, rect.h) * rowSize + 1));
    auto* out = static_cast<std::byte*>(buffer);
    std::int64_t rowsLeft = rect.h;
    std::int64_t delivered = 0;
    while (rowsLeft > 0) {
        const std::int64_t rows = std::min(chunkRows, rowsLeft);
        const auto want = static_cast<std::int32_t>(rows * rowSize);
        // A short read drops that whole chunk and ends the loop; the return value then counts the
        // rows from earlier chunks.
        if (FILE_read(fileHandle, chunk.data(), want) != want)
            break;
        for (std::int64_t r = 0; r < rows; ++r) {
            std::memcpy(out, chunk.data() + r * rowSize + rect.x * pixel,
                        static_cast<std::size_t>(rect.w * pixel));
            postProcessRow(info, out, rect.w);
            out += rect.w * pixel;
            delivered += rect.w * pixel;
        }
        rowsLeft -= rows;
    }
    if (CORE_GetStatusSink())
        DisplayMemoryStatus();
    return static_cast<std::int32_t>(delivered);
}

std::int32_t TiffImg::getData(_irect rect, void* buffer, std::int32_t xStep, std::int32_t yStep)
{
    if (dataPtr)
        return MemImg::getData(rect, buffer, xStep, yStep);
    if (xStep <= 1 && yStep <= 1)
        return getData(rect, buffer);
    xStep = std::max(xStep, 1);
    yStep = std::max(yStep, 1);
    verifyRect(rect, info);
    if (info.bitsPerSample.empty() || info.stripOffsets.empty()) {
        error = IMG_ERR_MISSING;
        return 0;
    }
    if (fileHandle == -1 || rect.w <= 0 || rect.h <= 0)
        return 0;
    const std::int64_t bytes = info.bitsPerSample[0] / 8;
    const std::int64_t samples = info.samplesPerPixel;
    const std::int64_t rowSize = info.width * bytes * samples;
    const std::int64_t unit = bytes == 2 && samples == 1 ? 2 : 1;
    const std::int64_t kept = rect.w / xStep;
    const std::int64_t resultRows = rect.h / yStep;
    const std::int64_t resultSize = kept * resultRows * unit;
    const std::int64_t plain = std::max<std::int64_t>(1, kChunkBytes / rowSize);
    // Rounded up to a multiple of yStep so that each full chunk starts on a row to keep and r can
    // restart at 0. With 1024 plain rows and step 3 this is 3 * 342 = 1026.
    const std::int64_t chunkRows = yStep * ((plain + yStep - 1) / yStep);
    if (FILE_lseek(fileHandle, static_cast<std::int32_t>(dataOffset() + rect.y * rowSize), 0) < 0)
        return 0;
    const CoreBeginReport begin = CORE_GetBeginReportCallBack();
    const CoreInReport in = CORE_GetInReportCallBack();
    const CoreEndReport end = CORE_GetEndReportCallBack();
    CORE_SetReportMessage("Loading TIFF Image");
    if (begin)
        begin(0, 0);
    // Opening reports at 0%; their return values are not looked at, so a cancel takes effect from
    // the first chunk on.
    for (int i = 0; in && i < 5; ++i)
        in(0, 100, 1);
    std::vector<std::byte> chunk(
        static_cast<std::size_t>(std::min<std::int64_t>(chunkRows, rect.h) * rowSize + 1));
    auto* out = static_cast<std::byte*>(buffer);
    std::int64_t delivered = 0;
    std::int64_t rowsRead = 0;
    // Only rows the output takes: the last rows of the rectangle past a whole step are not read.
    const std::int64_t rowsNeeded = resultRows * yStep;
    while (rowsRead < rowsNeeded) {
        const std::int64_t rows = std::min(chunkRows, rowsNeeded - rowsRead);
        const auto want = static_cast<std::int32_t>(rows * rowSize);
        if (FILE_read(fileHandle, chunk.data(), want) != want)
            break;
        for (std::int64_t r = 0; r < rows; r += yStep) {
            std::byte* const rowOut = out;
            for (std::int64_t i = 0; i < kept; ++i) {
                std::memcpy(out, chunk.data() + r * rowSize + (rect.x * bytes * samples) + i * xStep * unit,
                            static_cast<std::size_t>(unit));
                out += unit;
                delivered += unit;
            }
            // Host values, as every other read delivers: a big-endian file read through the file at
            // a reduced scale would otherwise show its samples byte-swapped, unlike the same file
            // mapped.
            if (unit == 2)
                postProcessRow(info, rowOut, static_cast<std::int32_t>(kept));
        }
        rowsRead += rows;
        // Skipped once the result is complete, so a finished read cannot be turned into a
        // cancelled one. Unlike the mapped path, a cancel here returns 0 and not the bytes
        // delivered so far.
        if (in && delivered < resultSize &&
            in(static_cast<std::int32_t>(delivered), static_cast<std::int32_t>(resultSize), 0) == 0) {
            error = IMG_ERR_CANCELLED;
            if (end)
                end(0, 0);
            // The message is cleared by hand on this exit and on the normal one; a new early
            // return after the message is set must do the same.
            CORE_SetReportMessage("");
            return 0;
        }
    }
    if (in)
        in(static_cast<std::int32_t>(resultSize), static_cast<std::int32_t>(resultSize), 1);
    if (end)
        end(100, 0);
    CORE_SetReportMessage("");
    if (CORE_GetStatusSink())
        DisplayMemoryStatus();
    return static_cast<std::int32_t>(delivered);
}

std::int32_t TiffImg::setData(_irect rect, void* buffer)
{
    if (dataPtr)
        return MemImg::setData(rect, buffer);
    if (info.bitsPerSample.empty() || info.stripOffsets.empty()) {
        error = IMG_ERR_HEADER;
        return 0;
    }
    if (info.width == 0 || info.height == 0) {
        error = IMG_ERR_MISSING;
        return 0;
    }
    // Clipped, unlike reads of old: a rectangle past the edge would write over whatever follows
    // the sample block in the file.
    const _irect asked = rect;
    verifyRect(rect, info);
    if (fileHandle == -1 || rect.w <= 0 || rect.h <= 0)
        return 0;
    const std::int64_t bytes = info.bitsPerSample[0] / 8;
    auto* in = static_cast<std::byte*>(buffer);
    const std::int64_t stride = static_cast<std::int64_t>(asked.w) * bytes;
    std::int64_t written = 0;
    for (std::int32_t r = 0; r < rect.h; ++r) {
        std::byte* row =
            in + (r + rect.y - std::max(asked.y, 0)) * stride + (rect.x - std::max(asked.x, 0)) * bytes;
        // Puts 16-bit samples into the byte order of a big-endian file. The swap happens in the
        // caller's buffer, which does not hold its former values afterwards.
        if (info.format == 1 && bytes == 2 && info.samplesPerPixel == 1)
            for (std::int32_t i = 0; i < rect.w; ++i)
                std::swap(row[2 * i], row[2 * i + 1]);
        if (bytes == 2) {
            ImgInfo clampOnly;
            clampOnly.bitsPerSample = info.bitsPerSample;
            clampOnly.samplesPerPixel = 0; // no second swap
            std::memcpy(clampOnly.model, info.model, sizeof clampOnly.model);
            clampOnly.maxSampleValue = info.maxSampleValue;
            clampOnly.minSampleValue = info.minSampleValue;
            postProcessRow(clampOnly, row, rect.w);
        }
        const std::int64_t at =
            dataOffset() + ((static_cast<std::int64_t>(rect.y) + r) * info.width + rect.x) * bytes;
        // Seeks for each row, because the rows of a rectangle narrower than the image do not touch
        // in the file.
        if (FILE_lseek(fileHandle, static_cast<std::int32_t>(at), 0) < 0)
            break;
        written += FILE_write(fileHandle, row, static_cast<std::int32_t>(rect.w * bytes));
    }
    return static_cast<std::int32_t>(written);
}

Img* TiffImg::copyData(_irect rect)
{
    Img* copy = copyInto(rect);
    // A mapped image skips the memory display; for one read through the file it is refreshed if a
    // status sink is set.
    if (!dataPtr && CORE_GetStatusSink())
        DisplayMemoryStatus();
    return copy;
}
