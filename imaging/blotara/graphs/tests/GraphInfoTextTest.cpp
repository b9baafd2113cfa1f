// GraphInfoTextTest.cpp -- a profile's line width and vertices as the graph information pane lists
// them, in pixels and in millimetres, under a comma locale too.
#include <graphs/GraphInfoText.h>

#include <testkit/CommaLocale.h>

#include <gtest/gtest.h>

namespace {

struct WidthCase {
    int width;
    double xRes;
    int mode;
    const char* text;
};

struct VertexCase {
    CPoint vertex;
    double xRes, yRes;
    int mode;
    const char* text;
};

} // namespace

TEST(GraphInfoText, LineWidthInPixelsOrMillimetres)
{
    // A comma locale must not turn "0.30" into "0,30".
    const testkit::CommaLocale comma;
    ASSERT_TRUE(comma.active());
    const WidthCase cases[] = {
        {3, 100, 0, "3"}, {3, 100, 1, "0.30"}, {-4, 200, 1, "0.20"}, {3, 100, 2, "3"}, {7, 0, 1, ""},
    };
    for (const WidthCase& c : cases)
        EXPECT_EQ(graphinfo::lineWidthText(c.width, c.xRes, c.mode), c.text) << c.width << " " << c.mode;
}

TEST(GraphInfoText, VertexIsXTabY)
{
    const VertexCase cases[] = {
        {CPoint(250, 40), 100, 100, 0, "250\t40"},
        {CPoint(250, 40), 100, 50, 1, "25.00\t8.00"},
        {CPoint(-30, 5), 300, 300, 1, "1.00\t0.17"},
    };
    for (const VertexCase& c : cases)
        EXPECT_EQ(graphinfo::vertexText(c.vertex, c.xRes, c.yRes, c.mode), c.text) << c.text;
}
