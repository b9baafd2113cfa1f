// PeakTest.cpp -- the split of an over-wide peak, the peak measures and the synthetic curve.
#include <tracekit/ZQPeak.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using tracekit::ZQPeak;

namespace {

// Sets the trace code to a non-zero value, so a half that lost it in a split would not pass by
// matching a default.
ZQPeak peak(int start, int end, double location, double height, double base, double sigma)
{
    ZQPeak p;
    p.setStartPnt(start);
    p.setEndPnt(end);
    p.setLocatn(location);
    p.setHeight(height);
    p.setBase(base);
    p.setSigma(sigma);
    p.setTraceCode(2);
    return p;
}

TEST(ZQPeak, EmptyPeakHasSigmaMinusOneAndUncheckedMeasures)
{
    ZQPeak p;
    EXPECT_EQ(p.getSigma(), -1.0);
    EXPECT_EQ(p.getHeight(), 0.0);
    EXPECT_EQ(p.getVariance(), 0.0);
    // An unset sigma of -1 goes straight into the width factor, so the result is negative rather
    // than an error.
    EXPECT_DOUBLE_EQ(p.getHalfWidth(), -1.17741);
    // Ten scans, both ends counted, times a height of 6 above the base, halved, give 30.
    EXPECT_DOUBLE_EQ(peak(10, 19, 0, 7, 1, 1).getApproximateArea(), 30.0);
    EXPECT_DOUBLE_EQ(peak(0, 0, 0, 4, 0, 2).getArea(), 2 * 4 * 2.5066283);
    EXPECT_DOUBLE_EQ(peak(0, 0, 0, 4, 0, 2).getNarrowness(), 1.0);
}

TEST(ZQPeak, SplitHalvesAnOverWidePeakOneScanApart)
{
    ZQPeak p = peak(15, 25, 20.0, 10, 2, 4);
    // split() turns p itself into the left half and returns the right one, which the caller must
    // delete.
    std::unique_ptr<ZQPeak> right(p.split());
    ASSERT_TRUE(right);
    // Close to 1/sqrt(2) but different from the eighth decimal on; the exact comparisons below
    // would fail with the true root.
    const double f = 0.7071067623730956;
    for (const ZQPeak* half : {&p, right.get()}) {
        // Only the part above the base shrinks: 10 - 2 = 8 is scaled, then the base is added back.
        EXPECT_EQ(half->getHeight(), 2 + 8 * f);
        EXPECT_EQ(half->getSigma(), 4 * f);
        EXPECT_EQ(half->getVariance(), -1.0);
        EXPECT_EQ(half->getBase(), 2);
        EXPECT_EQ(half->getStartPnt(), 15);
        EXPECT_EQ(half->getEndPnt(), 25);
        EXPECT_EQ(half->getChnl(), 2);
        EXPECT_EQ(half->getTraceCode(), 2);
    }
    EXPECT_EQ(p.getLocatn(), 19.5);
    EXPECT_EQ(right->getLocatn(), 20.5);
}

TEST(ZQPeak, SplitKeepsBothCentresInsideTheCoveredScans)
{
    struct Case {
        const char* name;
        int start, end;
        double location;
        bool splits;
        double left, right;
    };
    // With the centre at 10 the halves would fall at 9.5 and 10.5, so both move up one scan,
    // keeping their distance.
    const Case cases[] = {
        {"three scans split", 10, 12, 11.0, true, 10.5, 11.5},
        {"two scans stay whole", 10, 11, 10.5, false, 10.5, 0},
        {"centre at the start shifts right", 10, 14, 10.0, true, 10.5, 11.5},
        {"centre at the end shifts left", 10, 14, 14.0, true, 12.5, 13.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQPeak p = peak(c.start, c.end, c.location, 5, 1, 2);
        std::unique_ptr<ZQPeak> right(p.split());
        ASSERT_EQ(right != nullptr, c.splits);
        EXPECT_EQ(p.getLocatn(), c.left);
        if (right)
            EXPECT_EQ(right->getLocatn(), c.right);
        else
            EXPECT_EQ(p.getVariance(), 0.0);
    }
}

TEST(ZQPeak, SyntheticAddsCurveAndBaseAtEveryCoveredScan)
{
    std::vector<double> x(8, 0.0);
    const ZQPeak p = peak(2, 5, 3.0, 4, 1, 1);
    p.synthetic(x.data(), 0);
    // A second call with another last argument adds the same curve again, hence the doubled sums.
    p.synthetic(x.data(), 7);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(x[6], 0.0);
    EXPECT_DOUBLE_EQ(x[3], 2 * (4 + 1));
    // Scan 5 lies two sigmas from the centre: exp(-2 * 2 / 2).
    EXPECT_DOUBLE_EQ(x[5], 2 * (4 * std::exp(-2.0) + 1));
}

} // namespace
