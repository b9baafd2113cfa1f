// CoveredPixelsTest.cpp -- outline chains, the even-odd polygon region and region records.
#include "QuantTestImages.h"
#include "quant/QntRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {
using Points = std::vector<QntPoint>;

std::string text(const Points& points)
{
    std::string out;
    for (const QntPoint& p : points)
        out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return out;
}

int area(const std::vector<QntRect>& rects)
{
    int n = 0;
    for (const QntRect& r : rects)
        n += (r.right - r.left) * (r.bottom - r.top);
    return n;
}
} // namespace

TEST(OutlineChain, SegmentsEmitEveryPixelUpToTheirEnd)
{
    struct Case {
        const char* name;
        Points vertices;
        const char* expected;
    } cases[] = {
        // The closing segment comes back, so only the first segment's own pixels are checked
        // through the chain's start.
        {"horizontal", {{2, 3}, {7, 3}}, "(2,3)(3,3)(4,3)(5,3)(6,3)(7,3)(6,3)(5,3)(4,3)(3,3)"},
        {"diagonal rounds the minor axis", {{0, 0}, {3, 2}}, "(0,0)(1,1)(2,1)(3,2)(2,1)(1,1)"},
        {"leftwards", {{5, 0}, {1, 0}}, "(5,0)(4,0)(3,0)(2,0)(1,0)(2,0)(3,0)(4,0)"},
        {"single vertex", {{4, 4}}, "(4,4)"},
        {"repeated vertex emits nothing twice", {{0, 0}, {0, 0}, {2, 0}}, "(0,0)(1,0)(2,0)(1,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        linePts chain;
        EXPECT_EQ(text(chain.build(c.vertices)), c.expected);
    }
}

TEST(OutlineChain, RectangleHas28PixelsOneStepApart)
{
    linePts chain;
    const Points& outline = chain.build({{0, 0}, {9, 0}, {9, 5}, {0, 5}});
    ASSERT_EQ(outline.size(), 28u);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const QntPoint a = outline[i], b = outline[(i + 1) % outline.size()];
        EXPECT_EQ(std::abs(a.x - b.x) + std::abs(a.y - b.y), 1) << i;
    }
}

TEST(PolygonRegion, PixelCentresInsideUnderEvenOdd)
{
    struct Case {
        const char* name;
        Points polygon;
        int pixels;
    } cases[] = {
        {"rectangle leaves out its right and bottom edge", {{0, 0}, {9, 0}, {9, 5}, {0, 5}}, 45},
        // Row y of the triangle (0,0),(10,0),(0,10) holds the centres x + 0.5 < 9.5 - y: 9 - y pixels.
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}, 45},
        // A bow tie: the crossing halves are both inside, the even-odd rule does not cancel them.
        {"self-crossing", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, 8},
        // A square drawn twice over cancels under the even-odd rule.
        {"doubled square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0},
        {"line has no area", {{0, 0}, {5, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(area(makePolygonRegion(c.polygon)), c.pixels);
    }
    const std::vector<QntRect> rect = makePolygonRegion({{0, 0}, {9, 0}, {9, 5}, {0, 5}});
    ASSERT_EQ(rect.size(), 5u);
    EXPECT_EQ(rect.front(), (QntRect{0, 0, 9, 1}));
    EXPECT_EQ(rect.back(), (QntRect{0, 4, 9, 5}));
}

// Row by row from every edge of the vertex list, each crossing from the edge's own ends: the runs
// the region must hold, whatever rows the converter copies rather than computes.
std::vector<QntRect> rowByRow(const Points& polygon)
{
    std::vector<QntRect> rects;
    std::int32_t top = polygon.front().y, bottom = top;
    for (const QntPoint& p : polygon) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    for (std::int32_t y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        std::vector<double> crossings;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const QntPoint& a = polygon[i];
            const QntPoint& b = polygon[(i + 1) % polygon.size()];
            if ((a.y < yc) != (b.y < yc))
                crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const double l = std::ceil(crossings[i] - 0.5), r = std::ceil(crossings[i + 1] - 0.5);
            if (r > l)
                rects.push_back({static_cast<std::int32_t>(l), y, static_cast<std::int32_t>(r), y + 1});
        }
    }
    return rects;
}

TEST(PolygonRegion, RowsBetweenVerticalEdgesEqualTheRowsComputedOneByOne)
{
    const struct {
        const char* name;
        Points polygon;
    } cases[] = {
        {"rectangle", {{3, 2}, {260, 2}, {260, 172}, {3, 172}}},
        {"L shape", {{0, 0}, {4, 0}, {4, 6}, {9, 6}, {9, 10}, {0, 10}}},
        {"U shape: two runs a row", {{0, 0}, {3, 0}, {3, 7}, {6, 7}, {6, 0}, {9, 0}, {9, 9}, {0, 9}}},
        {"staircase", {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {6, 4}, {6, 6}, {0, 6}}},
        {"vertical sides and sloped ones",
         {{0, 0}, {10, 0}, {10, 5}, {14, 9}, {10, 13}, {10, 18}, {0, 18}, {-3, 9}}},
        {"negative coordinates", {{-7, -5}, {-1, -5}, {-1, 4}, {-7, 4}}},
        {"doubled square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(makePolygonRegion(c.polygon), rowByRow(c.polygon));
        // An outline chain steps one pixel at a time; its vertical steps join into edges.
        linePts chain;
        const Points& points = chain.build(c.polygon);
        EXPECT_EQ(makePolygonRegion(points), rowByRow(points));
    }
}

TEST(RegionRecord, ZeroPixelsWeighSoTheCentroidIsTheGeometricCentre)
{
    const std::uint16_t bits = 16;
    MemImg image(10, 10, &bits, 1, 1);
    const QntPixels pixels(&image);
    QntLabeler labeler(10, 10);
    labeler.setSource(&pixels);
    const auto region = labeler.fromRegion(makePolygonRegion({{2, 2}, {6, 2}, {6, 4}, {2, 4}}));
    EXPECT_EQ(region->pixelCount, 8);
    EXPECT_EQ(region->xMin, 0); // the labelling rectangle seeds the bounds
    EXPECT_EQ(region->xMax, 10);
    EXPECT_EQ(region->yMax, 4);
    double x = 0, y = 0;
    region->centroid(x, y);
    EXPECT_DOUBLE_EQ(x, 3.5);
    EXPECT_DOUBLE_EQ(y, 2.5);
    QntRegion empty;
    empty.centroid(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// The region's value-weighted sums against the pixel-by-pixel definition (intensity = stored value,
// squared for square-root data, times ScalePixel; at least 1e-9), with zeros among the values.
TEST(RegionRecord, WeightedSumsFollowTheIntensityOfEveryPixel)
{
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::uint32_t num, den;
        int fileTag;
    } cases[] = {
        {"16-bit", 16, 1, 1, -1},         {"8-bit", 8, 1, 1, -1},       {"ScalePixel 3/2", 16, 3, 2, -1},
        {"ScalePixel 1/3", 16, 1, 3, -1}, {"square root", 16, 2, 1, 2}, {"scale 0", 16, 0, 1, -1},
    };
    const auto value = [](int x, int y) {
        return static_cast<std::uint32_t>((x * 7 + y * 13) % 5 == 0 ? 0 : 50 * x + y);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = quanttest::makeImage(24, 12, c.bits, value, c.num, c.den, c.fileTag);
        const QntPixels pixels(image.get());
        QntLabeler labeler(24, 12);
        labeler.setSource(&pixels);
        labeler.setRect(1, 2, 24, 12); // runs are read from (1, 2) on
        const auto region = labeler.fromRegion(makePolygonRegion({{0, 0}, {20, 1}, {18, 9}, {2, 8}}));
        double sv = 0, sxv = 0, syv = 0;
        region->forEachRun([&](const QntRun& run) {
            for (int x = run.xs; x < run.xe; ++x) {
                double u = value(1 + x, 2 + run.row) & (c.bits == 8 ? 0xFFu : 0xFFFFu); // as stored
                if (c.fileTag == 2)
                    u *= u;
                const double v = std::max(u * c.num / c.den, 1e-9);
                sv += v;
                sxv += x * v;
                syv += run.row * v;
            }
        });
        ASSERT_GT(region->pixelCount, 100);
        EXPECT_NEAR(region->sumV, sv, 1e-12 * sv);
        EXPECT_NEAR(region->sumXV, sxv, 1e-12 * sxv);
        EXPECT_NEAR(region->sumYV, syv, 1e-12 * syv);
    }
}
