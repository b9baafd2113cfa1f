// EndingHumpTest.cpp -- the shape test of an ending hump on small smoothed series.
#include <callkernel/EndingHump.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(EndingHump, ClearHumpFindsRiseTopAndFallInOrder)
{
    const std::vector<double> y = {1, 1, 1, 1, 2, 6, 9, 6, 2, 1, 1, 1, 1, 1};
    for (bool fromFirstStep : {false, true}) {
        const auto h = callkernel::clearHump(y, 10, fromFirstStep);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->rise, 4);
        EXPECT_EQ(h->peak, 6);
        EXPECT_EQ(h->fall, 8);
    }
    EXPECT_FALSE(callkernel::clearHump(y, 4, false)); // wider than allowed (8 - 4 + 1 = 5)
}

TEST(EndingHump, AHighShoulderOrAnOnlyRisingSeriesIsNoHump)
{
    // A gentle shoulder before the hump: the top (15 over the low 1) must stand 1.4 times as high
    // as the shoulder's highest sample.
    const std::vector<double> lowShoulder = {2, 4, 6, 8, 6, 4, 2, 1, 3, 9, 15, 9, 3, 1, 1, 1};
    const std::vector<double> highShoulder = {3, 6, 9, 12, 9, 6, 3, 1, 3, 9, 15, 9, 3, 1, 1, 1};
    const auto h = callkernel::clearHump(lowShoulder, 10, false);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->rise, 8);
    EXPECT_EQ(h->peak, 10);
    EXPECT_EQ(h->fall, 11);
    EXPECT_FALSE(callkernel::clearHump(highShoulder, 10, false));
    // Only rising: no fall after the top, whichever step the fall is measured from.
    const std::vector<double> rising = {0, 3, 4, 10, 11, 12};
    EXPECT_FALSE(callkernel::clearHump(rising, 10, false));
    EXPECT_FALSE(callkernel::clearHump(rising, 10, true));
}

} // namespace
