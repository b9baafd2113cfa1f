// ImpulseFilterTest.cpp -- the impulse filter on small blocks of known samples (spikes inside, on
// edges and in corners, the weight's threshold, what must stay), and on a copy of a gel file in
// either byte order written back as a gel.
#include "GelFixture.h"

#include <imag/ImpulseFilter.h>
#include <imag/Img.h>
#include <imag/TiffImg.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using imag::FilterImpulses;
using imag::SampleLayout;

struct BlockCase {
    const char* name;
    SampleLayout layout;
    std::vector<std::uint8_t> before;
    double weight;
    std::vector<std::uint8_t> after;
};

// clang-format off
const BlockCase kBlocks[] = {
    {"bright spike inside", {3, 3, 1},
     {10, 10, 10,
      10, 200, 10,
      10, 10, 10}, 0.75,
     {10, 10, 10,
      10, 10, 10,
      10, 10, 10}},
    {"dark spike inside", {3, 3, 1},
     {90, 90, 90,
      90, 0, 90,
      90, 90, 90}, 0.75,
     {90, 90, 90,
      90, 90, 90,
      90, 90, 90}},
    // A corner has three neighbours, an edge five; their median replaces the spike.
    {"spikes in a corner and on an edge", {4, 3, 1},
     {250, 20, 30, 40,
      20, 30, 40, 250,
      30, 40, 50, 60}, 0.55,
     {20, 20, 30, 40,
      20, 30, 40, 40,
      30, 40, 50, 60}},
    // Contrast (p - m) / p = 0.6: taken out at High (0.55), kept at Medium (0.6) and Low (0.75).
    {"weak spike at High", {3, 3, 1},
     {40, 40, 40, 40, 100, 40, 40, 40, 40}, 0.55,
     {40, 40, 40, 40, 40, 40, 40, 40, 40}},
    {"weak spike at Medium", {3, 3, 1},
     {40, 40, 40, 40, 100, 40, 40, 40, 40}, 0.6,
     {40, 40, 40, 40, 100, 40, 40, 40, 40}},
    {"weak spike at Low", {3, 3, 1},
     {40, 40, 40, 40, 100, 40, 40, 40, 40}, 0.75,
     {40, 40, 40, 40, 100, 40, 40, 40, 40}},
    // Eight neighbours: the rounded mean of the fourth and fifth, (10 + 13 + 1) / 2.
    {"even count takes the rounded middle", {3, 3, 1},
     {10, 10, 10, 10, 255, 13, 13, 13, 13}, 0.55,
     {10, 10, 10, 10, 12, 13, 13, 13, 13}},
    // Two pixels side by side are no single spike; a line and a band edge have equal neighbours.
    {"pair, line and edge stay", {5, 4, 1},
     {0, 0, 0, 0, 0,
      0, 200, 200, 0, 0,
      255, 255, 255, 255, 255,
      0, 0, 0, 0, 0}, 0.55,
     {0, 0, 0, 0, 0,
      0, 200, 200, 0, 0,
      255, 255, 255, 255, 255,
      0, 0, 0, 0, 0}},
    // The smaller spike beside a bigger one is not above all its neighbours as they came, so it
    // stays though the bigger one goes.
    {"decisions read the samples as they came", {4, 3, 1},
     {0, 0, 0, 0,
      0, 200, 180, 0,
      0, 0, 0, 0}, 0.55,
     {0, 0, 0, 0,
      0, 0, 180, 0,
      0, 0, 0, 0}},
    {"smooth ramp stays", {4, 2, 1},
     {10, 20, 30, 40, 20, 30, 40, 50}, 0.55,
     {10, 20, 30, 40, 20, 30, 40, 50}},
    // Each sample position of a pixel is a channel of its own.
    {"interleaved channels apart", {3, 3, 2},
     {5, 50, 5, 50, 5, 50,
      5, 50, 5, 240, 5, 50,
      5, 50, 5, 50, 5, 50}, 0.75,
     {5, 50, 5, 50, 5, 50,
      5, 50, 5, 50, 5, 50,
      5, 50, 5, 50, 5, 50}},
    // One or two neighbours cannot tell a spike from a step.
    {"single row", {3, 1, 1}, {9, 200, 9}, 0.0, {9, 200, 9}},
    {"single pixel", {1, 1, 1}, {200}, 0.0, {200}},
    {"two rows", {3, 2, 1}, {9, 200, 9, 9, 9, 9}, 0.75, {9, 9, 9, 9, 9, 9}},
    {"weight 1 takes nothing", {3, 3, 1},
     {0, 0, 0, 0, 255, 0, 0, 0, 0}, 1.0,
     {0, 0, 0, 0, 255, 0, 0, 0, 0}},
};
// clang-format on

TEST(ImpulseFilter, BlocksOfKnownSamples)
{
    for (const BlockCase& c : kBlocks) {
        std::vector<std::uint8_t> samples = c.before;
        std::size_t changed = 0;
        for (std::size_t i = 0; i < samples.size(); ++i)
            changed += c.before[i] != c.after[i];
        EXPECT_EQ(FilterImpulses(std::span(samples), c.layout, c.weight), changed) << c.name;
        EXPECT_EQ(samples, c.after) << c.name;
    }
}

TEST(ImpulseFilter, BlockSmallerThanItsLayoutIsLeftAlone)
{
    std::vector<std::uint16_t> samples{0, 0, 0, 0, 900, 0, 0, 0};
    const std::vector<std::uint16_t> kept = samples;
    EXPECT_EQ(FilterImpulses(std::span(samples), SampleLayout{3, 3, 1}, 0.55), 0u);
    EXPECT_EQ(samples, kept);
    EXPECT_EQ(FilterImpulses(std::span(samples), SampleLayout{-3, 3, 1}, 0.55), 0u);
}

class ImpulseFilteredGel : public ::testing::TestWithParam<std::uint16_t> {
protected:
    testkit::TempRoot root;
};

// A 16-bit gel in either byte order: the copy loses the spike and keeps every other sample; the
// file read does not change; the copy written as a gel reads back as filtered.
TEST_P(ImpulseFilteredGel, CopyLosesTheSpikeAndWritesAsAGel)
{
    geltest::Gel gel;
    gel.width = 12;
    gel.height = 9;
    gel.format = GetParam();
    for (std::uint32_t y = 0; y < gel.height; ++y)
        for (std::uint32_t x = 0; x < gel.width; ++x)
            gel.samples.push_back(1000 + 30 * x + 20 * y);
    gel.samples[4 * gel.width + 6] = 40000;
    const std::string source = (root.path() / "spike.gel").string();
    geltest::write(source, gel);

    TiffImg image(source.c_str(), 1);
    ASSERT_EQ(image.getError(), 0);
    std::unique_ptr<Img> copy = imag::ImpulseFilteredCopy(image, 0.75);
    ASSERT_NE(copy, nullptr);
    const std::string written = (root.path() / "spike filtered.gel").string();
    ASSERT_EQ(copy->WriteToFile(written, 0, 0, gel.width, gel.height, 0), 1);
    TiffImg reread(written.c_str(), 1);
    ASSERT_EQ(reread.getError(), 0);
    const auto sample = [](Img& from, std::int32_t x, std::int32_t y) {
        std::int32_t value = -1;
        from.getPixel(x, y, value, 1);
        return value;
    };
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(gel.height); ++y)
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(gel.width); ++x) {
            const auto kept = static_cast<std::int32_t>(geltest::sampleAt(gel, x, y));
            // The spike's neighbours rise evenly: their median is the ramp's value under it.
            const std::int32_t expected = x == 6 && y == 4 ? 1000 + 30 * 6 + 20 * 4 : kept;
            EXPECT_EQ(sample(*copy, x, y), expected) << x << "," << y;
            EXPECT_EQ(sample(reread, x, y), expected) << x << "," << y;
            EXPECT_EQ(sample(image, x, y), kept) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ImpulseFilteredGel, ::testing::Values(TIFF_INTEL, TIFF_MOTOROLA),
                         [](const auto& info) { return info.param == TIFF_INTEL ? "intel" : "motorola"; });

TEST(ImpulseFilter, CopyRefusesSamplesOfOtherSizes)
{
    const std::uint16_t bits = 32;
    MemImg wide(4, 4, &bits, 1, 1);
    EXPECT_EQ(imag::ImpulseFilteredCopy(wide, 0.55), nullptr);
}

} // namespace
