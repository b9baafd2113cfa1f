// BandEventTest.cpp -- peaks and dips of band events, shape measures, fits and the edits that split them.
#include <callplug/adapter/ZQBandEvent.h>

#include <callkerneltest/MakeEvent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using callplug::ZQBandEvent;
using callplug::ZQPeakSequen;

namespace {

// An event over the given samples, starting at scan 100 of channel 2.
ZQBandEvent event(const std::vector<double>& v, int start = 100)
{
    return callkerneltest::makeEvent<ZQBandEvent>(v, start, 2);
}

TEST(ZQBandEvent, PeaksOfOneSampleFlatTopsAndEdges)
{
    const ZQBandEvent one = event({7});
    EXPECT_EQ(one.getNumPeaks(), 1);
    for (int k : {0, 1, 5}) {
        EXPECT_EQ(one.getPeakHeight(k), 7);
        EXPECT_EQ(one.getPeakLocatn(k), 100);
    }

    const ZQBandEvent flat = event({1, 4, 4, 2});
    EXPECT_EQ(flat.getNumPeaks(), 0);
    EXPECT_EQ(flat.getFirstPeakLocatn(), 101);
    EXPECT_EQ(flat.getLastPeakLocatn(), 101);
    EXPECT_EQ(flat.getPeakLocatn(0), 99);
    EXPECT_EQ(flat.getPeakHeight(0), 0.0);

    const ZQBandEvent edges = event({9, 3, 6, 2, 8});
    EXPECT_EQ(edges.getNumPeaks(), 3);
    EXPECT_EQ(edges.getPeakLocatn(0), 100);
    EXPECT_EQ(edges.getPeakLocatn(2), 104);
    EXPECT_FALSE(edges.arePeaksWellSeprated(1.0)); // begins and ends on a peak
    EXPECT_TRUE(event({1, 9, 1}).arePeaksWellSeprated(100.0));
    EXPECT_EQ(edges.getMaxHeight(), 9);

    const ZQBandEvent empty;
    EXPECT_EQ(empty.getStartScan(), -1);
    EXPECT_EQ(empty.getChnlID(), -1);
    EXPECT_EQ(empty.getNumPeaks(), 0);
}

TEST(ZQBandEvent, SetAgainMatchesAFreshEvent)
{
    // One event set over runs longer, shorter and equal to the one it held (the storage it keeps
    // must leave no sample of an earlier run, and the height must be the new run's), including
    // runs of no positive sample (height 0) and one reaching past the trace (zeros).
    tracekit::ZQTrace trace(40);
    const std::vector<double> v = {-1, 3, 8, -2, 5, 5, 1, 9, 0, -4, -4, 2, 7, 6, -1, 0.5};
    for (std::size_t i = 0; i < v.size(); ++i)
        trace[10 + static_cast<int>(i)] = v[i];
    struct Range {
        int start, end;
    };
    const Range ranges[] = {{10, 14}, {11, 25}, {19, 20}, {17, 17}, {12, 18},
                            {18, 19}, {10, 25}, {30, 45}, {22, 23}};
    ZQBandEvent reused;
    for (const Range& r : ranges) {
        ZQBandEvent fresh;
        fresh.set(r.start, r.end, 1, trace);
        reused.set(r.start, r.end, 1, trace);
        EXPECT_EQ(reused.getMaxHeight(), fresh.getMaxHeight()) << r.start << ".." << r.end;
        EXPECT_EQ(reused.getNumPeaks(), fresh.getNumPeaks()) << r.start << ".." << r.end;
        EXPECT_EQ(reused.getArea(), fresh.getArea()) << r.start << ".." << r.end;
        for (int i = r.start - 1; i <= r.end + 1; ++i)
            EXPECT_EQ(reused.getHeight(i), fresh.getHeight(i)) << r.start << ".." << r.end << " at " << i;
        if (r.end < trace.getNumData()) {
            double m = 0.0;
            for (int i = r.start; i <= r.end; ++i)
                m = std::max(m, trace[i]);
            EXPECT_EQ(reused.getMaxHeight(), m);
        }
    }
}

TEST(ZQBandEvent, DipsBetweenPeaks)
{
    // Peaks four scans apart, the first two inner samples equal and lowest: the midpoint one.
    const ZQBandEvent four = event({0, 9, 2, 2, 5, 9, 0});
    EXPECT_EQ(four.getDipLocatnAfterPeak(0), 103);
    // Three apart with both inner samples equal: the first.
    const ZQBandEvent three = event({0, 9, 2, 2, 9, 0});
    EXPECT_EQ(three.getDipLocatnAfterPeak(0), 102);
    EXPECT_EQ(three.getDipLocatnAfterPeak(1), 105); // the last peak's dip is the end
    EXPECT_EQ(event({0, 9, 1, 8, 0}).getDipLocatnAfterPeak(0), 102);

    const ZQBandEvent e = event({0, 10, 4, 8, 0});
    EXPECT_DOUBLE_EQ(e.getRelativeDepthOfDipAfterPeak(0), 0.5);
    EXPECT_EQ(e.getRelativeDepthOfDipAfterPeak(1), 1.0);
    EXPECT_EQ(e.getRelativeDepthOfDipAfterPeak(-1), 1.0);
    EXPECT_EQ(e.getLowestDipHeight(), 4);
    EXPECT_EQ(event({1, 2}).getLowestDipHeight(), std::numeric_limits<double>::max());
}

TEST(ZQBandEvent, ShapeMeasures)
{
    const ZQBandEvent e = event({0, 2, 6, 10, 6, 2, 0});
    EXPECT_DOUBLE_EQ(e.getCentroid(0, 6), 3.0);
    EXPECT_DOUBLE_EQ(e.getCentroid(4, 2), 3.0);
    EXPECT_DOUBLE_EQ(e.calAsymmetryIndex(0, 6), 0.0); // symmetric about its centroid
    EXPECT_GT(event({0, 2, 10, 6, 4, 2, 1}).calAsymmetryIndex(0, 6), 0.0);
    EXPECT_EQ(e.getWidthAtHalfHeight(), 4 - 2 + 2); // relative 2..4 above 5
    EXPECT_EQ(event({0, 0, 0}).getWidthAtHalfHeight(), 2 + 2);
    EXPECT_EQ(e.getArea(), 26);
    EXPECT_TRUE(e.isGoodEvent(5, 11, 7));
    EXPECT_FALSE(e.isGoodEvent(5, 11, 8));
    EXPECT_FALSE(event({0, 9, 1, 8, 0}).isGoodEvent(0, 100, 1));

    const ZQBandEvent lobes = event({0, 4, 8, 4, 2, 6, 12, 6, 0});
    EXPECT_DOUBLE_EQ(lobes.getFirstLobeWidth(), (104 - 100 - 1) + (4 - 2) / 4.0);
    EXPECT_DOUBLE_EQ(lobes.getLastLobeWidth(), (100 + 7 - 104) + (6 - 2) / 6.0);
    EXPECT_EQ(e.getFirstLobeWidth(), 0.0);

    const ZQBandEvent inner = event({0, 5, 0}, 102);
    EXPECT_TRUE(e.enclose(inner));
    EXPECT_FALSE(inner.enclose(e));
    EXPECT_TRUE(e.dominate(103, 9.5));
    EXPECT_FALSE(e.dominate(103, 10));
    EXPECT_TRUE(e.enclose(10.0, 103));
    EXPECT_EQ(e.getHeight(99), 0.0);
}

TEST(ZQBandEvent, FitsShareTheirDips)
{
    const ZQBandEvent e = event({0, 4, 8, 4, 2, 6, 12, 6, 1, 9, 0});
    std::vector<ZQPeakSequen> p(3);
    e.fitMultiPeaks(p);
    EXPECT_EQ(p[0].getStartPnt(), 100);
    EXPECT_EQ(p[0].getEndPnt(), 104);
    EXPECT_EQ(p[1].getStartPnt(), 104);
    EXPECT_EQ(p[1].getEndPnt(), 108);
    EXPECT_EQ(p[2].getEndPnt(), 110);
    EXPECT_EQ(p[1].getLocatn(), 106);
    EXPECT_EQ(p[1].getHeight(), 12);
    EXPECT_DOUBLE_EQ(p[1].getSigma(), 0.4 * 5);
    EXPECT_EQ(p[0].getAsymmetryIndex(), 0.0);
    EXPECT_EQ(p[1].getQualityLevel(), 1.0);
    EXPECT_EQ(p[2].getChnl(), 2);

    ZQPeakSequen single;
    event({0, 2, 6, 10, 6, 2, 0}).fitSinglePeak(single, true);
    EXPECT_DOUBLE_EQ(single.getLocatn(), 103.0);
    EXPECT_DOUBLE_EQ(single.getSigma(), 0.4 * 7);
    EXPECT_EQ(single.getVariance(), 0.05);

    ZQPeakSequen wide;
    wide.setStartPnt(10);
    wide.setEndPnt(20);
    wide.setLocatn(15);
    wide.setHeight(10);
    wide.setSigma(2);
    wide.setQualityLevel(0.7);
    std::unique_ptr<ZQPeakSequen> half(wide.split());
    ASSERT_TRUE(half);
    EXPECT_EQ(half->getQualityLevel(), 0.7);
    EXPECT_EQ(half->getAsymmetryIndex(), 0.0);
    EXPECT_EQ(wide.getAsymmetryIndex(), 0.0);
    EXPECT_EQ(half->getLocatn(), 15.5);
    ZQPeakSequen narrow;
    narrow.setEndPnt(1);
    EXPECT_EQ(narrow.split(), nullptr);
}

TEST(ZQBandEvent, EliminateClosePeaks)
{
    ZQBandEvent e = event({1, 5, 2, 5, 1});
    e.eliminateClosePeaks(3);
    EXPECT_EQ(e.getNumPeaks(), 0);
    EXPECT_EQ(e.getHeight(102), 5);
    ZQBandEvent kept = event({1, 5, 2, 5, 1});
    kept.eliminateClosePeaks(2);
    EXPECT_EQ(kept.getNumPeaks(), 2);
    ZQBandEvent uneven = event({1, 5, 2, 4, 1});
    uneven.eliminateClosePeaks(3);
    EXPECT_EQ(uneven.getNumPeaks(), 1);
    EXPECT_EQ(uneven.getHeight(102), 4.5);
}

TEST(ZQBandEvent, EditsThatCutAndSplit)
{
    ZQBandEvent first = event({0, 9, 2, 6, 1, 7, 0});
    first.truncatFirstPeak();
    EXPECT_EQ(first.getStartScan(), 102);
    EXPECT_EQ(first.getMaxHeight(), 7);
    first.truncatLastPeak();
    EXPECT_EQ(first.getEndScan(), 104);
    EXPECT_EQ(first.getMaxHeight(), 6);

    ZQBandEvent middle = event({0, 9, 2, 6, 1, 7, 0}), tail;
    middle.deletePeakInMiddle(1, tail);
    EXPECT_EQ(middle.getEndScan(), 102);
    EXPECT_EQ(tail.getStartScan(), 104);
    EXPECT_EQ(tail.getEndScan(), 106);
    EXPECT_EQ(tail.getMaxHeight(), 7);
    EXPECT_EQ(tail.getChnlID(), 2);

    ZQBandEvent split = event({0, 3, 8, 3, 1, 6, 9, 2});
    ZQBandEvent rest;
    EXPECT_TRUE(split.splitTail(105.5, rest)); // at the dip after the peak at or before 105
    EXPECT_EQ(split.getEndScan(), 104);
    EXPECT_EQ(split.getNumPeaks(), 1);
    EXPECT_EQ(rest.getStartScan(), 104);
    EXPECT_EQ(rest.getNumPeaks(), 1); // the peak at 102 stays in one part only
    EXPECT_EQ(rest.getEndScan(), 107);
    EXPECT_EQ(rest.getMaxHeight(), 9);
    EXPECT_EQ(split.getMaxHeight(), 8);

    ZQBandEvent edge = event({9, 3, 1, 4, 8, 2});
    EXPECT_TRUE(edge.splitTail(103, rest)); // the peak before is the first sample: at its valley
    EXPECT_EQ(edge.getEndScan(), 102);

    // Refused: a point outside the event, or an event of one sample.
    ZQBandEvent outside = event({0, 3, 8, 3}), single = event({5}), untouched;
    EXPECT_FALSE(outside.splitTail(99.0, untouched));
    EXPECT_FALSE(outside.splitTail(104.5, untouched));
    EXPECT_FALSE(single.splitTail(100.0, untouched));
    EXPECT_EQ(untouched.getStartScan(), -1);
    EXPECT_EQ(outside.getEndScan(), 103);

    // Copying: an empty source leaves the target alone.
    ZQBandEvent target = event({1, 2, 1});
    target = ZQBandEvent();
    EXPECT_EQ(target.getStartScan(), 100);
}

TEST(ZQBandEvent, ExtractPeaksFromOneEnd)
{
    // Peaks at 101, 104, 107; the interval (103, 110) takes the last two, and the event now ends at
    // the dip before them (not at the dip after the last, its own end, which would keep them).
    ZQBandEvent e = event({0, 9, 2, 1, 6, 2, 1, 7, 0});
    std::vector<ZQPeakSequen> out;
    EXPECT_EQ(e.extractPeaksFromOneEnd(103, 110, out), 2);
    ASSERT_EQ(out.size(), 2U);
    EXPECT_EQ(out[0].getLocatn(), 104);
    EXPECT_EQ(out[1].getLocatn(), 107);
    EXPECT_EQ(e.getEndScan(), 103);
    EXPECT_EQ(e.getNumPeaks(), 1);
    EXPECT_EQ(e.extractPeaksFromOneEnd(103, 110, out), 0);
    // The interval (90, 102.5) at the start: the event now starts after the first peak.
    ZQBandEvent f = event({0, 9, 2, 1, 6, 2, 1, 7, 0});
    out.clear();
    EXPECT_EQ(f.extractPeaksFromOneEnd(90, 102.5, out), 1);
    EXPECT_EQ(f.getStartScan(), 103);
    EXPECT_EQ(f.getMaxHeight(), 7);
    ZQBandEvent flat = event({1, 4, 4, 1});
    EXPECT_EQ(flat.extractPeaksFromOneEnd(0, 1000, out), 0);
}

} // namespace
