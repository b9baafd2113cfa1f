// EngineResultTest.cpp -- every figure of an object's result, to the last bit, on images whose
// samples stress the counting: noise, flat, two levels with zeros, saturated; 8 and 16 bits; whole
// image, inner rectangle and a slanted polygon; with and without a background. The expected lines
// were recorded from the engine as it measured before its passes were merged, so any change in a
// statistic's rounding shows here.
#include "QuantTestImages.h"

#include "quant/QntCoordinator.h"

#include <drawobj/MPolyline.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using quanttest::makeImage;

namespace {
constexpr int kWidth = 61, kHeight = 47;

std::uint32_t sample(const std::string& kind, int bits, int x, int y)
{
    const std::uint32_t top = bits == 8 ? 255u : 65535u;
    if (kind == "flat")
        return bits == 8 ? 100u : 1000u;
    if (kind == "two-level")
        return (x / 7 + y / 5) % 2 ? (bits == 8 ? 200u : 40000u) : 0u;
    // Deterministic noise from a hash of the position.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const std::uint32_t v = h & top;
    if (kind == "saturated")
        return x % 3 == 0 || v > top / 2 ? top : v;
    return v;
}

std::string fields(const VBlob& b)
{
    char text[1024];
    std::snprintf(
        text, sizeof text,
        "box %d %d %d %d area %d per %d vol %a sum %a raw %a max %a@%d,%d min %a@%d,%d avg %a sd %a "
        "c %a %a ic %a %a bg %a med %a above %a %a",
        b.left, b.top, b.right, b.bottom, b.area, b.perimeter, b.volume, b.sum, b.rawSum, b.maxValue,
        b.maxPosition.x, b.maxPosition.y, b.minValue, b.minPosition.x, b.minPosition.y, b.average, b.stdDev,
        b.centroidX, b.centroidY, b.imageCentroidX, b.imageCentroidY, b.background, b.median,
        b.sumAboveBackground, b.pixelsAboveBackground);
    return text;
}

std::uint64_t tableDigest(const std::vector<std::uint32_t>& table)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i]) {
            h = (h ^ i) * 1099511628211ull;
            h = (h ^ table[i]) * 1099511628211ull;
        }
    return h;
}

struct Shape {
    const char* name;
    std::vector<CPoint> corners;
};

std::string measure(Img& image, const Shape& shape, int method, double value)
{
    std::vector<CPoint> corners = shape.corners;
    PointList list;
    for (CPoint& p : corners)
        list.push_back(&p);
    MPolygon object(list);
    CBgCorrectionSettings settings;
    settings.method = method;
    settings.value = value;
    QntCoordinator engine;
    QntRef<VBlob> blob = engine.quantifyObject(&object, &settings, &image);
    if (!blob)
        return "no result";
    std::string line = fields(*blob);
    std::vector<std::uint32_t> table(65536, 0u);
    if (engine.countObjectValues(&object, &settings, &image, table) == 1)
        line += " table " + std::to_string(tableDigest(table));
    return line;
}
} // namespace

TEST(EngineResult, EveryFigureAsRecorded)
{
    const Shape shapes[] = {
        {"whole", {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}}},
        {"inner", {{5, 4}, {40, 4}, {40, 30}, {5, 30}}},
        {"slanted", {{3, 2}, {55, 9}, {31, 44}, {8, 30}}},
    };
    struct Background {
        const char* name;
        int method;
        double value;
    } backgrounds[] = {
        {"none", CBgCorrectionSettings::kNone, 0},
        {"object average", CBgCorrectionSettings::kObjectAverage, 77.5},
        {"local average", CBgCorrectionSettings::kLocalAverage, 0},
    };
    // A result line per case, in order; printed on a mismatch so a deliberate change can be
    // recorded again.
    std::vector<std::string> lines;
    for (int bits : {8, 16})
        for (const char* kind : {"noise", "flat", "two-level", "saturated"}) {
            auto image = makeImage(
                kWidth, kHeight, static_cast<std::uint16_t>(bits),
                [&](int x, int y) { return sample(kind, bits, x, y); }, 3, 2);
            for (const Shape& shape : shapes)
                for (const Background& bg : backgrounds)
                    lines.push_back(std::to_string(bits) + " " + kind + " " + shape.name + " " + bg.name +
                                    ": " + measure(*image, shape, bg.method, bg.value));
        }
    const std::vector<std::string> expected = {
#include "EngineResultExpected.inc"
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]);
}

TEST(EngineResult, WideRowsWeighPositionsExactly)
{
    // Rows far longer than the blocks the position-weighted sums are taken in, with lengths that
    // end inside a group of lanes.
    for (int width : {1024, 1031, 3077}) {
        SCOPED_TRACE(width);
        const auto value = [](int x, int y) {
            return static_cast<std::uint32_t>(1 + (x * 7919 + y * 104729) % 65535);
        };
        auto image = makeImage(width, 3, 16, value);
        std::uint64_t sumU = 0, sumXU = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                sumU += value(x, y);
                sumXU += static_cast<std::uint64_t>(x) * value(x, y);
            }
        const Shape whole{"whole", {{0, 0}, {width, 0}, {width, 3}, {0, 3}}};
        std::vector<CPoint> corners = whole.corners;
        PointList list;
        for (CPoint& p : corners)
            list.push_back(&p);
        MPolygon object(list);
        const CBgCorrectionSettings none;
        QntCoordinator engine;
        QntRef<VBlob> blob = engine.quantifyObject(&object, &none, image.get());
        ASSERT_TRUE(blob);
        EXPECT_EQ(blob->volume, static_cast<double>(sumU));
        EXPECT_EQ(blob->centroidX, static_cast<double>(sumXU) / static_cast<double>(sumU));
    }
}
