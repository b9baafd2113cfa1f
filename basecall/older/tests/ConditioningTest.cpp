// ConditioningTest.cpp -- the older builds' smoothing, baseline and gray-scale correction on small
// waveforms with hand-worked results.
#include <older/TraceRoutines.h>
#include <qkcore/Wvfm.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qkcore;

namespace {

// One lane (the others zero) of the given values, read bounds 1..n.
Wvfm lane(const std::vector<double>& values)
{
    const int n = static_cast<int>(values.size());
    Wvfm w(n, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= 4; ++j)
            w.sc_la_set(i, j, j == 1 ? values[static_cast<std::size_t>(i - 1)] : 0.0);
    w.bgni(1);
    w.endi(n);
    return w;
}

std::vector<double> firstLane(const Wvfm& w)
{
    std::vector<double> out;
    for (int i = 1; i <= w.scanl(); ++i)
        out.push_back(w.sc_la(i, 1));
    return out;
}

} // namespace

TEST(Conditioning, Smooth3WeighsNeighboursFromTheOldValues)
{
    Wvfm two = lane({7, 1});
    two.smooth3();
    EXPECT_EQ(firstLane(two), (std::vector<double>{7, 1}));

    Wvfm w = lane({0, 4, 0, 8, 8});
    w.smooth3();
    EXPECT_EQ(firstLane(w), (std::vector<double>{0, 2, 3, 6, 8}));
}

TEST(Conditioning, BaselineSubtractsTheRunningMinimum)
{
    Wvfm flat = lane(std::vector<double>(120, 37.5));
    flat.baseline(50);
    EXPECT_EQ(firstLane(flat), std::vector<double>(120, 0.0));

    // A steady rise: near the start the window repeats the first value, so each row keeps its
    // rise over the rows before it, at most the window's 50.
    std::vector<double> rise;
    for (int i = 1; i <= 200; ++i)
        rise.push_back(i);
    Wvfm w = lane(rise);
    w.baseline(50);
    const std::vector<double> got = firstLane(w);
    for (int r = 1; r <= 200; ++r)
        EXPECT_EQ(got[static_cast<std::size_t>(r - 1)], std::min(r - 1, 50)) << r;
}

TEST(Conditioning, MinimumKeepsTheEarlierOfEqualValues)
{
    const double a[] = {0, 5, 3, 9, 3, 4};
    MINV m;
    minimum(a, 1, 5, m);
    EXPECT_EQ(m.val, 3);
    EXPECT_EQ(m.idx, 2);
    minimum(a, 3, 3, m);
    EXPECT_EQ(m.idx, 4);
}

TEST(Conditioning, TruvelAdjustTakesEachBranchOfTheGrayMapping)
{
    // 63 is the last value of the first piece, 64 the first of the second; 255 maps to the lane's
    // smallest value, which every value is then moved down by.
    Wvfm w = lane({63, 64, 255});
    w.truvelAdjust();
    const std::vector<double> got = firstLane(w);
    EXPECT_NEAR(got[0], 0.20448620579893417, 1e-12);
    EXPECT_NEAR(got[1], 0.20150317309181964, 1e-12);
    EXPECT_EQ(got[2], 0.0);

    // Raw zeros have no gray level: they read as 1 and stay finite.
    Wvfm zero = lane({0, 255});
    zero.truvelAdjust();
    EXPECT_TRUE(std::isfinite(firstLane(zero)[0]));

    // A raw value between 0 and 1 is a gray level like any other: mapped, not raised to 1.
    Wvfm small = lane({0.5, 255});
    small.truvelAdjust();
    const double gray = std::pow(1.0 / (0.5 * 0.2511), 1.0 / 2.2);
    const double white = std::pow(1.0 / (255 * 1.7916 - 201.858), 1.0 / 2.2);
    EXPECT_NEAR(firstLane(small)[0], gray - white, 1e-12);
}
