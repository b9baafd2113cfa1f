// WriteToFile.cpp -- a rectangle of an image written as a new gel file, in 8 bits through the
// display range on request.
#include "imag/DiscardImage.h"
#include "imag/Img.h"

#include <core/File.h>
#include <core/Tiff.h>

#include <os/Root.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void setString(Tiff& t, std::uint16_t tag, const char* text)
{
    // An empty string leaves its tag out of the file. Otherwise the count includes the closing
    // NUL, as TIFF requires for text: "abc" is stored with count 4.
    const auto length = static_cast<std::uint32_t>(std::strlen(text));
    if (length > 0)
        t.setTAG(tag, text, length + 1, 0);
}

void setRational(Tiff& t, std::uint16_t tag, Rational r)
{
    // The two words form one TIFF rational, numerator first, so the count passed is 1 and not 2.
    const std::uint32_t words[2] = {r.numerator, r.denominator};
    t.setTAG(tag, words, 1, 0);
}

} // namespace

// Returns 1 when the new file is in place and 0 otherwise. The tags are prepared in memory, then
// header, sample rows and directories go to a temporary file that replaces the target at the end.
// Rows are pulled through a DiscardImage over this image, so the samples are not gathered in one
// buffer here.
int Img::WriteToFile(const std::string& path, int left, int top, int right, int bottom, int eightBit)
{
    ImgInfo record;
    getImgInfo(record);
    if (record.bitsPerSample.empty())
        return 0;
    // Only what lies inside the image can be written.
    left = std::clamp(left, 0, record.width);
    // left is already clamped, so the bounds stay in order, which std::clamp requires. A right
    // edge left of the left one collapses onto it: left 50 and right 20 give width 0, and nothing
    // is written.
    right = std::clamp(right, left, record.width);
    top = std::clamp(top, 0, record.height);
    bottom = std::clamp(bottom, top, record.height);
    const std::int32_t width = right - left;
    const std::int32_t height = bottom - top;
    if (width <= 0 || height <= 0)
        return 0;
    const std::uint32_t n = colorTableSlots(record);
    // The display range is taken from the source's colour table, since the 8-bit output gets a
    // fresh one below.
    const std::int32_t displayHigh = record.colorTable[n - 3];
    const std::int32_t displayLow = record.colorTable[2];
    const int sourceBytes = record.bitsPerSample[0] / 8;
    if (sourceBytes != 1 && sourceBytes != 2)
        return 0;

    // Changes for the output go into this copy; record keeps describing the source, whose size and
    // sample width are needed for reading.
    ImgInfo out = record;
    if (eightBit) {
        out.bitsPerSample[0] = 8;
        out.minSampleValue = 0;
        out.scalePixel = Rational{1, 1};
        out.maxSampleValue = 256;
        out.resolutionUnit = 3;
        if (out.dataType == 2)
            out.dataType = 1;
        // Must run before the upper entries are set: with a count of 8 or less, m is 8 and entries
        // 5 to 7 become 255, and entry 5 lies in both ranges. With a count of 16, entries 13 to 15
        // are set.
        for (int k = 0; k <= 5; ++k)
            out.colorTable[k] = 0;
        const std::uint32_t m =
            std::min<std::uint32_t>(std::max<std::uint32_t>(record.colorTableCount, 8), 17);
        out.colorTable[m - 1] = out.colorTable[m - 2] = out.colorTable[m - 3] = 255;
    }
    const int outBytes = out.bitsPerSample[0] / 8;

    Tiff t;
    t.setTAG(TAG_NewSubfileType, 0u, 1, 0);
    t.setTAG(TAG_SubfileType, 1u, 1, 0);
    t.setTAG(TAG_ImageWidth, static_cast<std::uint32_t>(width), 1, 0);
    t.setTAG(TAG_ImageLength, static_cast<std::uint32_t>(height), 1, 0);
    t.setTAG(
        TAG_BitsPerSample, out.bitsPerSample.data(),
        std::min<std::uint32_t>(out.bitsPerSampleCount, static_cast<std::uint32_t>(out.bitsPerSample.size())),
        0);
    t.setTAG(TAG_SamplesPerPixel, static_cast<std::uint32_t>(out.samplesPerPixel), 1, 0);
    t.setTAG(TAG_Compression, out.compression, 1, 0);
    t.setTAG(TAG_PhotometricInterpretation, out.photoInterpretation, 1, 0);
    t.setTAG(TAG_MinSampleValue, out.minSampleValue, 1, 0);
    t.setTAG(TAG_MaxSampleValue, out.maxSampleValue, 1, 0);
    t.setTAG(TAG_PlanarConfiguration, out.planarConfiguration, 1, 0);
    t.setTAG(TAG_ResolutionUnit, out.resolutionUnit, 1, 0);
    setRational(t, TAG_XResolution, out.xResolution);
    setRational(t, TAG_YResolution, out.yResolution);
    // One strip with its row count and byte count, so that every reader finds the samples.
    const std::uint32_t offset = 0;
    t.setTAG(TAG_StripOffsets, &offset, 1, 0);
    t.setTAG(TAG_RowsPerStrip, static_cast<std::uint32_t>(height), 1, 0);
    const auto byteCount = static_cast<std::uint32_t>(static_cast<std::uint64_t>(width) * height * outBytes);
    t.setTAG(TAG_StripByteCounts, &byteCount, 1, 0);
    setString(t, TAG_Make, out.make);
    setString(t, TAG_Model, out.model);
    t.setTAG(TAG_FileTag, static_cast<std::uint32_t>(out.dataType), 1, 0);
    setRational(t, TAG_ScalePixel, out.scalePixel);
    setString(t, TAG_FileUnits, out.fileUnits);
    t.setTAG(TAG_ColorTable, out.colorTable, 16, 0);
    setString(t, TAG_DateTime, out.dateTime);
    setString(t, TAG_Artist, out.artist);
    setString(t, TAG_PrepDate, out.prepDate);
    setString(t, TAG_PrepTime, out.prepTime);
    setString(t, TAG_SampleInfo, out.sampleInfo);
    setString(t, TAG_LabName, out.labName);

    // Written beside the target and renamed over it when complete: a failed write keeps the old file.
    const std::filesystem::path target = os::hostPath(path);
    // Placed in the target's own folder so that the rename stays within one file system and can
    // replace the old file in one step. The process id keeps two processes writing the same target
    // apart.
    const std::filesystem::path temp = target.string() + ".part" + std::to_string(::getpid());
    int handle = FILE_creat(temp.c_str(), 0);
    if (handle == -1)
        return 0;
    // The file is created first and then opened again for reading and writing; the second handle
    // is the one used from here on.
    FILE_close(handle);
    handle = FILE_open(temp.c_str(), FILE_MODE_READWRITE, nullptr);
    if (handle == -1) {
        ::unlink(temp.c_str());
        return 0;
    }
    t.WriteSetupStructs();
    t.WriteHeader(handle, TIFF_INTEL);
    t.Write1stOffset(handle, TIFF_INTEL);
    // Moves to the end of what has been written, so the sample rows follow the header.
    FILE_lseek(handle, 0, 2);

    ImageTransport transport;
    transport.Init(this);
    CRect all{0, 0, record.width, record.height};
    bool ok = t.getStatus() == TIFF_OK;
    {
        // raw reads this image through the transport, and display, if used, reads raw. display is
        // declared later and therefore destroyed first, while its source still exists.
        DiscardImage raw(all, static_cast<std::int16_t>(sourceBytes), &transport, 200000, 0, 0);
        DiscardImage display;
        DiscardImage* read = &raw;
        if (eightBit) {
            CRect rawRect = raw.GetDataRect();
            display.vSetPrivilegeLevel(1);
            display.Create(rawRect, 1, &raw, 200000, 1, 0);
            // Sets the limits that map the source samples to 8 bits, so it must come before the
            // first line is fetched.
            display.vSetHighLowValue(displayHigh, displayLow);
            read = &display;
        }
        const std::int32_t rowBytes = width * outBytes;
        for (std::int32_t y = top; ok && y < bottom; ++y) {
            const auto* line = static_cast<const std::byte*>(read->pvGetLinePtr(y, 0));
            // The line pointer refers to column 0, hence the step to left. A null line or a short
            // write ends the loop and leads to the temporary file being removed.
            ok = line &&
                 FILE_write(handle, line + static_cast<std::int64_t>(left) * outBytes, rowBytes) == rowBytes;
        }
    }
    t.WriteBlankIFD(handle, TIFF_INTEL);
    t.WriteFullIFD(handle, TIFF_INTEL);
    // fsync comes before the rename, so the old file is not replaced by one whose contents have
    // not reached the disk. It is skipped after an earlier failure.
    ok = ok && t.getStatus() == TIFF_OK && ::fsync(handle) == 0;
    FILE_close(handle);
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temp, target, ec);
    // Covers a failed rename as well as a failed write; in both cases the temporary file is
    // removed and the target stays as it was.
    if (!ok || ec) {
        ::unlink(temp.c_str());
        return 0;
    }
    return 1;
}
