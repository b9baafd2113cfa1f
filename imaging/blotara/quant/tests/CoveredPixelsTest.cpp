// CoveredPixelsTest.cpp -- outline chains, the even-odd polygon region and region records.
#include "quant/QntRegion.h"

#include <gtest/gtest.h>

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
