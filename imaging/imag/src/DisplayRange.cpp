// DisplayRange.cpp -- the display range of an image: found from its histogram, taken over from its
// file, and written back into the file's colour table (the whole file replaced at once).
#include "imag/DiscardImage.h"
#include "imag/Img.h"
#include "imag/ZQStatus.h"

#include <core/File.h>

#include <ui/MessageBox.h>

#include <os/AtomicFile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kNoColorTable = "Unable to save colormaper settings for this image\n";
constexpr const char* kReadOnly =
    "Unable to save colormaper settings for this image\nPlease make sure file is "
    "not Read-only";

void countBytes(const std::uint8_t* samples, std::int32_t width, std::uint32_t* counts)
{
    for (std::int32_t x = 0; x < width; ++x)
        ++counts[samples[x]];
}

// A byte count that wraps carries its 256 into the full count.
void countWords(const std::uint16_t* samples, std::int32_t width, std::uint8_t* low8, std::uint32_t* counts)
{
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint16_t v = samples[x];
        if (++low8[v] == 0) [[unlikely]]
            counts[v] += 256;
    }
}

} // namespace

void Img::lGetMinMaxDataValue(std::int32_t& low, std::int32_t& high)
{
    ImgInfo record;
    getImgInfo(record);
    if (record.bitsPerSample.empty())
        return;
    const int bytes = record.bitsPerSample[0] / 8;
    if (bytes != 1 && bytes != 2)
        return;
    const std::int32_t top = bytes == 2 ? 0xFFFE : 0xFF;
    ImageTransport transport;
    transport.Init(this);
    CRect all{0, 0, record.width, record.height};
    DiscardImage cache(all, static_cast<std::int16_t>(bytes), &transport, 200000, 0, 0);
    ZQStatus report(record.height, "Auto scale", 0);
    // Counting alone, without the least and greatest value beside it: they come from the table
    // afterwards, and the loop is left to its loads and stores.
    std::vector<std::uint32_t> histogram(bytes == 2 ? 65536 : 256, 0);
    std::uint32_t* counts = histogram.data();
    // Sixteen-bit samples count first in bytes: 64 KB stays in the first-level cache nearly whole,
    // where 256 KB of 32-bit counts sent every count of scattered values out to the second.
    std::vector<std::uint8_t> low8(bytes == 2 ? 65536 : 0, 0);
    for (std::int32_t y = 0; y < record.height; ++y) {
        const auto* line = static_cast<const std::byte*>(cache.pvGetLinePtr(y, 0));
        if (line) {
            if (bytes == 1)
                countBytes(reinterpret_cast<const std::uint8_t*>(line), record.width, counts);
            else
                countWords(reinterpret_cast<const std::uint16_t*>(line), record.width, low8.data(), counts);
        }
        report.bReport(y);
    }
    for (std::size_t v = 0; v < low8.size(); ++v)
        histogram[v] += low8[v];
    std::int32_t least = 0;
    const std::int32_t size = static_cast<std::int32_t>(histogram.size());
    while (least < size && histogram[static_cast<std::size_t>(least)] == 0)
        ++least;
    std::int32_t most = size - 1;
    while (most >= 0 && histogram[static_cast<std::size_t>(most)] == 0)
        --most;
    const bool counted = most >= 0;
    std::int32_t mn = counted ? std::min(top, least) : top;
    std::int32_t mx = counted ? most : 0;
    if (mx <= 0)
        mx = top;
    if (mn <= 0)
        mn = 0;
    if (mx < mn)
        mx = mn;

    // The walks stop at the ends of the table: an image of one value, or runs of equal counts that
    // reach an end, would otherwise step outside it.
    const auto h = [&](std::int32_t k) { return histogram[static_cast<std::size_t>(k)]; };
    // The greatest value present up to the top, as a walk down from the top finds it.
    std::int32_t i = counted && most < top ? most : top;
    while (i > 0 && h(i) == 0)
        --i;
    i = std::max(i - 1, 0);
    if (i > 0)
        mx = i;
    std::uint32_t c = 0;
    while (i > 0 && h(i) >= c)
        c = h(i--);
    while (i > 0 && h(i) <= c)
        c = h(i--);
    c = h(i);
    if (i > 0)
        --i;
    while (i > 0 && h(i) >= c)
        c = h(i--);
    const std::int32_t hi = i;

    std::int32_t j = counted ? std::min(least, top) : top;
    j = std::min(j + 1, top);
    if (j > 0 && mx > j)
        mn = j;
    c = 0;
    while (j < top && h(j) >= c)
        c = h(j++);
    while (j < top && h(j) <= c)
        c = h(j++);
    c = h(j);
    if (j < top)
        ++j;
    while (j < top && h(j) >= c)
        c = h(j++);
    const std::int32_t lo = j;

    if (hi <= lo) {
        high = mx;
        low = mn;
    } else {
        high = hi;
        low = lo;
    }
}

int AutoScaleImage(Img* image, int force)
{
    if (!image)
        return 0;
    ImgInfo record;
    image->getImgInfo(record);
    const std::uint32_t n = colorTableSlots(record);
    std::uint16_t* table = record.colorTable;
    if (force != 1 && colorTableWritable(record) && table[n - 2] != table[n - 1] && table[n - 2] != 0) {
        table[n - 3] = table[n - 2];
        table[2] = table[1];
        image->setImgInfo(record);
        return 0;
    }
    std::int32_t low = 0;
    std::int32_t high = 0;
    image->lGetMinMaxDataValue(low, high);
    if (image->getError() == IMG_ERR_CANCELLED)
        return 0;
    table[1] = table[2] = static_cast<std::uint16_t>(low);
    table[n - 3] = table[n - 2] = static_cast<std::uint16_t>(high);
    image->setImgInfo(record);
    // A file without a usable table keeps the range in memory: no message on every plain TIFF.
    if (colorTableWritable(record))
        image->writeColorMap(static_cast<std::uint16_t>(low), static_cast<std::uint16_t>(high), 0, 0, 0, 0);
    return 1;
}

int Img::writeColorMap(std::uint16_t low, std::uint16_t high, int mode, std::uint16_t c1, std::uint16_t c2,
                       std::uint16_t c3)
{
    const std::uint32_t t = info.colorTableOffset;
    const std::uint32_t n = info.colorTableCount;
    if (!colorTableWritable(info)) {
        AfxMessageBox(kNoColorTable);
        return 0;
    }
    // A file the user may not write is refused as before, although a new file could take its name.
    const int probe = FILE_open(info.fileName, FILE_MODE_READWRITE, nullptr);
    if (probe == -1) {
        AfxMessageBox(kReadOnly);
        return 0;
    }
    FILE_close(probe);
    std::vector<std::byte> bytes;
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(info.fileName, sizeError);
    std::ifstream in(info.fileName, std::ios::binary);
    if (!sizeError && in) {
        bytes.resize(static_cast<std::size_t>(size));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
            bytes.clear();
    }
    if (static_cast<std::uint64_t>(t) + 2ull * n > bytes.size()) {
        AfxMessageBox(kNoColorTable);
        return 0;
    }
    const auto put = [&](std::uint32_t entry, std::uint16_t value) {
        const std::size_t at = static_cast<std::size_t>(t) + 2 * entry;
        // The file's own byte order: big-endian files were read swapped.
        const bool big = info.originalFormat != 0;
        bytes[at] = static_cast<std::byte>(big ? value >> 8 : value & 0xFF);
        bytes[at + 1] = static_cast<std::byte>(big ? value & 0xFF : value >> 8);
    };
    if (mode == 0) {
        put(1, low);
        put(2, low);
        if (n > 6) {
            put(3, c1);
            put(4, c2);
            put(5, c3);
        }
        put(n - 3, high);
        put(n - 2, high);
    } else {
        put(1, low);
        if (n > 6) {
            put(2, c1);
            put(3, c2);
            put(4, c3);
        }
        put(n - 3, high);
    }
    // The whole file with its new entries replaces the old one, so a failed write (a full disk, a
    // locked folder) leaves the gel as it was; the image's open view keeps reading its pixels.
    os::AtomicFile out{std::filesystem::path(info.fileName)};
    std::string error;
    if (!out.write(bytes) || !out.commit(&error)) {
        AfxMessageBox((std::string(kNoColorTable) + (error.empty() ? out.error() : error)).c_str());
        return 0;
    }
    return 1;
}
