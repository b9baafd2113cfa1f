// SeriesTest.cpp -- point access, ranges and x lookup of the two storage schemes.
#include <plotkit/2DData.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>

namespace {

// Two runs: points 0..4 at x 0, 1, ..., 4 and points 4..9 at x 4, 6, ..., 14.
CYData* twoRunSeries()
{
    auto* y = new double[10]{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A run is given as start x, step, first point and last point. Point 4 belongs to both runs
    // and has x 4 in each; point 9 gets 4 + 5 * 2 = 14.
    auto* runs = new CXSegment[2]{CXSegment(0, 1, 0, 4), CXSegment(4, 2, 4, 9)};
    return new CYData(10, y, 2, runs, "two", "s", "rfu", 1);
}

} // namespace

TEST(Series, AddsStopAtTheCapacity)
{
    std::unique_ptr<CYData> series(twoRunSeries());
    // The same buffer is handed back with a count of 7, which lowers the number of points while
    // the capacity stays at 10.
    series->replaceYData(const_cast<double*>(series->pGetYValues()), 7); // room for 3 more
    const CDblPt five[5] = {{0, 50}, {0, 51}, {0, 52}, {0, 53}, {0, 54}};
    EXPECT_EQ(series->iAddValues(CDblPtVect(5, new CDblPt[5]{five[0], five[1], five[2], five[3], five[4]})),
              3);
    EXPECT_EQ(series->iGetNumPts(), 10);
    // The x of 0 in the added points is ignored: index 7 lies in the second run, so its x is 4 +
    // (7 - 4) * 2 = 10.
    EXPECT_EQ(series->GetValue(7), CDblPt(10, 50)); // each point at its own index, x from its run
    EXPECT_EQ(series->GetValue(9), CDblPt(14, 52));
    EXPECT_EQ(series->iAddValue(five[0]), 0);
    EXPECT_EQ(series->iGetNumPts(), 10);
    EXPECT_EQ(series->GetValue(10), CDblPt(0, 0));
    EXPECT_EQ(series->iSetValue(five[4], 10), 0);
    // Writing starts at index 8 and stops at the end of the series, so only 8 and 9 take values;
    // point 9 changes from 52 to 51.
    EXPECT_EQ(series->iSetValues(five, 5, 8), 2);
    EXPECT_EQ(series->GetValue(9), CDblPt(14, 51));
}

TEST(Series, RunsGiveTheXOfEachPoint)
{
    std::unique_ptr<CYData> series(twoRunSeries());
    EXPECT_EQ(series->GetXValRange(), CDblRange(0, 14));
    EXPECT_EQ(series->GetYValRange(), CDblRange(1, 10));
    // An end of -1 means through the last point, here points 6 to 9.
    const CDblPtVect tail = series->GetValues(6, -1);
    ASSERT_EQ(tail.iGetNumPts(), 4);
    EXPECT_EQ(tail[0], CDblPt(8, 7));
    EXPECT_EQ(tail[3], CDblPt(14, 10));
    // The expected indexes fit adding 0.5 and then truncating: -3 becomes -2.5 and so -2, while
    // 7.2 gives 4 + 3.2 / 2 + 0.5 = 6.1 and so 6.
    EXPECT_EQ(series->iGetIndex(-3), -2); // before the first run: converted by it (truncated)
    EXPECT_EQ(series->iGetIndex(7.2), 6); // inside the second run
    EXPECT_EQ(series->iGetIndex(99), 52); // beyond: the last run converts it
    // iGetIndex may return an index outside the series, as 52 above, whereas MapXExact stops at
    // the first or last point.
    EXPECT_EQ(series->MapXExact(99), CDblPt(14, 10));
    EXPECT_EQ(series->MapXExact(-9), CDblPt(0, 1));
}

TEST(Series, YPrecisionFollowsTheRange)
{
    // The wider the y range, the fewer decimals are expected. The span of 0 covers a constant
    // series, which has no magnitude to derive a precision from.
    const struct {
        double span;
        int precision;
    } cases[] = {{0.01, 5}, {5, 4}, {250, 2}, {100000, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        auto* y = new double[2]{0, c.span};
        CYData series(2, y, 1, new CXSegment[1]{CXSegment(0, 1, 0, 1)}, "p", "", "", 1);
        EXPECT_EQ(series.iGetYPrec(), c.precision);
    }
}

TEST(Series, ExplicitXLooksUpTheNearestPoint)
{
    CNCurrent series(4, new double[4]{0, 10, 20, 30}, new double[4]{5, 6, 7, 8}, "c", "s", "uA");
    EXPECT_EQ(series.iGetIndex(15), 1); // exactly between: the lower one
    EXPECT_EQ(series.iGetIndex(16), 2);
    // With explicit x values the index is held to the ends, unlike the run-based lookup, which
    // extrapolates.
    EXPECT_EQ(series.iGetIndex(-100), 0);
    EXPECT_EQ(series.iGetIndex(100), 3);
    EXPECT_EQ(series.MapXExact(29), CDblPt(30, 8));
    std::ostringstream text;
    series.bSaveText(text);
    EXPECT_EQ(text.str(), "0.000\t5.000\n10.000\t6.000\n20.000\t7.000\n30.000\t8.000\n");

    // A default-constructed series reports a range starting at 0, while one built from zero points
    // keeps its inverted limits, so the two empty states can be told apart.
    CNCurrent empty;
    EXPECT_EQ(empty.GetXValRange().dGetMin(), 0.0);
    CNCurrent none(0, nullptr, nullptr, "", "", "");
    EXPECT_EQ(none.GetXValRange().dGetMin(), DBL_MAX); // no points: the ranges stay inverted
    EXPECT_EQ(none.GetYValRange().dGetMax(), -DBL_MAX);
}

TEST(Series, PointVectorsCopyDeeply)
{
    CDblPtVect a(2, new CDblPt[2]{{1, 2}, {3, 4}});
    CDblPtVect b = a;
    // Writing through the copy must leave the source alone; a shared point array would change a[0]
    // as well.
    b[0].vSetX(9);
    EXPECT_EQ(a[0], CDblPt(1, 2));
    b = CDblPtVect();
    EXPECT_EQ(b.iGetNumPts(), 0);
    EXPECT_EQ(CPixelDist(CPoint(0, 0), CPoint(3, -7)), 7);
    // A 3-4-5 triangle: the square root of 30 * 30 + 40 * 40 is 50, and equal scales of 10 leave
    // that length as it is.
    EXPECT_NEAR(double(CMMDist(CPoint(0, 0), CPoint(30, 40), 10, 10)), 50.0, 1e-12);
}
