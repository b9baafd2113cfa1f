// PeakWidthTest.cpp -- the typical band width and the smoothing window it sets, under both callers'
// rounding.
#include <callkernel/PeakWidth.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Checks the width measurement and the smoothing step with callbacks in place of real traces. The
// first test hands typicalPeakWidth a count and width per channel, and records the range and level
// it asks for. The second gives smoothUsingPeakWidth a width and captures the window it passes on,
// or notes that a callback never ran.
struct Channel {
    int count;
    double width;
};

int widthOf(const std::vector<Channel>& channels, double rounding, int* lastTo = nullptr,
            double* level = nullptr)
{
    return callkernel::typicalPeakWidth(100, 1100, static_cast<int>(channels.size()), 40.0, rounding,
                                        [&](int c, int from, int to, double lvl, int& count, double& width) {
                                            EXPECT_EQ(from, 100);
                                            if (lastTo)
                                                *lastTo = to;
                                            if (level)
                                                *level = lvl;
                                            count = channels[static_cast<std::size_t>(c)].count;
                                            // With a count of 0 the width stays as the kernel
                                            // passed it in, so the mean must not depend on it.
                                            if (count > 0)
                                                width = channels[static_cast<std::size_t>(c)].width;
                                        });
}

TEST(PeakWidth, CountWeightedMeanOverTheFirstThirtyPercentAtHalfHeight)
{
    int to = 0;
    double level = 0.0;
    // (3 x 10 + 1 x 14) / 4 = 11; a channel without excursions weighs nothing.
    EXPECT_EQ(widthOf({{3, 10.0}, {0, 0.0}, {1, 14.0}}, 0.5, &to, &level), 11);
    // The range 100..1100 spans 1000 scans, and 30% of that past the start is 100 + 300 = 400.
    EXPECT_EQ(to, 400);
    EXPECT_DOUBLE_EQ(level, 40.0 * 0.500001);
    EXPECT_EQ(widthOf({{0, 0.0}, {0, 0.0}}, 0.5), -1);
    // A mean just short of n + 0.5: only the newer rounding carries it up.
    EXPECT_EQ(widthOf({{1, 7.499995}}, 0.5), 7);
    // 7.499995 + 0.50001 = 8.000005 truncates to 8, while adding 0.5 gives 7.999995 and so 7.
    EXPECT_EQ(widthOf({{1, 7.499995}}, 0.50001), 8);
}

TEST(PeakWidth, SmoothingWindowIsTheOlderCallersFloatRuleAtLeastFour)
{
    for (int width = 1; width <= 200000; ++width) {
        int window = 0;
        callkernel::smoothUsingPeakWidth(
            1.0, [width] { return width; }, [&](int w) { window = w; });
        // Width 5 gives 3.5, cut to 3 and raised to 4; width 8 gives 5.3 and so 5.
        const int older = std::max(4, static_cast<int>(static_cast<float>(width) * 0.6f + 0.5f));
        ASSERT_EQ(window, older) << width;
    }
    // No reference height, or no width: nothing is smoothed, and without a height nothing measured.
    struct Case {
        const char* name;
        double refHeight;
        int width;
        bool measured;
    };
    // NaN compares false with everything, so a guard written as height <= 0 would let it through.
    const Case cases[] = {
        {"height 0", 0.0, 10, false}, {"height NaN", std::nan(""), 10, false}, {"width -1", 1.0, -1, true}};
    for (const Case& k : cases) {
        bool measured = false, smoothed = false;
        callkernel::smoothUsingPeakWidth(
            k.refHeight,
            [&] {
                measured = true;
                return k.width;
            },
            [&](int) { smoothed = true; });
        EXPECT_EQ(measured, k.measured) << k.name;
        EXPECT_FALSE(smoothed) << k.name;
    }
}

} // namespace
