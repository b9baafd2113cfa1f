// MemImg.cpp -- images over memory of their own (or a mapped file): rectangles read, written, copied.
#include "imag/Img.h"

#include <core/File.h>

#include <cstring>
#include <vector>

// Keeps a block of samples in memory next to a record describing it, and copies rectangles between
// that block and a caller's buffer. Reads and writes share one path: the rectangle goes through
// verifyRect, the record is checked against dataSize, the block is locked if it has a handle, and
// then rows are copied. Reads also pass their copied rows through postProcessRow. copyInto builds
// a second image by allocating a block, carrying the record over and filling the block through
// getData. dataPtr is where samples are found, while ownBlock marks memory this object must free.
IMPLEMENT_DYNCREATE(MemImg, Img)
IMPLEMENT_DYNCREATE(FileImg, MemImg)

namespace {

/// The report callbacks of one block copy, taken from the core library with its message set; the
/// message is emptied when the copy ends.
struct BlockReport {
    // The callbacks are fetched once, so one copy reports to the same set from begin to end, even
    // if the library's callbacks are exchanged meanwhile. A callback may be null, hence the tests
    // before the calls.
    CoreBeginReport begin = CORE_GetBeginReportCallBack();
    CoreInReport in = CORE_GetInReportCallBack();
    CoreEndReport end = CORE_GetEndReportCallBack();

    explicit BlockReport(const char* text) { CORE_SetReportMessage(text); }
    ~BlockReport() { CORE_SetReportMessage(""); }
    BlockReport(const BlockReport&) = delete;
    BlockReport& operator=(const BlockReport&) = delete;
};

/// Bytes of the sample block from the first strip offset, or 0 when the record does not describe one.
std::uint64_t blockBytes(const ImgInfo& record)
{
    // The signs are tested before the cast: a negative width turned unsigned would give a huge
    // size instead of 0.
    if (record.bitsPerSample.empty() || record.width <= 0 || record.height <= 0 ||
        record.samplesPerPixel <= 0)
        return 0;
    // The first sample's width stands for the others. 100 x 50 pixels with one 16-bit sample give
    // 100 * 50 * 1 * 2 = 10000 bytes; a width below 8 bits gives 0.
    return static_cast<std::uint64_t>(record.width) * record.height * record.samplesPerPixel *
           (record.bitsPerSample[0] / 8);
}

} // namespace

MemImg::MemImg() = default;

// Builds the record first and then, if asked, a zeroed block to match it. Failure shows in error,
// not as an exception, so callers check getError() as copyInto does.
MemImg::MemImg(std::int32_t width, std::int32_t height, const std::uint16_t* bitsPerSample,
               std::int32_t samplesPerPixel, int allocate)
{
    memory = 1;
    info = ImgInfo{};
    info.width = width;
    info.height = height;
    info.samplesPerPixel = samplesPerPixel;
    // With no widths given the list stays empty, which makes blockBytes return 0 and an allocating
    // call end in IMG_ERR_MISSING.
    if (bitsPerSample && samplesPerPixel > 0)
        info.bitsPerSample.assign(bitsPerSample, bitsPerSample + samplesPerPixel);
    info.bitsPerSampleCount = static_cast<std::uint32_t>(info.bitsPerSample.size());
    info.planarConfiguration = 1;
    info.stripCount = 1;
    // The block holds samples and no file header, so the single strip starts at byte 0.
    info.stripOffsets = {0};
    info.dataType = -1;
    info.scalePixel = Rational{1, 1};
    info.xPosition = info.yPosition = Rational{1, 1};
    info.compression = 1;
    if (!allocate)
        return;
    const std::uint64_t bytes = blockBytes(info);
    // The upper limit keeps byte counts within the signed 32-bit values getData and setData
    // return. 40000 x 30000 pixels of 16 bits need 2400000000 bytes and are refused.
    if (bytes == 0 || bytes > 0x7FFFFFFF) {
        error = IMG_ERR_MISSING;
        return;
    }
    ownBlock = MEM_NewPtr(static_cast<std::uint32_t>(bytes), MEM_ZEROINIT);
    if (!ownBlock) {
        // Emptying both lists makes later reads and writes stop at their first check.
        info.bitsPerSample.clear();
        info.stripOffsets.clear();
        error = IMG_ERR_MISSING;
        return;
    }
    dataPtr = ownBlock;
    dataSize = bytes;
}

MemImg::~MemImg()
{
    // Frees through ownBlock and not dataPtr, because dataPtr can also point into a file mapping,
    // which must not go to MEM_FreePtr.
    if (ownBlock)
        MEM_FreePtr(ownBlock);
    ownBlock = nullptr;
    dataPtr = nullptr;
}

void MemImg::openData()
{
    // Does nothing when a handle is already open, so a repeated call does not lock again.
    if (fileHandle == -1)
        lockDataFile();
}

void MemImg::closeData()
{
    // Acts on whatever handle is open, including one that openData found open and left alone.
    if (fileHandle != -1)
        unlockDataFile();
}

// Returns the bytes delivered, with rows packed at the width left after verifyRect; the buffer
// needs room for w * h pixels. A return of 0 can mean an empty rectangle as well as an error.
std::int32_t MemImg::getData(_irect rect, void* buffer)
{
    verifyRect(rect, info);
    if (info.bitsPerSample.empty() || info.stripOffsets.empty()) {
        error = IMG_ERR_MISSING;
        return 0;
    }
    const std::int64_t bytes = info.bitsPerSample[0] / 8;
    const std::int64_t samples = info.samplesPerPixel;
    const bool lockedMemory = dataHandle != nullptr;
    auto* source = static_cast<const std::byte*>(lockedMemory ? LockMemData() : dataPtr);
    if (!source || rect.w <= 0 || rect.h <= 0)
        return 0;
    // Tests the end of the whole block, not of the rectangle, so one comparison covers the rows
    // below. A 10000-byte block at offset 8 needs dataSize to be at least 10008.
    const std::uint64_t end = info.stripOffsets[0] + blockBytes(info);
    if (end > dataSize) {
        // The record promises more than the memory holds: read nothing rather than past it.
        error = IMG_ERR_MISSING;
        if (lockedMemory)
            UnlockMemData();
        return 0;
    }
    const std::int64_t rowBytes = bytes * samples * rect.w;
    auto* out = static_cast<std::byte*>(buffer);
    for (std::int32_t r = 0; r < rect.h; ++r) {
        // Rows are found by the full image width, not the rectangle's. With width 100, 2-byte
        // pixels, x 10, y 5 and r 2, the row starts 2 * (7 * 100 + 10) = 1420 bytes into the
        // block.
        const std::byte* row =
            source + info.stripOffsets[0] +
            bytes * samples * ((static_cast<std::int64_t>(rect.y) + r) * info.width + rect.x);
        std::memcpy(out, row, static_cast<std::size_t>(rowBytes));
        // Works on the copied row, so the source block keeps its stored byte order and values.
        postProcessRow(info, out, rect.w);
        out += rowBytes;
    }
    if (lockedMemory)
        UnlockMemData();
    return static_cast<std::int32_t>(rowBytes * rect.h);
}

std::int32_t MemImg::getData(_irect rect, void* buffer, std::int32_t xStep, std::int32_t yStep)
{
    if (xStep <= 1 && yStep <= 1)
        return getData(rect, buffer);
    // One step can be 0 or negative while the other is above 1; raising it to 1 prevents a
    // division by zero below.
    if (xStep < 1)
        xStep = 1;
    if (yStep < 1)
        yStep = 1;
    verifyRect(rect, info);
    if (info.bitsPerSample.empty() || info.stripOffsets.empty()) {
        error = IMG_ERR_MISSING;
        return 0;
    }
    const std::int32_t bytes = info.bitsPerSample[0] / 8;
    const std::int32_t samples = info.samplesPerPixel;
    const bool lockedMemory = dataHandle != nullptr;
    auto* source = static_cast<const std::byte*>(lockedMemory ? LockMemData() : dataPtr);
    if (!source || rect.w <= 0 || rect.h <= 0 || info.stripOffsets[0] + blockBytes(info) > dataSize) {
        if (lockedMemory && source)
            UnlockMemData();
        return 0;
    }
    const bool wide = bytes == 2 && samples == 1;
    const std::int32_t unit = wide ? 2 : 1;
    // Whole steps count and a remainder is dropped: width 10 with step 3 keeps 3 samples, from
    // columns 0, 3 and 6.
    const std::int32_t kept = rect.w / xStep;
    const std::int32_t rows = rect.h / yStep;
    std::vector<std::byte> row(static_cast<std::size_t>(rect.w) * bytes);
    auto* out = static_cast<std::byte*>(buffer);
    BlockReport report("Loading Image");
    if (report.begin)
        report.begin(0, 0);
    std::int32_t delivered = 0;
    std::int32_t done = 0;
    for (std::int32_t k = 0; k < rows; ++k) {
        const std::byte* from =
            source + info.stripOffsets[0] +
            static_cast<std::int64_t>(bytes) * samples *
                ((static_cast<std::int64_t>(rect.y) + static_cast<std::int64_t>(k) * yStep) * info.width +
                 rect.x);
        std::memcpy(row.data(), from, row.size());
        for (std::int32_t i = 0; i < kept; ++i)
            std::memcpy(out + static_cast<std::size_t>(i) * unit,
                        row.data() + static_cast<std::size_t>(i) * xStep * unit,
                        static_cast<std::size_t>(unit));
        // Swapped and clamped after the pick: every kept sample, wherever it stood in the row.
        if (wide)
            postProcessRow(info, out, kept);
        out += static_cast<std::size_t>(kept) * unit;
        delivered += kept * unit;
        done = k + 1;
        if (report.in && (static_cast<std::int64_t>(k) * 100 / rect.h) % 5 == 0 &&
            report.in(k * yStep, rect.h, 1) == 0) {
            error = IMG_ERR_CANCELLED;
            // A cancelled read still returns the bytes delivered so far, so the caller must look
            // at error to tell it from a complete one.
            break;
        }
    }
    // The closing report comes after a cancel too: the progress display waits for it.
    if (report.in)
        report.in(rect.h, rect.h, 1);
    // Reports the share of rows passed over, which can end below 100: 10 rows with step 3 give 3 *
    // 3 * 100 / 10 = 90.
    if (report.end)
        report.end(static_cast<std::int32_t>(static_cast<std::int64_t>(done) * yStep * 100 / rect.h), 0);
    if (lockedMemory)
        UnlockMemData();
    return delivered;
}

std::int32_t MemImg::setData(_irect rect, void* buffer)
{
    verifyRect(rect, info);
    if (info.bitsPerSample.empty() || info.stripOffsets.empty()) {
        error = IMG_ERR_MISSING;
        return 0;
    }
    const bool lockedMemory = dataHandle != nullptr;
    auto* dest = static_cast<std::byte*>(lockedMemory ? LockMemData() : dataPtr);
    if (!dest || rect.w <= 0 || rect.h <= 0 || info.stripOffsets[0] + blockBytes(info) > dataSize) {
        if (lockedMemory && dest)
            UnlockMemData();
        return 0;
    }
    const std::int64_t pixelBytes =
        static_cast<std::int64_t>(info.bitsPerSample[0] / 8) * info.samplesPerPixel;
    const std::int64_t rowBytes = pixelBytes * rect.w;
    const auto* in = static_cast<const std::byte*>(buffer);
    BlockReport report("Writting Image");
    if (report.begin)
        report.begin(0, 0);
    std::int32_t written = 0;
    std::int32_t done = 0;
    for (std::int32_t r = 0; r < rect.h; ++r) {
        std::memcpy(dest + info.stripOffsets[0] +
                        pixelBytes * ((static_cast<std::int64_t>(rect.y) + r) * info.width + rect.x),
                    in + r * rowBytes, static_cast<std::size_t>(rowBytes));
        written += static_cast<std::int32_t>(rowBytes);
        done = r + 1;
        // Asks the callback just on rows whose whole percentage divides by 5, and a 0 from it
        // cancels. With 200 rows, rows 0 and 1 (0%) and rows 10 and 11 (5%) report, row 2 (1%)
        // does not.
        if (report.in && (static_cast<std::int64_t>(r) * 100 / rect.h) % 5 == 0 &&
            report.in(r, rect.h, 1) == 0) {
            error = IMG_ERR_CANCELLED;
            break;
        }
    }
    // The closing report comes after a cancel too: the progress display waits for it.
    if (report.in)
        report.in(rect.h, rect.h, 1);
    if (report.end)
        report.end(static_cast<std::int32_t>(static_cast<std::int64_t>(done) * 100 / rect.h), 0);
    if (lockedMemory)
        UnlockMemData();
    return written;
}

// Returns a new image that the caller must delete, or null when nothing could be copied. The copy
// has its own block and does not depend on this image afterwards.
Img* MemImg::copyInto(_irect rect)
{
    verifyRect(rect, info);
    if (info.bitsPerSample.empty() || rect.w <= 0 || rect.h <= 0)
        return nullptr;
    auto* copy = new MemImg(rect.w, rect.h, info.bitsPerSample.data(), info.samplesPerPixel, 1);
    if (copy->getError() != 0) {
        delete copy;
        return nullptr;
    }
    // The constructor has already set size, widths, strip and planar layout to fit the new block;
    // copying the record whole would bring back the source's strip offsets. The source's format is
    // not carried over, but its originalFormat is.
    ImgInfo& to = copy->info;
    to.maxSampleValue = info.maxSampleValue;
    to.minSampleValue = info.minSampleValue;
    to.photoInterpretation = info.photoInterpretation;
    to.scalePixel = info.scalePixel;
    to.dataType = info.dataType;
    to.xResolution = info.xResolution;
    to.yResolution = info.yResolution;
    to.resolutionUnit = info.resolutionUnit;
    to.xPosition = info.xPosition;
    to.yPosition = info.yPosition;
    to.compression = info.compression;
    to.originalFormat = info.originalFormat;
    std::memcpy(to.dateTime, info.dateTime, sizeof to.dateTime);
    std::memcpy(to.fileUnits, info.fileUnits, sizeof to.fileUnits);
    std::memcpy(to.prepTime, info.prepTime, sizeof to.prepTime);
    std::memcpy(to.prepDate, info.prepDate, sizeof to.prepDate);
    std::memcpy(to.labName, info.labName, sizeof to.labName);
    std::memcpy(to.sampleInfo, info.sampleInfo, sizeof to.sampleInfo);
    std::memcpy(to.artist, info.artist, sizeof to.artist);
    std::memcpy(to.colorTable, info.colorTable, sizeof to.colorTable);
    to.colorTableOffset = info.colorTableOffset;
    to.colorTableCount = info.colorTableCount;
    std::memcpy(to.fileName, info.fileName, sizeof to.fileName);
    to.fileSize = info.fileSize;
    std::memcpy(to.make, info.make, sizeof to.make);
    std::memcpy(to.model, info.model, sizeof to.model);
    std::memcpy(to.software, info.software, sizeof to.software);
    openData();
    const std::int32_t got = getData(rect, copy->getpvMemData());
    closeData();
    // Zero bytes delivered is what counts as failure here, and the unfinished copy is freed.
    if (got == 0) {
        delete copy;
        return nullptr;
    }
    return copy;
}

Img* MemImg::copyData(_irect rect)
{
    return copyInto(rect);
}

FileImg::~FileImg()
{
    // Closes the file before the base destructor releases the memory block.
    fileHandle = FILE_close(fileHandle);
    fileAccess = -1;
    locked = 0;
}
