// Img.cpp -- the image base: its record, clipping, pixels raw and measured, the data-file lock.
#include "imag/Img.h"

#include <core/ByteSwap.h>
#include <core/File.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Holds what every image has in common: its info record, the lock on its data file and the block
// of sample memory. Two routes lead to a sample. getPixel clips or checks the position and goes
// through getData, while getPixelInt32 and getPixelDouble read the locked block at dataPtr
// directly. Init gives the fields their neutral values; lockDataFile pairs with unlockDataFile,
// and LockMemData with UnlockMemData.
IMPLEMENT_DYNCREATE(Img, CDocument)

Img::Img()
{
    Init();
}

Img::~Img()
{
    unlockDataFile();
    FreeData();
}

// Only overwrites fields and releases nothing, so an open file must be closed by unlockDataFile
// first. dataHandle is not touched here.
void Img::Init()
{
    dataPtr = nullptr;
    dataSize = 0;
    mappingHandle = -1;
    fileHandle = -1;
    fileAccess = -1;
    locked = 0;
    beginReport = nullptr;
    inReport = nullptr;
    endReport = nullptr;
    xDesample = 1;
    yDesample = 1;
    error = 0;
    memoryMapped = 0;
    memory = 0;
    info = ImgInfo{};
    info.maxSampleValue = 0xFFFF;
    // A scale of 1/1 here and in scalePixel makes measured values equal the raw ones until a
    // loader fills in the record, and keeps the divisions away from 0.
    info.xResolution = info.yResolution = Rational{1, 1};
    info.xPosition = info.yPosition = Rational{1, 1};
    info.resolutionUnit = 1;
    info.orientation = 1;
    info.compression = 1;
    info.scalePixel = Rational{1, 1};
    info.dataType = -2;
}

void Img::DeInit()
{
    info.bitsPerSample.clear();
    info.stripOffsets.clear();
    Init();
}

void* Img::getpvMemData()
{
    if (!dataPtr || info.stripOffsets.empty())
        return nullptr;
    return static_cast<std::byte*>(dataPtr) + info.stripOffsets[0];
}

// Moves the rectangle into the image and always returns 1. The start is clamped first and the size
// cut afterwards: with width 100, x=90 and w=20 give w=10, while x=150 becomes 99 with w=1. A
// negative x becomes 0 without shortening w.
int Img::verifyRect(_irect& rect, const ImgInfo& record)
{
    if (rect.x < 0)
        rect.x = 0;
    if (rect.y < 0)
        rect.y = 0;
    if (rect.x > record.width - 1)
        rect.x = record.width - 1;
    if (rect.y > record.height - 1)
        rect.y = record.height - 1;
    // An empty image leaves x or y at -1: nothing of it can be read.
    if (rect.x < 0 || rect.y < 0) {
        rect.x = rect.y = rect.w = rect.h = 0;
        return 1;
    }
    // The sum is taken in 64 bits, as x + w could overflow 32 bits when the caller asks for a huge
    // width.
    if (static_cast<std::int64_t>(rect.x) + rect.w > record.width)
        rect.w = record.width - rect.x;
    if (static_cast<std::int64_t>(rect.y) + rect.h > record.height)
        rect.h = record.height - rect.y;
    if (rect.w < 0)
        rect.w = 0;
    if (rect.h < 0)
        rect.h = 0;
    return 1;
}

// The strict counterpart of verifyRect: it changes nothing and answers 0 if the rectangle reaches
// past an edge.
int Img::checkboundsRect(const _irect& rect, const ImgInfo& record)
{
    return rect.x >= 0 && rect.y >= 0 && static_cast<std::int64_t>(rect.x) + rect.w <= record.width &&
                   static_cast<std::int64_t>(rect.y) + rect.h <= record.height
               ? 1
               : 0;
}

// A handle that is already open is kept, so a second call opens nothing. If the open fails, locked
// stays as it was and unlockDataFile has nothing to close.
void Img::lockDataFile()
{
    if (fileHandle == -1) {
        int access = -1;
        const int handle = FILE_open(info.fileName, FILE_MODE_READWRITE, &access);
        if (handle != -1) {
            fileHandle = handle;
            fileAccess = access;
        }
    }
    if (fileHandle != -1)
        locked = 1;
}

void Img::unlockDataFile()
{
    if (locked) {
        fileHandle = FILE_close(fileHandle);
        fileAccess = -1;
        locked = 0;
    }
}

// Works in place on count samples, and only on 16-bit data. The bytes are swapped before the
// clamp, because the limit applies to the real values: 0x1234 in the row becomes 0x3412 and is
// then compared.
void Img::postProcessRow(const ImgInfo& record, void* row, std::int32_t count)
{
    if (record.bitsPerSample.empty() || record.bitsPerSample[0] != 16 || count <= 0)
        return;
    auto* samples = static_cast<std::uint16_t*>(row);
    if (record.format == 1 && record.samplesPerPixel == 1)
        for (std::int32_t i = 0; i < count; ++i)
            samples[i] = static_cast<std::uint16_t>((samples[i] >> 8) | (samples[i] << 8));
    const bool clamp = std::strcmp(record.model, "SX1") == 0 || std::strcmp(record.model, "SX2") == 0 ||
                       (record.model[0] == '\0' && record.maxSampleValue != 0);
    if (!clamp)
        return;
    // Compared as signed 16-bit: samples of 32768 and above stay as they are.
    const std::int32_t limit = record.maxSampleValue;
    const std::uint16_t replacement = record.minSampleValue;
    for (std::int32_t i = 0; i < count; ++i)
        if (static_cast<std::int16_t>(samples[i]) > limit)
            samples[i] = replacement;
}

// With clip set, a position outside the image reads the nearest edge pixel; without it the result
// is 0. The return value speaks of the position only: if getData delivers nothing, value stays 0
// and the return is still 1.
int Img::getPixel(std::int32_t x, std::int32_t y, std::int32_t& value, int clip)
{
    value = 0;
    // Progress reports are off for the single-pixel read, and the earlier setting is put back on
    // the one way out below.
    const int previous = CORE_EnableReportCallBack(0);
    _irect rect{x, y, 1, 1};
    int inside = 1;
    if (clip)
        verifyRect(rect, info);
    else
        inside = checkboundsRect(rect, info);
    if (inside && rect.w > 0 && rect.h > 0) {
        // One pixel holds every sample of it: room for all, the first is the value.
        const std::size_t pixelBytes = std::max<std::size_t>(
            8, static_cast<std::size_t>(std::max(info.samplesPerPixel, 1)) *
                   (info.bitsPerSample.empty() ? 4 : std::max(info.bitsPerSample[0] / 8, 4)));
        std::vector<std::byte> pixel(pixelBytes);
        std::byte* sample = pixel.data();
        if (getData(rect, sample) > 0) {
            const int bits = info.bitsPerSample.empty() ? 0 : info.bitsPerSample[0];
            if (bits == 8)
                value = std::to_integer<std::uint8_t>(sample[0]);
            else if (bits == 16) {
                std::uint16_t v;
                std::memcpy(&v, sample, 2);
                value = v;
            } else if (bits == 32)
                std::memcpy(&value, sample, 4);
        }
    } else
        inside = 0;
    CORE_EnableReportCallBack(previous);
    return inside;
}

// The measured value: raw 100 with scalePixel 1/4 gives 25, or 100 * 100 / 4 = 2500 when dataType
// is 2, where the sample is squared.
int Img::getPixel(std::int32_t x, std::int32_t y, double& value, int clip)
{
    value = 0.0;
    std::int32_t raw = 0;
    if (!getPixel(x, y, raw, clip))
        return 0;
    const double v = raw;
    const double n = info.scalePixel.numerator;
    const double d = info.scalePixel.denominator;
    // A denominator of 0 (a damaged ScalePixel) leaves the sample unscaled rather than infinite.
    if (d == 0)
        value = info.dataType == 2 ? v * v : v;
    else if (info.dataType == 2)
        value = v * v * n / d;
    else
        value = n * v / d;
    return 1;
}

// Needs the block locked and its rows stored without gaps from the first strip on, one sample per
// pixel. A 0 can mean a sample of 0 or a position that cannot be read.
std::int32_t Img::getPixelInt32(std::int32_t x, std::int32_t y)
{
    if (x < 0 || y < 0 || x >= info.width || y >= info.height || !dataPtr || info.stripOffsets.empty() ||
        info.bitsPerSample.empty())
        return 0;
    const int bytes = info.bitsPerSample[0] / 8;
    if (bytes != 1 && bytes != 2)
        return 0;
    // Widened before multiplying so large images do not overflow. For 16-bit samples, width 100,
    // x=5 and y=2 lie 2 * (2 * 100 + 5) = 410 bytes after the strip offset.
    const std::uint64_t at = info.stripOffsets[0] + static_cast<std::uint64_t>(bytes) *
                                                        (static_cast<std::uint64_t>(y) * info.width + x);
    if (at + bytes > dataSize)
        return 0;
    const auto* base = static_cast<const std::byte*>(dataPtr) + at;
    if (bytes == 1)
        return std::to_integer<std::uint8_t>(*base);
    // Copied bytewise, since the strip offset may be odd and the address unaligned.
    std::uint16_t v;
    std::memcpy(&v, base, 2);
    return v;
}

// Unlike getPixel, this scales only data types 128 and 2; other types return the raw sample.
double Img::getPixelDouble(std::int32_t x, std::int32_t y)
{
    const double v = getPixelInt32(x, y);
    const double n = info.scalePixel.numerator;
    const double d = info.scalePixel.denominator;
    if (d == 0)
        return v;
    if (info.dataType == 128)
        return v * (n / d);
    if (info.dataType == 2)
        return v * (n / d) * v;
    return v;
}

// Hands the new handle to the caller without storing it in dataHandle.
MEMHANDLE Img::AllocMemData(std::uint32_t bytes)
{
    return MEM_NewHandle(bytes, MEM_MOVEABLE | MEM_ZEROINIT);
}

// The block is moveable, so dataPtr holds only while the lock does.
void* Img::LockMemData()
{
    if (!dataHandle)
        return nullptr;
    dataPtr = MEM_LockHandle(dataHandle);
    dataSize = MEM_LogSizeHandle(dataHandle);
    return dataPtr;
}

void Img::UnlockMemData()
{
    if (!dataHandle)
        return;
    dataPtr = nullptr;
    MEM_UnlockHandle(dataHandle);
}

void Img::FreeData()
{
    if (!dataHandle)
        return;
    // Locks may be nested, so all of them are undone before the handle is freed.
    while (MEM_LockCount(dataHandle) > 0)
        MEM_UnlockHandle(dataHandle);
    dataHandle = MEM_FreeHandle(dataHandle);
}
