// GapFillingTest.cpp -- the missing-base range, peak-set reductions, probabilities from heights,
// and how gaps between called bases are filled with bases and null bases.
#include "ChannelArrays.h"

#include <callplug/adapter/ZQBandEventList.h>
#include <callplug/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using callplug::ZQBandEventList;
using callplug::ZQBase;
using callplug::ZQCapSequen;
using callplug::ZQPeakSequen;

namespace {

using Data = callplug_test::ChannelArrays;

// The calls as (trace code, location) in list order.
std::vector<std::pair<int, double>> calls(ZQCapSequen& well)
{
    std::vector<std::pair<int, double>> out;
    for (ZQBase* b = well.getBaseList().firstBasePnter(1); b; b = b->pnterToNext(1))
        out.emplace_back(b->getTraceCode(0), b->getLocatn(0));
    return out;
}

ZQPeakSequen peak(int chnl, double loc, double h, int start, int end, double sigma = 2.0)
{
    ZQPeakSequen p;
    p.setTraceCode(chnl);
    p.setLocatn(loc);
    p.setHeight(h);
    p.setStartPnt(start);
    p.setEndPnt(end);
    p.setSigma(sigma);
    return p;
}

TEST(GapFilling, MissingBaseRange)
{
    Data d(10);
    ZQCapSequen well(4, 10, d.pointers.data(), 2.89);
    const struct {
        double gap;
        int min, max;
    } table[] = {{1.0, 0, 0}, {1.2, 0, 0},  {1.5, 0, 1},   {1.8, 1, 1},   {2.0, 1, 1},
                 {2.5, 1, 2}, {3.0, 2, 2},  {4.0, 3, 3},   {5.0, 3, 5},   {6.0, 4, 6},
                 {8.0, 6, 8}, {9.0, 6, 10}, {12.5, 9, 14}, {20.0, 15, 23}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.gap);
        EXPECT_EQ(well.determMissingBases(row.gap, 1.0), ZQRange(row.min, row.max));
        EXPECT_EQ(well.determMissingBases(row.gap * 12.0, 12.0), ZQRange(row.min, row.max));
    }
}

TEST(GapFilling, ProbabilitiesFromHeights)
{
    Data d(10);
    ZQCapSequen well(4, 10, d.pointers.data(), 2.89);
    const ZQPeakSequen two[] = {peak(0, 5, 100, 3, 7), peak(1, 5, 100, 3, 7)};
    double probs[2] = {};
    well.assignProbAccordingHeights(2, two, probs, 0.65000001);
    EXPECT_DOUBLE_EQ(probs[0], 0.5);
    EXPECT_DOUBLE_EQ(probs[1], 0.5);
    well.assignProbAccordingHeights(1, two, probs, 0.65000001);
    EXPECT_EQ(probs[0], 1.0);
    // Both heights 0: no spread to weigh them by; they share alike instead of becoming NaN.
    const ZQPeakSequen flat[] = {peak(0, 5, 0, 3, 7), peak(1, 5, 0, 3, 7)};
    well.assignProbAccordingHeights(2, flat, probs, 0.65000001);
    EXPECT_EQ(probs[0], 0.5);
}

TEST(GapFilling, PeakSetReductions)
{
    Data d(60);
    d.channels[0][10] = 90; // the channel is high where the two peaks of channel 0 touch
    ZQCapSequen well(4, 60, d.pointers.data(), 2.89);
    well.setRefHeight(100);

    ZQPeakSequen colours[] = {peak(0, 8, 100, 5, 10, 1.5), peak(1, 9, 60, 6, 12),
                              peak(0, 12, 80, 10, 14, 1.2)};
    ASSERT_EQ(well.onePeakForOneColor(3, colours), 2);
    EXPECT_EQ(colours[0].getEndPnt(), 14); // took over the lower one's extent
    EXPECT_NEAR(colours[0].getSigma(), 1.5 + 1.2 - 0.4, 1e-12);
    EXPECT_EQ(colours[1].getChnl(), 1);

    ZQPeakSequen small[] = {peak(0, 8, 20, 7, 9), peak(1, 9, 100, 5, 13), peak(2, 10, 90, 6, 12)};
    ASSERT_EQ(well.eliminateSmallPeaks(3, small), 2);
    EXPECT_EQ(small[0].getChnl(), 2); // the last took the dropped one's place
    EXPECT_EQ(small[1].getChnl(), 1);

    ZQPeakSequen ambiguous[] = {peak(0, 8, 30, 7, 9), peak(1, 9, 100, 5, 13), peak(2, 10, 95, 6, 10)};
    ASSERT_EQ(well.resolveAmbiguity(ambiguous, 3), 2); // 3 x 30 < 0.4 x 9 x 100; 5 x 95 is not
    EXPECT_EQ(ambiguous[0].getChnl(), 2);

    ZQPeakSequen covered[] = {peak(0, 9, 100, 5, 13), peak(1, 9, 40, 7, 11, 1.0), peak(2, 20, 50, 18, 22)};
    ASSERT_EQ(well.reduceAmbiguity(3, covered, 0, 0), 2);
    EXPECT_EQ(covered[1].getChnl(), 2);

    // A low peak squeezed between two higher ones less than 1.4 intervals apart goes.
    ZQPeakSequen low[] = {peak(0, 20, 100, 18, 22), peak(1, 25, 20, 23, 27), peak(2, 31, 90, 29, 33),
                          peak(3, 45, 20, 43, 47)};
    ASSERT_EQ(well.eliminateLowPeaks(10, 60, 10.0, low, 4), 3);
    std::set<int> left;
    for (int i = 0; i < 3; ++i)
        left.insert(low[i].getChnl());
    EXPECT_EQ(left, (std::set<int>{0, 2, 3}));
}

TEST(GapFilling, SinglePeakStretchSpreadsNullBasesAroundIt)
{
    Data d(300);
    d.band(2, 120, 500);
    ZQCapSequen well(4, 300, d.pointers.data(), 2.89);
    well.setRefHeight(1000);
    ZQBandEventList events;
    ASSERT_TRUE(well.findEventsInGapIncludingPartial(100, 140, events));
    well.cleanUpDataIn(100, 140, 10.0, 650, 0.65000001, events, 1);
    const auto got = calls(well);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(4, 110.0));
    EXPECT_EQ(got[1].first, 2);
    EXPECT_NEAR(got[1].second, 120.0, 0.5);
    EXPECT_EQ(got[2], std::make_pair(4, 130.0));
    EXPECT_EQ(events.getNumPeaks(), 0); // the peak was taken out of the list
}

TEST(GapFilling, EverySegmentSeesEachPeakOnce)
{
    // Two clusters of peaks far apart in a stretch of nine intervals: a divider between them, and
    // each cluster's segment makes bases from its own peaks only.
    Data d(400);
    d.band(0, 110, 800);
    d.band(1, 122, 700);
    d.band(3, 134, 750);
    d.band(2, 160, 900);
    d.band(0, 172, 600);
    ZQCapSequen well(4, 400, d.pointers.data(), 2.89);
    well.setRefHeight(1000);
    ZQBandEventList events;
    ASSERT_TRUE(well.findEventsInGapIncludingPartial(98, 188, events));
    ASSERT_EQ(events.getNumPeaks(), 5);
    well.cleanUpDataIn(98, 188, 12.0, 650, 0.65000001, events, 1);
    std::multiset<int> dye;
    for (const auto& [code, loc] : calls(well))
        if (code < 4)
            dye.insert(static_cast<int>(loc + 0.5));
    EXPECT_EQ(dye, (std::multiset<int>{110, 122, 134, 160, 172}));
}

TEST(GapFilling, ExtensionGapEdges)
{
    Data d(300);
    d.band(1, 112, 500); // below 0.63 x refHeight
    ZQCapSequen well(4, 300, d.pointers.data(), 2.89);
    well.setRefHeight(1000);
    well.treatDataInGap(100, 112 + 12, 10.0, 1); // 2.4 intervals would hold one base...
    EXPECT_EQ(calls(well).size(), 1u);
    ZQCapSequen quiet(4, 300, d.pointers.data(), 2.89);
    quiet.setRefHeight(1000);
    quiet.treatDataInGap(100, 112, 10.0, 1); // ...1.2 intervals with nothing high hold none
    EXPECT_TRUE(calls(quiet).empty());

    ZQCapSequen nulls(4, 300, d.pointers.data(), 2.89);
    nulls.insertNullBase(57.5, 1);
    ASSERT_EQ(calls(nulls).size(), 1u);
    ZQBase* b = nulls.getBaseList().firstBasePnter(1);
    EXPECT_EQ(b->getTraceCode(0), 4);
    EXPECT_EQ(b->getLocatn(0), 57.5);
    EXPECT_EQ(b->getConfidence(), 0.0);
    EXPECT_EQ(b->getProbability(0), 1.0);
    EXPECT_EQ(b->getPkAsymmetryIndex(0), 0.0);
}

} // namespace
