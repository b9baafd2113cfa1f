// TraceCleanupTest.cpp -- lifted dips and the fall after a high peak at the start, on small
// hand-made traces.
#include <callkernel/TraceCleanup.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TraceCleanup, OnlyLowDipsInsideTheRangeAreLifted)
{
    // Top 100: dips below 10 are lifted, the one at 20 stays; the range's end samples are never
    // touched.
    std::vector<double> x = {0, 8, 2, 8, 30, 4, 2, 6, 25, 20, 30, 100, 1, 3};
    callkernel::smoothDips(x, 0, 12, 100.0);
    const std::vector<double> want = {0, 8, (8 + 8) * 0.475, 8, 30, 4, (4 + 6) * 0.475, 6, 25, 20, 30, 100,
                                      1, 3};
    EXPECT_EQ(x, want);
    // Left to right: the lifted scan 1 is the neighbour scan 2 is measured against, which makes
    // scan 2 a dip too.
    std::vector<double> chain = {9, 1, 5, 6, 5};
    callkernel::smoothDips(chain, 0, 4, 100.0);
    const double lifted = (9 + 5) * 0.475;
    EXPECT_EQ(chain, (std::vector<double>{9, lifted, (lifted + 6) * 0.475, 6, 5}));
    std::vector<double> same = {5, 1, 5};
    callkernel::smoothDips(same, 1, 1, 100.0);
    EXPECT_EQ(same, (std::vector<double>{5, 1, 5}));
}

TEST(TraceCleanup, TheFallAfterAHighPeakInTheFirstWindow)
{
    // At one scan a second the window is 30 scans; the signal must be at least 40 windows long.
    auto trace = [](double peak) {
        std::vector<double> x(1300, 1.0);
        x[10] = peak;
        x[11] = peak / 2;
        x[12] = peak / 4;
        x[13] = peak / 4; // the fall stops here: the next sample is not lower
        x[500] = 4.0; // the highest of the rest of the first half
        return x;
    };
    auto run = [](const std::vector<double>& x, int end) {
        return callkernel::fallAfterHighPeakAtStart(0, end, 1.0,
                                                    [&](int s) { return x[static_cast<std::size_t>(s)]; });
    };
    EXPECT_EQ(run(trace(10.01), 1299), 12);
    EXPECT_EQ(run(trace(10.0), 1299), 0) << "not above 2.5 times the rest";
    EXPECT_EQ(run(trace(100.0), 1100), 0) << "too short a signal";
}

} // namespace
