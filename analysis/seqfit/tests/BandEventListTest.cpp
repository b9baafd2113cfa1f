// BandEventListTest.cpp -- the list's counts, dominance, binning, grouping, divider and window clean-up.
#include "SeqfitTestSupport.h"

#include <seqfit/adapter/ZQBandEventList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using seqfit::ZQBandEvent;
using seqfit::ZQBandEventList;
using seqfit::ZQPeakSequen;
using seqfit::test::makeEvent;

namespace {

// A one-peak event of height v at scan s (samples v/2, v, v/2).
ZQBandEvent bump(int s, double v, int chnl = 0)
{
    return makeEvent({v / 2, v, v / 2}, s - 1, chnl);
}

TEST(BandEventList, AddRemoveAndCounts)
{
    ZQBandEventList list;
    list.addEvent(bump(10, 10));
    list.addEvent(bump(20, 6));
    list.addEvent(bump(30, 4));
    EXPECT_EQ(list.getNumEvents(), 3);
    EXPECT_EQ(list.getNumPeaks(), 3);
    EXPECT_EQ(list.getMaxHeight(), 10.0);
    EXPECT_EQ(list.getNumHighPeaks(0.5), 2);
    EXPECT_EQ(list.getNumPeaksIn(10, 20), 0);
    EXPECT_EQ(list.getNumPeaksIn(9.5, 20.5), 2);

    ZQBandEvent stranger = bump(10, 10);
    list.removeEvent(&stranger);
    EXPECT_EQ(list.getNumEvents(), 3);

    list.deleteLowEvent(0.5); // threshold 5, taken before anything goes
    ASSERT_EQ(list.getNumEvents(), 2);
    ZQBandEvent* first = list.getFirstPnter();
    ASSERT_NE(first->getPnterToNext(), nullptr);
    EXPECT_EQ(first->getPnterToNext()->getMaxHeight(), 6.0);
    EXPECT_EQ(first->getPnterToNext()->getPnterToNext(), nullptr);

    list.removeEvent(first->getPnterToNext());
    EXPECT_EQ(list.getFirstPnter()->getPnterToNext(), nullptr);
    list.removeEvent(list.getFirstPnter());
    EXPECT_EQ(list.getNumEvents(), 0);
    EXPECT_EQ(list.getFirstPnter(), nullptr);
}

TEST(BandEventList, Dominance)
{
    ZQBandEventList list;
    list.addEvent(makeEvent({1, 8, 3, 1}, 10, 0)); // peak 8 at 11
    list.addEvent(makeEvent({2, 5, 9, 2}, 10, 1)); // peak 9 at 12; its 5 at 11 stays under the 8
    list.addEvent(makeEvent({1, 4, 1}, 20, 2)); // alone
    list.addEvent(makeEvent({3, 6, 7, 3}, 19, 3)); // covers scan 21 with 7 > 4
    EXPECT_EQ(list.getNumDominantPeaks(), 3); // 8 at 11, 9 at 12, 7 at 21
    EXPECT_EQ(list.getNumHighDominantPeaks(8.0), 1);
}

TEST(BandEventList, BinningBorrowsForAnEmptyBin)
{
    ZQBandEventList list;
    list.addEvent(bump(5, 10, 0));
    list.addEvent(bump(12, 10, 1));
    list.addEvent(bump(30, 10, 2));
    std::vector<std::vector<ZQPeakSequen>> bins;
    std::vector<int> counts;
    list.binPeaks(bins, counts, 3, 0, 40, 1.0, 10.0);
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(bins.size(), 3u);
    ASSERT_EQ(bins[0].size(), 1u);
    EXPECT_EQ(bins[0][0].getLocatn(), 5);
    ASSERT_EQ(bins[1].size(), 1u);
    EXPECT_EQ(bins[1][0].getLocatn(), 12); // moved over by bound[0] = 12
    EXPECT_EQ(bins[2][0].getLocatn(), 30);

    // Two peaks at the donor's extreme scan: no borrowing.
    ZQBandEventList tied;
    tied.addEvent(bump(5, 10, 0));
    tied.addEvent(bump(12, 10, 1));
    tied.addEvent(bump(12, 10, 3));
    tied.addEvent(bump(30, 10, 2));
    tied.binPeaks(bins, counts, 3, 0, 40, 1.0, 10.0);
    EXPECT_EQ(counts, (std::vector<int>{3, 0, 1}));

    // Both neighbours of the empty bin hold two: no donor.
    ZQBandEventList crowded;
    for (int s : {2, 6, 36, 38})
        crowded.addEvent(bump(s, 10, s % 4));
    crowded.binPeaks(bins, counts, 3, 0, 40, 1.0, 10.0);
    EXPECT_EQ(counts, (std::vector<int>{2, 0, 2}));
}

TEST(BandEventList, LowFirstLobeNearTheWindowStartIsCut)
{
    // Lobe 4 at 11 (below 0.6 x 10), dip 3.5 (above 0.7 x 4), main peak 10 at 14: 14 - 10 < 1.2 x 10.
    ZQBandEventList list;
    list.addEvent(makeEvent({1, 4, 3.5, 6, 10, 5, 1}, 10, 0));
    list.addEvent(bump(40, 10, 1));
    std::vector<std::vector<ZQPeakSequen>> bins;
    std::vector<int> counts;
    list.binPeaks(bins, counts, 3, 10, 50, 1.0, 10.0);
    EXPECT_EQ(list.getFirstPnter()->getStartScan(), 12);
    EXPECT_EQ(list.getNumPeaks(), 2);
}

TEST(BandEventList, GroupsOfTouchingReachesGiveTheSharedScanToTheLower)
{
    // Channel 0 rises to 9 at 12, channel 1 to 6 at 16; they cross between 14 and 15.
    ZQBandEventList list;
    list.addEvent(makeEvent({1, 5, 9, 6, 3, 1, 0.5}, 10, 0));
    list.addEvent(makeEvent({0.5, 2, 4, 6, 2}, 13, 1));
    ASSERT_EQ(list.getNumHighDominantPeaks(0.0), 2);
    std::vector<std::vector<ZQPeakSequen>> groups;
    std::vector<int> counts;
    list.groupPeaksByDominance(groups, counts, 2, 0.5, 0.0);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(groups[0][0].getLocatn(), 12);
    EXPECT_EQ(groups[1][0].getLocatn(), 16);

    // One event with peaks 10 at 12 and 6 at 16: both reaches end at the dip at 14, where a lower
    // bump of another channel (4, under the dip's 5) sits. The shared scan, and the bump with it,
    // belongs to the lower peak's group only.
    ZQBandEventList meeting;
    meeting.addEvent(makeEvent({1, 5, 10, 7, 5, 5.5, 6, 3, 1}, 10, 0));
    meeting.addEvent(makeEvent({2, 4, 2}, 13, 1));
    ASSERT_EQ(meeting.getNumHighDominantPeaks(0.0), 2);
    meeting.groupPeaksByDominance(groups, counts, 2, 0.3, 0.0);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    ASSERT_EQ(groups[1].size(), 2u);
    std::vector<int> lower;
    for (const ZQPeakSequen& r : groups[1])
        lower.push_back(static_cast<int>(r.getLocatn() + 0.01));
    std::sort(lower.begin(), lower.end());
    EXPECT_EQ(lower, (std::vector<int>{14, 16}));
}

TEST(BandEventList, BinningBorrowsFromTheRightAndCutsALowLastLobe)
{
    // Counts 1, 0, 2 over 0..40: bin 1 takes the smallest scan of bin 2 (bound[1] = 28.1).
    ZQBandEventList list;
    list.addEvent(bump(5, 10, 0));
    list.addEvent(bump(28, 10, 1));
    list.addEvent(bump(35, 10, 2));
    std::vector<std::vector<ZQPeakSequen>> bins;
    std::vector<int> counts;
    list.binPeaks(bins, counts, 3, 0, 40, 1.0, 10.0);
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(bins[1].size(), 1u);
    EXPECT_EQ(bins[1][0].getLocatn(), 28);
    ASSERT_EQ(bins[2].size(), 1u);
    EXPECT_EQ(bins[2][0].getLocatn(), 35);

    // Peak 10 at 22, then lobe 4 at 25 (below 0.6 x 10) behind a dip of 3.5 (above 0.7 x 4). Over
    // 0..30 (bin width 7.5) the window's end is 8 scans after the peak, less than 1.2 x 7.5: the
    // lobe goes. Over 0..60 (width 15) the end is 38 scans away: it stays, unless a higher first
    // peak of another event comes within 1.2 x 15.
    struct Case {
        const char* what;
        double to;
        bool higherAfter; // an event of peak 7 at 30
        int peaksLeft;
    };
    const Case cases[] = {
        {"window end close", 30, false, 1},
        {"window end far", 60, false, 2},
        {"higher peak close", 60, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZQBandEventList lobed;
        lobed.addEvent(bump(5, 10, 1));
        lobed.addEvent(makeEvent({1, 5, 10, 6, 3.5, 4, 1}, 20, 0));
        if (c.higherAfter)
            lobed.addEvent(bump(30, 7, 2));
        lobed.binPeaks(bins, counts, 3, 0, c.to, 1.0, 10.0);
        const ZQBandEvent* event = lobed.getFirstPnter()->getPnterToNext();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->getNumPeaks(), c.peaksLeft);
        EXPECT_EQ(event->getEndScan(), c.peaksLeft == 1 ? 24 : 26);
    }
}

TEST(BandEventList, DividerCutsTheFirstOrLastPeakOrSplitsTheEventAtAMiddleOne)
{
    struct Case {
        const char* what;
        std::vector<double> samples; // from scan 10: peaks at 11, 14 and 17
        double location; // of the divider handed out
        std::vector<int> eventPeaks; // peaks left per event, in list order
    };
    const Case cases[] = {
        {"first", {0, 8, 1, 2, 3, 2, 1, 3, 0}, 11, {2}},
        {"last", {0, 3, 1, 2, 3, 2, 1, 8, 0}, 17, {2}},
        {"middle", {0, 3, 1, 2, 8, 2, 1, 3, 0}, 14, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZQBandEventList list;
        list.addEvent(makeEvent(c.samples, 10, 0));
        ASSERT_EQ(list.getFirstPnter()->getNumPeaks(), 3);
        ZQPeakSequen out;
        ASSERT_EQ(list.extractDivider(5.0, 2.0, out), 1);
        EXPECT_NEAR(out.getLocatn(), c.location, 0.5);
        EXPECT_GE(out.getHeight(), 5.0);
        std::vector<int> peaks;
        for (const ZQBandEvent* e = list.getFirstPnter(); e; e = e->getPnterToNext())
            peaks.push_back(e->getNumPeaks());
        EXPECT_EQ(peaks, c.eventPeaks);
        EXPECT_EQ(list.getNumPeaksIn(c.location - 0.5, c.location + 0.5), 0);
    }
}

TEST(BandEventList, DividerAndHighestPeak)
{
    ZQBandEventList list;
    list.addEvent(bump(10, 3, 0)); // too low
    list.addEvent(bump(20, 8, 1));
    ZQPeakSequen out;
    ASSERT_EQ(list.extractDivider(5.0, 2.0, out), 1);
    EXPECT_EQ(out.getLocatn(), 20);
    EXPECT_EQ(out.getQualityLevel(), 1.0);
    EXPECT_EQ(list.getNumEvents(), 1);
    EXPECT_EQ(list.extractDivider(5.0, 2.0, out), 0);

    // A flat-topped event reaching the level only between its peaks hands nothing out.
    ZQBandEventList flat;
    flat.addEvent(makeEvent({0, 4, 3, 9, 9, 3, 4, 0}, 10, 0));
    ZQPeakSequen kept;
    kept.setLocatn(-7);
    EXPECT_EQ(flat.extractDivider(5.0, 2.0, kept), 0);
    EXPECT_EQ(kept.getLocatn(), -7);
    EXPECT_EQ(flat.getNumEvents(), 1);
    EXPECT_EQ(flat.getFirstPnter()->getLength(), 8);

    ZQBandEventList two;
    two.addEvent(bump(20, 8, 1));
    two.addEvent(bump(30, 9, 2));
    ZQPeakSequen best;
    ASSERT_EQ(two.findHighestPeak(0, 25, 0, best), 1);
    EXPECT_EQ(best.getLocatn(), 20);
    EXPECT_EQ(best.getQualityLevel(), 0.0);
    EXPECT_EQ(two.findHighestPeak(0, 40, 0, best), 1);
    EXPECT_EQ(best.getLocatn(), 30);
    EXPECT_EQ(two.findHighestPeak(31, 40, 0, best), 0);
}

TEST(BandEventList, CleanUpTakesEveryPeakOfTheWindowOnce)
{
    ZQBandEventList list;
    list.addEvent(bump(20, 8, 0)); // inside: removed
    list.addEvent(makeEvent({0, 8, 2, 5, 9, 1, 4, 7, 0}, 26, 1)); // peaks 27, 30, 33: starts inside
    list.addEvent(bump(50, 8, 2)); // outside
    std::vector<ZQPeakSequen> out;
    const int expected = list.getNumPeaksIn(15, 32);
    list.cleanUpDataIn(15, 32, out);
    ASSERT_EQ(static_cast<int>(out.size()), expected);
    EXPECT_EQ(out[0].getLocatn(), 20);
    EXPECT_EQ(out[1].getLocatn(), 27);
    EXPECT_EQ(out[2].getLocatn(), 30);
    EXPECT_EQ(list.getNumEvents(), 2);
    EXPECT_EQ(list.getNumPeaksIn(15, 32), 0);
}

} // namespace
