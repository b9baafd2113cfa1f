// WindowFitTest.cpp -- placing the integration window on capillary ranges of different widths.
#include "WindowFit.h"

#include <gtest/gtest.h>

#include <cmath>

using capscan::fitWindow;

TEST(WindowFit, RangesAgainstTheWindowLength)
{
    auto brighterEnd = [](int hiBright) { return [hiBright](int p) { return p == hiBright ? 100 : 10; }; };
    struct Case {
        const char* name;
        int lo, hi, L, bright; // bright: the pixel with the larger sum
        int wantLo, wantHi, wantStart;
    } cases[] = {
        {"exactly L: window starts at the first pixel", 100, 128, 29, 128, 100, 128, 100},
        {"L + 1, dimmer first pixel dropped", 100, 129, 29, 129, 101, 129, 101},
        {"L + 1, dimmer last pixel dropped", 100, 129, 29, 100, 100, 128, 100},
        {"L + 4: two pixels off each end", 100, 132, 29, 132, 102, 130, 102},
        {"L - 2: centred", 100, 126, 29, 126, 100, 126, 99},
        {"L - 3, brighter first pixel: one earlier", 100, 125, 29, 100, 100, 125, 98},
        {"L - 3, brighter last pixel", 100, 125, 29, 125, 100, 125, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto place = fitWindow(c.lo, c.hi, c.L, brighterEnd(c.bright));
        EXPECT_EQ(place.lo, c.wantLo);
        EXPECT_EQ(place.hi, c.wantHi);
        EXPECT_EQ(place.start, c.wantStart);
        // Every integrated pixel has a weight.
        EXPECT_GE(place.lo - place.start, 0);
        EXPECT_LT(place.hi - place.start, c.L);
    }
}

TEST(WindowFit, WindowsAreRoundedRaisedCosines)
{
    struct Case {
        int rate, length, zeros, rising, ones;
    } cases[] = {{0, 35, 4, 11, 5}, {1, 29, 2, 11, 3}, {2, 69, 7, 23, 9}, {-1, 29, 2, 11, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::vector<float>& w = capscan::integrationWindow(c.rate);
        ASSERT_EQ(static_cast<int>(w.size()), c.length);
        for (int i = 0; i < c.length; ++i)
            EXPECT_FLOAT_EQ(w[i], w[c.length - 1 - i]) << i;
        for (int i = 0; i < c.zeros; ++i)
            EXPECT_EQ(w[i], 0.0f);
        for (int k = 1; k <= c.rising; ++k) {
            // 0.5 - 0.5 cos(pi k / (rising + 1)) rounded to four decimals.
            double v = std::round((0.5 - 0.5 * std::cos(M_PI * k / (c.rising + 1))) * 1e4) / 1e4;
            // The instrument's rate-2 table departs from the curve at two mirrored weights
            // (0.1049 for 0.1033 and 0.8951 for 0.8967); the table is kept as the instrument has it.
            if (c.rate == 2 && k == 5)
                v = 0.1049;
            if (c.rate == 2 && k == 19)
                v = 0.8951;
            EXPECT_NEAR(w[c.zeros + k - 1], v, 1e-6) << k;
        }
        for (int i = 0; i < c.ones; ++i)
            EXPECT_EQ(w[c.zeros + c.rising + i], 1.0f);
    }
}
