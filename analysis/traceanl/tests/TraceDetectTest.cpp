// TraceDetectTest.cpp -- events, inflexion points, single peaks, wide runs, tails, plateaus and synthetic peaks.
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tracetest::gaussians;
using tracetest::Trace;

namespace {

TEST(ZQTraceDetect, LocalMinimaInsideAndAtTheEndsOfTheRange)
{
    // Strictly below both neighbours inside the range, below the one neighbour at its ends; scans
    // outside the range but inside the array are asked like inner ones, those at the array's ends
    // hold their missing neighbour level with themselves.
    Trace t({0, 2, 1, 3, 3, 2, 1, 5, 0});
    const std::vector<int> full{1, 0, 1, 0, 0, 0, 1, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t.scanIsMinimum(i), full[static_cast<std::size_t>(i)]) << "scan " << i;
    t.setSignalEndPnt(6); // zeroes scans 7 and 8
    t.setSignalStartPnt(2); // zeroes scans 0 and 1
    // 0 0 1 3 3 2 1 0 0
    const std::vector<int> inner{0, 0, 1, 0, 0, 0, 1, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t.scanIsMinimum(i), inner[static_cast<std::size_t>(i)]) << "scan " << i;
}

TEST(ZQTraceDetect, NextEventWithoutOneLiesJustOutsideTheSignalRange)
{
    Trace t(std::vector<double>(50, 1.0));
    t.setSignalEndPnt(40);
    t.setSignalStartPnt(5);
    const traceanl::ZQEvent forward = t.getNextEvent(2, 5, 40, 10.0, 0.0, 6.0, 1);
    EXPECT_EQ(forward.dataExist(), 0);
    EXPECT_EQ(forward.getOuterBounds(0), 41);
    EXPECT_EQ(forward.getOuterBounds(1), 41);
    const traceanl::ZQEvent backward = t.getNextEvent(2, 5, 40, 10.0, 0.0, 6.0, -1);
    EXPECT_EQ(backward.getOuterBounds(0), 4);
    EXPECT_EQ(backward.getTraceCode(), 2);
}

TEST(ZQTraceDetect, NextEventFindsAPeakFromEitherSide)
{
    Trace t(gaussians(100, {{30, 100}, {70, 80}}, 3.0));
    const traceanl::ZQEvent first = t.getNextEvent(1, 0, 99, 20.0, 1.0, 8.0, 1);
    ASSERT_EQ(first.dataExist(), 1);
    EXPECT_EQ(first.getNumHumps(), 1);
    EXPECT_EQ(first.getSummitPosition(), 30);
    EXPECT_LT(first.getOuterBounds(0), 30);
    EXPECT_GT(first.getOuterBounds(1), 30);
    EXPECT_LT(first.getOuterBounds(1), 70);
    EXPECT_EQ(first[30 - first.getStartPnt()], t[30]);

    const traceanl::ZQEvent last = t.getNextEvent(1, 0, 99, 20.0, 1.0, 8.0, -1);
    ASSERT_EQ(last.dataExist(), 1);
    EXPECT_EQ(last.getSummitPosition(), 70);
    EXPECT_GT(last.getOuterBounds(0), 30);
}

TEST(ZQTraceDetect, InflexionPeakBetweenValleysAndWidestRun)
{
    Trace t({0, 1, 2, 4, 8, 16, 32, 33, 34, 34.005});
    EXPECT_EQ(t.getInflexionPnt(8, 9, 1.0), 8);
    EXPECT_EQ(t.getInflexionPnt(2, 2, 1.0), 2);
    Trace flat({5, 5.001, 5, 5.002, 5.004, 5, 5, 5});
    EXPECT_EQ(flat.getInflexionPnt(0, 7, 1.0), 3); // ends within 0.01: the midpoint
    EXPECT_EQ(t.getInflexionPnt(0, 8, 1.0), 4); // halving toward 8 stops where the rise flattens

    Trace p({5, 3, 1, 4, 9, 4, 2, 6, 8, 3});
    int s = -9, e = -9;
    EXPECT_EQ(p.detectPeak(9, s, e, 1), -1.0);
    EXPECT_EQ(s, -9);
    EXPECT_EQ(e, -9);
    EXPECT_EQ(p.detectPeak(0, s, e, 1), -1.0); // the valley search starts at the signal start
    EXPECT_EQ(p.detectPeak(1, s, e, 1), 9.0);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 6);
    EXPECT_EQ(p.detectPeak(8, s, e, -1), 9.0); // found from the right, returned in scan order
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 6);
    // Inside a narrower range the walks stop at its ends, whatever the samples beyond them.
    p.setSignalEndPnt(7);
    p.setSignalStartPnt(3);
    EXPECT_EQ(p.detectPeak(4, s, e, 1), 0.0); // valley 6, then the range end: nothing between
    EXPECT_EQ(s, 6);
    EXPECT_EQ(e, 7);
    EXPECT_EQ(p.detectPeak(5, s, e, -1), -1.0); // no valley before the range start
    EXPECT_EQ(p.detectPeak(6, s, e, -1), 9.0); // valley 6, then the range start
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 6);
    // A flat valley floor is no minimum: the walk passes it and the peak beyond.
    Trace flatFloor({5, 1, 1, 4, 9, 4, 2, 6});
    EXPECT_EQ(flatFloor.detectPeak(1, s, e, 1), 0.0);
    EXPECT_EQ(s, 6);
    EXPECT_EQ(e, 7);

    Trace runs({0, 5, 5, 0, 5, 5, 5, 5, 0, 5});
    EXPECT_EQ(runs.findWidestEvent(3, 3, 4.0, s, e), 0);
    EXPECT_EQ(runs.findWidestEvent(0, 9, 4.0, s, e), 1);
    EXPECT_EQ(s, 3); // an event opens one scan before its first sample at the level
    EXPECT_EQ(e, 7);
    EXPECT_EQ(Trace(std::vector<double>(10, 0.0)).findWidestEvent(0, 9, 4.0, s, e), 0);
}

TEST(ZQTraceDetect, BigTailAndPeakWidths)
{
    int ts = -1, te = -1;
    Trace few(std::vector<double>(90, 1.0));
    EXPECT_EQ(few.detectBigTail(0, 89, 20, 10, 0.5, ts, te), 0); // 9 blocks
    EXPECT_EQ(ts, -1);

    // Peaks of 10, then a raised plateau around 8 from scan 400 to 700, then peaks again.
    std::vector<double> v(1000);
    for (int i = 0; i < 1000; ++i) {
        const double wiggle = (i % 10 == 5) ? 2 : (i % 10 == 0 ? -1 : 0);
        v[i] = i >= 400 && i < 700 ? 8 + wiggle * 0.3 : (i % 10 == 5 ? 10 : 0);
    }
    Trace tail(v);
    EXPECT_EQ(tail.detectBigTail(0, 999, 200, 20, 0.5, ts, te), 1);
    EXPECT_NEAR(ts, 400, 25);
    EXPECT_NEAR(te, 700, 25);

    Trace humps({0, 2, 2, 0, 0, 4, 4, 4, 0});
    int count = 0;
    double width = -1;
    humps.determinePeakWidthForNormalizedData(0, 8, 1.0, count, width);
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(width, ((3 - 0.5) - 0.5 + (8 - 0.25) - 4.25) / 2);
    Trace none(std::vector<double>(9, 0.0));
    none.determinePeakWidthForNormalizedData(0, 8, 1.0, count, width);
    EXPECT_EQ(count, 0);
    EXPECT_DOUBLE_EQ(width, ((3 - 0.5) - 0.5 + (8 - 0.25) - 4.25) / 2); // unchanged
    // Scans beyond the samples read the nearest one: a peak that never comes down again within
    // the samples does so nowhere.
    Trace high({0, 4, 4});
    high.determinePeakWidthForNormalizedData(-3, 6, 1.0, count, width);
    EXPECT_EQ(count, 0);
    Trace single({0, 4, 4, 0});
    single.determinePeakWidthForNormalizedData(-3, 6, 1.0, count, width);
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(width, (2 + 0.75) - 0.25);
}

TEST(ZQTraceDetect, PlateauRegion)
{
    Trace shortTrace(std::vector<double>(10, 3.0));
    int s = -1, e = -1;
    shortTrace.findPlateauRegion(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 9);

    // Low ends, then sustained high stretches around a plateau of 10 with dips to 8: the region
    // ends with the last low sample before each high stretch.
    std::vector<double> v(1000);
    for (int i = 0; i < 1000; ++i)
        v[i] = i < 50 || i >= 950 ? 3 : i < 100 || i >= 900 ? 60 : (i % 4 == 0 ? 8 : 10);
    Trace t(v, 1.0);
    t.findPlateauRegion(s, e);
    EXPECT_EQ(s, 49);
    EXPECT_EQ(e, 950);
}

TEST(ZQTraceDetect, SynthSinglePeakRebuildsAGaussian)
{
    std::vector<double> v = gaussians(40, {{20, 100}}, 3.0);
    std::vector<double> notched = v;
    notched[19] = 40;
    notched[21] = 45;
    Trace t(notched);
    t.synthSinglePeak(10, 30);
    EXPECT_EQ(t[10], notched[10]);
    for (int i = 11; i <= 30; ++i)
        EXPECT_NEAR(t[i], 100 * std::exp(-(i - 20.0) * (i - 20.0) / (2 * 9.0)), 12.0) << i;
    EXPECT_GT(t[19], 90);
}

} // namespace
