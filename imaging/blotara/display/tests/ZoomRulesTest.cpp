// ZoomRulesTest.cpp -- the fraction search, zoom steps, fitting and the physical factor.
#include <display/ZoomRules.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace blotara {
namespace {

TEST(ZoomRules, FractionSearchFindsTheSmallestTerms)
{
    struct Case {
        double f;
        int n, d;
    };
    const Case cases[] = {{1.0, 1, 1}, {0.5, 1, 2},     {0.25, 1, 4}, {2.0, 2, 1}, {2.5, 5, 2},
                          {3.0, 3, 1}, {1.0 / 3, 1, 3}, {0.4, 2, 5},  {8.0, 8, 1}, {9999999.0, 9999999, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        const auto z = ZoomToFraction(c.f, kZoomTolerance);
        ASSERT_TRUE(z);
        EXPECT_EQ(*z, (ZoomFraction{c.n, c.d}));
    }
}

TEST(ZoomRules, FractionSearchRefusesWhatHasNoFraction)
{
    for (double f : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 1e-300, 1e300})
        EXPECT_FALSE(ZoomToFraction(f, kZoomTolerance)) << f;
}

TEST(ZoomRules, StepsRoundMultiplyAndStopAtTheLimits)
{
    struct Case {
        double factor;
        int direction;
        int canvasW, canvasH;
        ZoomFraction expected;
    };
    const Case cases[] = {
        {1.0, -1, 100, 100, {1, 2}},  {0.5, -1, 100, 100, {1, 4}},         {0.25, -1, 100, 100, {1, 4}},
        {1.0, 1, 100, 100, {2, 1}},   {1.5, 1, 100, 100, {4, 1}},          {19.6, 1, 100, 100, {40, 1}},
        {20.0, 1, 100, 100, {40, 1}}, {3.0, -1, 100, 100, {3, 2}},         {2.0, 1, 20000, 100, {2, 1}},
        {1.5, 0, 100, 100, {3, 2}},   {kMaxZoom, 1, 10, 10, {9999999, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " dir " << c.direction);
        const auto z = ZoomStepTarget(c.factor, 1.0, c.canvasW, c.canvasH, c.direction);
        ASSERT_TRUE(z);
        EXPECT_EQ(*z, c.expected);
    }
    // A canvas at the side limit has no multiplier left: the zoom stays.
    EXPECT_FALSE(ZoomStepTarget(2.0, 1.0, 40000, 100, 1));
    EXPECT_EQ(*ZoomStepTarget(2.0, 1.0, 32767, 100, 1), (ZoomFraction{2, 1}))
        << "multiplier 1 keeps the zoom";
    EXPECT_FALSE(ZoomStepTarget(0.0, 1.0, 100, 100, 1));
}

TEST(ZoomRules, StepsWorkInTheStoredFactorOfAHighResolutionImage)
{
    // 300 pixels per inch on a 96 ppi screen: X = 8/25; canvas 1/1 is stored as 3.125.
    const PhysicalScale s = ComputePhysicalScale(96, 300, 1, 300, 1, 2);
    EXPECT_DOUBLE_EQ(s.factor, 8.0 / 25);
    const auto z = ZoomStepTarget(1.0 / s.factor, s.factor, 100, 100, 1);
    ASSERT_TRUE(z);
    EXPECT_EQ(*z, (ZoomFraction{48, 25}));
    EXPECT_EQ(ZoomFactorText(*z, s.factor), "Zoom factor: 600%");
}

TEST(ZoomRules, FitToWindowTakesTheSmallerRatio)
{
    const auto z = FitToWindowZoom(1.0, 1000, 500, 501, 501);
    ASSERT_TRUE(z);
    EXPECT_EQ(*z, (ZoomFraction{1, 2}));
    // A degenerate canvas divides by 1, not by 0.
    EXPECT_TRUE(FitToWindowZoom(1.0, 0, 0, 10, 10));
}

TEST(ZoomRules, PhysicalScaleFromTheResolutionRecord)
{
    const PhysicalScale cm = ComputePhysicalScale(96, 100, 1, 100, 1, 3);
    EXPECT_DOUBLE_EQ(cm.resolutionX, 254.000508001016);
    const PhysicalScale none = ComputePhysicalScale(96, 300, 1, 300, 1, 1);
    EXPECT_EQ(none.resolutionX, 1.0);
    EXPECT_EQ(none.resolutionY, 1.0);
    EXPECT_EQ(none.factor, 96.0);
    // A zero denominator is no resolution, not a division by zero.
    const PhysicalScale zero = ComputePhysicalScale(96, 300, 0, 300, 0, 2);
    EXPECT_EQ(zero.resolutionX, 1.0);
    EXPECT_TRUE(std::isfinite(zero.factor));
    EXPECT_EQ(ZoomPercentText({3, 2}, 1.0), "150%");
}

} // namespace
} // namespace blotara

namespace blotara {
namespace {

TEST(PrintPageScale, KeepsThePhysicalSizeTimesTheZoom)
{
    // A letter page at 300 dpi: 2550 x 3300 pixels, 215.9 x 279.4 mm.
    const struct {
        int w, h;
        double ppi, zoom;
        int pageW, pageH;
        double want;
    } cases[] = {
        {600, 300, 300, 1.0, 2550, 3300, 1.0}, // one page pixel per image pixel
        {600, 300, 150, 1.0, 2550, 3300, 2.0}, // coarser image, larger print
        {600, 300, 300, 0.5, 2550, 3300, 0.5}, // the view's zoom scales the print
        {600, 300, 300, 1.0, 1275, 1650, 0.5}, // a 150-dpi device
        {0, 300, 300, 1.0, 2550, 3300, 0.0}, // nothing to print
        {600, 300, 0, 1.0, 2550, 3300, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PrintPageScale(c.w, c.h, c.ppi, c.ppi, c.zoom, c.pageW, c.pageH, 215.9, 279.4), c.want,
                    1e-9)
            << c.w << " " << c.ppi << " " << c.zoom << " " << c.pageW;
}

} // namespace
} // namespace blotara
