// GelFixture.h -- small gel and TIFF files with known samples for the image tests.
#pragma once

#include "../../../lib/imagecore/tests/TiffFixture.h"

#include <core/Tiff.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace geltest {

struct Gel {
    std::uint32_t width = 8;
    std::uint32_t height = 4;
    std::uint16_t bits = 16;
    std::uint16_t format = TIFF_INTEL;
    std::vector<std::uint32_t> samples; // row by row, host values; empty: x + 10 * y
    bool gelTags = true; // FileTag, ScalePixel and ColorTable
    std::uint32_t fileTag = 2;
    std::uint32_t scale[2] = {1, 1};
    std::vector<std::uint16_t> colorTable = std::vector<std::uint16_t>(17, 0);
    std::string model; // empty: no Model tag
    std::uint16_t maxSample = 0; // 0: no MaxSampleValue tag
    std::uint16_t compression = 1;
    std::uint16_t samplesPerPixel = 1; // contiguous: every sample of a pixel holds its value
};

/// The sample value at (x, y) of the gel.
inline std::uint32_t sampleAt(const Gel& g, std::uint32_t x, std::uint32_t y)
{
    return g.samples.empty() ? x + 10 * y : g.samples[y * g.width + x];
}

/// Writes the gel; its samples follow the 8-byte header.
inline void write(const std::filesystem::path& path, const Gel& g)
{
    tifftest::Builder b(g.format);
    const std::uint32_t bytes = g.bits / 8;
    const std::uint32_t spp = g.samplesPerPixel;
    const std::uint32_t at = b.data(static_cast<std::size_t>(g.width) * g.height * bytes * spp);
    b.longs(TAG_NewSubfileType, {0});
    b.shorts(TAG_SubfileType, {1});
    b.longs(TAG_ImageWidth, {g.width});
    b.longs(TAG_ImageLength, {g.height});
    b.shorts(TAG_BitsPerSample, std::vector<std::uint16_t>(spp, g.bits));
    b.shorts(TAG_Compression, {g.compression});
    b.shorts(TAG_PhotometricInterpretation, {static_cast<std::uint16_t>(spp >= 3 ? 2 : 1)});
    if (!g.model.empty())
        b.ascii(TAG_Model, g.model);
    b.longs(TAG_StripOffsets, {at});
    b.shorts(TAG_SamplesPerPixel, {g.samplesPerPixel});
    if (g.maxSample)
        b.shorts(TAG_MaxSampleValue, {g.maxSample});
    b.rationals(TAG_XResolution, {400, 1});
    b.rationals(TAG_YResolution, {400, 1});
    b.shorts(TAG_ResolutionUnit, {2});
    if (g.gelTags) {
        b.longs(TAG_FileTag, {g.fileTag});
        b.rationals(TAG_ScalePixel, {g.scale[0], g.scale[1]});
        if (!g.colorTable.empty())
            b.shorts(TAG_ColorTable, g.colorTable);
    }
    std::vector<std::byte> out = b.bytes();
    for (std::uint32_t y = 0; y < g.height; ++y)
        for (std::uint32_t x = 0; x < g.width; ++x) {
            const std::uint32_t v = sampleAt(g, x, y);
            for (std::uint32_t s = 0; s < spp; ++s) {
                const std::size_t p = at + ((static_cast<std::size_t>(y) * g.width + x) * spp + s) * bytes;
                if (bytes == 1)
                    out[p] = static_cast<std::byte>(v);
                else
                    b.put16(out, p, static_cast<std::uint16_t>(v));
            }
        }
    tifftest::save(path, out);
}

} // namespace geltest
