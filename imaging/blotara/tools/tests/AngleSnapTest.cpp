// AngleSnapTest.cpp -- the sixteen-direction snap against points worked out by hand.
#include "tools/AngleSnap.h"

#include <gtest/gtest.h>

TEST(AngleSnap, PullsPointsOntoTheNearestDirection)
{
    struct Case {
        CPoint point;
        CPoint snapped;
    };
    const Case cases[] = {
        {{50, 50}, {50, 50}},      {{100, 10}, {100, 0}},  {{100, 30}, {72, 30}},
        {{-100, -30}, {-72, -30}}, {{100, 50}, {100, 41}}, {{100, -50}, {100, -41}},
        {{30, 100}, {30, 72}},     {{10, 100}, {0, 100}},  {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const CPoint got = tools::snapAngle(CPoint(0, 0), c.point);
        EXPECT_EQ(got, c.snapped) << c.point.x << "," << c.point.y << " gave " << got.x << "," << got.y;
    }
}

TEST(AngleSnap, MeasuresFromTheAnchor)
{
    // (100, 30) seen from (20, 40) is (80, -10): nearly horizontal, so y becomes the anchor's.
    EXPECT_EQ(tools::snapAngle(CPoint(20, 40), CPoint(100, 30)), CPoint(100, 40));
    // A point on the anchor stays where it is.
    EXPECT_EQ(tools::snapAngle(CPoint(7, 9), CPoint(7, 9)), CPoint(7, 9));
}
