// make_demo.cpp -- writes the demonstration gel and its objects: demo.gel, a 16-bit gel of four
// lanes with three Gaussian bands each on a zero background, and demo.dox, rectangles Band001 to
// Band003 around the three bands of the first lane. Deterministic: the same files on every run.
// With --labelled the object file holds a rectangle around every band instead, B01 to B12 lane by
// lane, each showing its name on the image, as a lab labels its bands.
//
//   blotara_make_demo [--labelled] <folder>
#include <core/File.h>
#include <core/Tiff.h>
#include <drawobj/DBAccess.h>
#include <drawobj/MRect.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 240;
constexpr std::array<double, 4> kLaneX{50, 120, 190, 260};
constexpr std::array<double, 3> kBandY{60, 120, 180};
constexpr std::array<double, 4> kLaneLoad{1.0, 0.75, 0.5, 0.3};
constexpr std::array<double, 3> kBandShare{1.0, 0.6, 0.35};
constexpr double kPeak = 20000;
constexpr double kSigmaX = 12;
constexpr double kSigmaY = 5;
// The rectangles reach three standard deviations past each band's centre.
constexpr int kBoxHalfWidth = 36;
constexpr int kBoxHalfHeight = 15;

std::vector<std::uint16_t> samples()
{
    std::vector<std::uint16_t> out(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            double v = 0;
            for (std::size_t l = 0; l < kLaneX.size(); ++l)
                for (std::size_t b = 0; b < kBandY.size(); ++b) {
                    const double dx = (x - kLaneX[l]) / kSigmaX;
                    const double dy = (y - kBandY[b]) / kSigmaY;
                    v += kPeak * kLaneLoad[l] * kBandShare[b] * std::exp(-0.5 * (dx * dx + dy * dy));
                }
            out[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint16_t>(std::lround(v));
        }
    return out;
}

bool writeGel(const std::string& path, const std::vector<std::uint16_t>& data)
{
    const std::uint16_t high = *std::max_element(data.begin(), data.end());
    // Seventeen levels: the display range (entries 1 and 2 low, 14 and 15 high) and no contrast
    // curve (entries 3 to 5), so the program shows the gel without rescaling it.
    std::array<std::uint16_t, 17> table{};
    table[14] = table[15] = high;
    Tiff t;
    t.setTAG(TAG_NewSubfileType, 0u, 1, 0);
    t.setTAG(TAG_SubfileType, 1u, 1, 0);
    t.setTAG(TAG_ImageWidth, kWidth, 1, 0);
    t.setTAG(TAG_ImageLength, kHeight, 1, 0);
    const std::uint16_t bits = 16;
    t.setTAG(TAG_BitsPerSample, &bits, 1, 0);
    t.setTAG(TAG_SamplesPerPixel, 1u, 1, 0);
    t.setTAG(TAG_Compression, 1u, 1, 0);
    t.setTAG(TAG_PhotometricInterpretation, 1u, 1, 0);
    t.setTAG(TAG_MinSampleValue, 0u, 1, 0);
    t.setTAG(TAG_MaxSampleValue, static_cast<std::uint32_t>(high), 1, 0);
    t.setTAG(TAG_PlanarConfiguration, 1u, 1, 0);
    t.setTAG(TAG_ResolutionUnit, 2u, 1, 0);
    const std::uint32_t resolution[2] = {100, 1};
    t.setTAG(TAG_XResolution, resolution, 1, 0);
    t.setTAG(TAG_YResolution, resolution, 1, 0);
    const std::uint32_t offset = 0;
    t.setTAG(TAG_StripOffsets, &offset, 1, 0);
    t.setTAG(TAG_RowsPerStrip, kHeight, 1, 0);
    const std::uint32_t byteCount = kWidth * kHeight * 2;
    t.setTAG(TAG_StripByteCounts, &byteCount, 1, 0);
    t.setTAG(TAG_FileTag, 1u, 1, 0); // samples stored linearly
    const std::uint32_t scale[2] = {1, 1};
    t.setTAG(TAG_ScalePixel, scale, 1, 0);
    t.setTAG(TAG_ColorTable, table.data(), static_cast<std::uint32_t>(table.size()), 0);

    std::filesystem::remove(path);
    int handle = FILE_creat(path.c_str(), 0);
    if (handle == -1)
        return false;
    FILE_close(handle);
    handle = FILE_open(path.c_str(), FILE_MODE_READWRITE, nullptr);
    if (handle == -1)
        return false;
    t.WriteSetupStructs();
    t.WriteHeader(handle, TIFF_INTEL);
    t.Write1stOffset(handle, TIFF_INTEL);
    FILE_lseek(handle, 0, 2);
    // Intel byte order, row by row.
    std::vector<unsigned char> bytes(data.size() * 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        bytes[2 * i] = static_cast<unsigned char>(data[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(data[i] >> 8);
    }
    bool ok = FILE_write(handle, bytes.data(), static_cast<std::int32_t>(bytes.size())) ==
              static_cast<std::int32_t>(bytes.size());
    t.WriteBlankIFD(handle, TIFF_INTEL);
    t.WriteFullIFD(handle, TIFF_INTEL);
    ok = ok && t.getStatus() == TIFF_OK;
    FILE_close(handle);
    return ok;
}

std::unique_ptr<MDrawObject> bandBox(std::size_t lane, std::size_t band, int halfWidth)
{
    const int x = static_cast<int>(kLaneX[lane]);
    const int y = static_cast<int>(kBandY[band]);
    return std::make_unique<MRect>(CPoint(x - halfWidth, y - kBoxHalfHeight),
                                   CPoint(x + halfWidth, y + kBoxHalfHeight));
}

bool writeObjects(const std::string& gelPath, bool labelled)
{
    std::vector<std::unique_ptr<MDrawObject>> boxes;
    if (labelled) {
        // Neighbouring lanes are 70 pixels apart: boxes of 60 leave a gap between them.
        for (std::size_t l = 0; l < kLaneX.size(); ++l)
            for (std::size_t b = 0; b < kBandY.size(); ++b) {
                auto box = bandBox(l, b, 30);
                char name[16];
                std::snprintf(name, sizeof name, "B%02zu", l * kBandY.size() + b + 1);
                box->setName(name);
                box->setShowName(TRUE);
                boxes.push_back(std::move(box));
            }
    } else {
        for (std::size_t b = 0; b < kBandY.size(); ++b) {
            auto box = bandBox(0, b, kBoxHalfWidth);
            char name[16];
            std::snprintf(name, sizeof name, "Band%03zu", b + 1);
            box->setName(name);
            boxes.push_back(std::move(box));
        }
    }
    std::vector<const MDrawObject*> list;
    for (const auto& box : boxes)
        list.push_back(box.get());
    DBAccess store(gelPath);
    return store.save(list);
}

} // namespace

int main(int argc, char** argv)
{
    const bool labelled = argc == 3 && std::string(argv[1]) == "--labelled";
    if (argc != 2 && !labelled) {
        std::fprintf(stderr, "usage: %s [--labelled] <folder>\n", argv[0]);
        return 2;
    }
    const std::string gel = (std::filesystem::path(argv[argc - 1]) / "demo.gel").string();
    if (!writeGel(gel, samples())) {
        std::fprintf(stderr, "cannot write %s\n", gel.c_str());
        return 1;
    }
    if (!writeObjects(gel, labelled)) {
        std::fprintf(stderr, "cannot write the objects of %s\n", gel.c_str());
        return 1;
    }
    return 0;
}
