// ScanOpsTest.cpp -- the line operations give the documented results on small cases.
#include "ScanOps.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace capscan::ops;

TEST(ScanOps, CentroidSmoothingAndDeepestMinimum)
{
    const std::vector<std::uint16_t> bump{0, 10, 10, 0};
    EXPECT_EQ(centroid(bump, 0, 3), 2); // 1.5 + 0.5 truncated
    EXPECT_EQ(centroidClipped(bump, 0, 3, 5), 2);
    // Clipping the weights evens out a tall peak.
    const std::vector<std::uint16_t> tall{0, 100, 4, 1};
    EXPECT_EQ(centroid(tall, 0, 3), 1); // (100 + 8 + 3) / 105 = 1.06
    EXPECT_EQ(centroidClipped(tall, 0, 3, 4), 2); // (4 + 8 + 3) / 9 = 1.67
    EXPECT_EQ(centroidClipped(tall, 0, 3, -1), 1); // no weight left: the middle of the range
    EXPECT_EQ(centroid(std::vector<std::uint16_t>(5, 0), 0, 4), 2);

    std::vector<std::uint16_t> s{3, 6, 9};
    smoothing(s, 5);
    EXPECT_EQ(s, (std::vector<std::uint16_t>{5, 6, 8}));
    std::vector<std::uint16_t> same{3, 6, 9};
    smoothing(same, 3);
    EXPECT_EQ(same, (std::vector<std::uint16_t>{3, 6, 9}));

    //                                    minima: 4 (k=2), 1 (k=5), 3 (k=8), 2 (k=11)
    const std::vector<std::uint16_t> m{9, 9, 4, 9, 9, 1, 9, 9, 3, 9, 9, 2, 9, 9};
    EXPECT_EQ(findNthDeepestMin(m, 0, 13, 1), 1);
    EXPECT_EQ(findNthDeepestMin(m, 0, 13, 2), 2);
    EXPECT_EQ(findNthDeepestMin(m, 0, 13, 3), 3);
}

TEST(ScanOps, ChannelsStackIntoOneLine)
{
    // Channel 1 is taken back half a pixel; pixel 0 counts only its positive terms.
    const std::uint16_t twoCh[] = {10, 20, 30, 40, 50, 60};
    std::vector<std::uint16_t> line(4, 9);
    stackChannels(twoCh, 6, 2, line);
    // 10 + (20 - 10), 30 + (40 - 10), 50 + (60 - 10), then 0 past the samples.
    EXPECT_EQ(line, (std::vector<std::uint16_t>{20, 60, 100, 0}));
    const std::uint16_t dips[] = {10, 2, 10, 20};
    std::vector<std::uint16_t> two(2);
    stackChannels(dips, 4, 2, two);
    EXPECT_EQ(two[0], 10); // 2 - (20 - 2) / 2 < 0 is left out
    EXPECT_EQ(two[1], 21); // 10 + 20 - 9
}

TEST(ScanOps, NoisePeaksAndTheirHistogram)
{
    // Peaks 8 (x=2), 30 (x=5, above the ceiling 20: left out), 6 (x=8), 10 (x=12); the first
    // and last m = 1 pixels are not looked at. With d = 3 the 30 lies near both 8 and 6.
    const std::vector<std::uint16_t> line{9, 0, 8, 0, 0, 30, 0, 0, 6, 0, 0, 0, 10, 0, 0};
    EXPECT_EQ(gatherNoisePeaks(line, 1, 0, 20), (std::vector<int>{8, 6, 10}));
    EXPECT_EQ(gatherNoisePeaks(line, 1, 3, 20), (std::vector<int>{10}));
    // B = 3 bins of V = 10: 10 -> bin 0, 8 -> trunc(0.6) = 0, 6 -> trunc(1.2) = 1.
    const std::vector<int> bins = noisePeakBins({8, 6, 10}, 10);
    EXPECT_EQ(bins, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(noiseBin(bins, 3), 0); // 2 > trunc(0.45) = 0
    EXPECT_EQ(noiseBin({0, 1, 1, 8}, 10), 2); // the running count first exceeds 1 in bin 2
}

TEST(ScanOps, EdgeSearchPassesOverASpike)
{
    // Pitch 20: runs are counted over at most 10 pixels, a spike is under 3 bright pixels.
    std::vector<std::uint16_t> line(60, 0);
    line[5] = 100;
    for (int x = 16; x < 60; ++x)
        line[x] = 100;
    EXPECT_EQ(detectSignal(line, 0, 40, 50, +1, 20, 8), 16); // dark run of 10, mean 0 < 20
    EXPECT_EQ(detectSignal(line, 0, 40, 50, +1, 20, 0), 5); // no noise: the spike stands
    EXPECT_EQ(detectSignal(line, 59, 40, 50, -1, 20, 8), 59);
    EXPECT_EQ(detectSignal(line, 0, 5, 50, +1, 20, 8), -1); // span ends before anything bright
    EXPECT_EQ(detectSignal(line, 3, 40, 50, -1, 20, 8), -1); // walks off the line
}

TEST(ScanOps, SmallShiftSearchFindsTheShiftAndRefusesNoise)
{
    std::vector<std::uint16_t> a(60, 0), b(60, 0);
    for (int i = 0; i < 60; ++i)
        a[i] = static_cast<std::uint16_t>(10 * std::abs(i % 20 - 10));
    for (int d : {-4, -1, 0, 2, 5}) {
        SCOPED_TRACE(d);
        for (int i = 0; i < 60; ++i)
            b[i] = a[(i - d + 60) % 60];
        // x[k] pairs with other[k - s], so a copy shifted by d is found at s = -d.
        EXPECT_EQ(optimalSmallShifting(a, b, 10, 0.8, 0, 0), -d) << d;
    }
    // Correlation that keeps rising reaches the largest shift itself.
    std::vector<std::uint16_t> ramp(40), ramp2(40);
    for (int i = 0; i < 40; ++i)
        ramp[i] = static_cast<std::uint16_t>(i < 20 ? 0 : 50);
    for (int i = 0; i < 40; ++i)
        ramp2[i] = static_cast<std::uint16_t>(i < 30 ? 0 : 50);
    EXPECT_EQ(optimalSmallShifting(ramp, ramp2, 3, 0.0, 0, 0), -3);
    std::vector<std::uint16_t> flat(60, 0);
    flat[30] = 50;
    EXPECT_EQ(optimalSmallShifting(a, flat, 10, 0.8, 0, 0), 11);
}
