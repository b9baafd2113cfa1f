// BandEventListTest.cpp -- membership, dominance, side lobes, binning, grouping, dividers and clean-up.
#include <callplug/adapter/ZQBandEventList.h>

#include <callkerneltest/MakeEvent.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using callplug::ZQBandEvent;
using callplug::ZQBandEventList;
using callplug::ZQPeakSequen;

namespace {

ZQBandEvent event(const std::vector<double>& v, int start, char chnl = 0)
{
    return callkerneltest::makeEvent<ZQBandEvent>(v, start, chnl);
}

TEST(ZQBandEventList, MembersAndCounts)
{
    ZQBandEventList list;
    ZQPeakSequen out;
    EXPECT_FALSE(list.findHighestPeak(0, 100, 0, out));
    EXPECT_FALSE(list.extractDivider(1, 1, out));
    EXPECT_TRUE(list.arePeaksWellSeprated(5));

    list.addEvent(ZQBandEvent());
    EXPECT_EQ(list.getNumEvents(), 1);
    EXPECT_EQ(list.getFirstEvent()->getStartScan(), -1);
    list.removeEvent(list.getFirstEvent());
    EXPECT_EQ(list.getNumEvents(), 0);

    list.addEvent(event({0, 10, 0}, 10, 0));
    list.addEvent(event({0, 4, 0, 6, 0}, 20, 1));
    list.addEvent(event({0, 2, 0}, 30, 2));
    ZQBandEvent stranger = event({0, 1, 0}, 0);
    list.removeEvent(&stranger);
    EXPECT_EQ(list.getNumEvents(), 3);
    EXPECT_EQ(list.getNumPeaks(), 4);
    EXPECT_EQ(list.getMaxHeight(), 10);
    EXPECT_EQ(list.getNumHighPeaks(0.3), 3);
    EXPECT_EQ(list.getNumPeaksIn(11, 31), 2);
    EXPECT_TRUE(list.isPointHigherThanOtherEvents(11, 10, list.getFirstEvent()));
    EXPECT_FALSE(list.isPointHigherThanOtherEvents(11, 5, nullptr));

    ASSERT_TRUE(list.findHighestPeak(12, 40, 0, out));
    EXPECT_EQ(out.getLocatn(), 23);
    EXPECT_EQ(out.getHeight(), 6);
    EXPECT_EQ(out.getChnl(), 1);
    EXPECT_DOUBLE_EQ(out.getSigma(), 0.4 * 5);

    list.deleteLowEvent(0.3);
    EXPECT_EQ(list.getNumEvents(), 2);
}

TEST(ZQBandEventList, SideLobesOfASingleEventStay)
{
    ZQBandEventList list;
    list.addEvent(event({0, 2, 1.8, 10, 0}, 10));
    list.removeSideLobes(0, 100, 5, 10);
    EXPECT_EQ(list.getFirstEvent()->getStartScan(), 10);

    // With a neighbour, a weak first lobe next to the lower bound is cut off.
    list.addEvent(event({0, 9, 0}, 40));
    list.removeSideLobes(10, 100, 5, 10);
    EXPECT_EQ(list.getFirstEvent()->getStartScan(), 12);
    EXPECT_EQ(list.getFirstEvent()->getNumPeaks(), 1);
}

TEST(ZQBandEventList, BinPeaksRefillsAnEmptyBinFromItsRightNeighbour)
{
    // Three bases expected between 0 and 40 (at 10, 20 and 30): bin 0 is empty, bin 1 holds two.
    ZQBandEventList list;
    list.addEvent(event({0, 5, 0}, 15, 0)); // peak at 16
    list.addEvent(event({0, 6, 0}, 21, 1)); // 22
    list.addEvent(event({0, 7, 0}, 30, 2)); // 31
    list.addEvent(event({0, 8, 0}, 44, 3)); // 45, beyond hi: no bin
    std::vector<std::vector<ZQPeakSequen>> bins;
    std::vector<int> counts;
    list.binPeaks(bins, counts, 3, 0, 40, 2, 10);
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(bins.size(), 3U);
    ASSERT_TRUE(bins[0].size() == 1 && bins[1].size() == 1 && bins[2].size() == 1);
    EXPECT_EQ(bins[0][0].getLocatn(), 16); // the boundary moved to 16.1
    EXPECT_EQ(bins[1][0].getLocatn(), 22);
    EXPECT_EQ(bins[2][0].getLocatn(), 31);
}

TEST(ZQBandEventList, GroupsNeverPassTheirNumber)
{
    ZQBandEventList list;
    list.addEvent(event({0, 10, 0}, 10, 0));
    list.addEvent(event({0, 3, 5, 3, 0}, 9, 1)); // its peak at 11 lies under the first
    list.addEvent(event({0, 8, 0}, 30, 2));
    list.addEvent(event({0, 8, 0}, 40, 3));
    EXPECT_EQ(list.getNumHighDominantPeaks(1), 3);
    std::vector<std::vector<ZQPeakSequen>> groups;
    std::vector<int> counts;
    list.groupPeaksByDominance(groups, counts, 3, 0.2, 1);
    ASSERT_EQ(counts.size(), 3U);
    EXPECT_EQ(counts[0], 2); // channel 0 at 11 and channel 1 at 11 (above a fifth of 10)
    ASSERT_EQ(groups[0].size(), 2U);
    EXPECT_EQ(groups[0][1].getChnl(), 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 1);

    list.groupPeaksByDominance(groups, counts, 1, 0.2, 1); // three dominant peaks, room for one
    EXPECT_EQ(counts, std::vector<int>{2});
    EXPECT_EQ(groups.size(), 1U);
}

TEST(ZQBandEventList, GroupKeepsOnePeakPerChannel)
{
    // One dominant band of channel 0 over three weaker peaks of channel 1 (5, 6 and 7 at 12, 14
    // and 16): only the highest of channel 1 stays beside it, however many share the group.
    ZQBandEventList list;
    list.addEvent(event({1, 20, 25, 28, 30, 32, 30, 28, 25, 20, 1}, 10, 0));
    list.addEvent(event({1, 5, 1, 6, 1, 7, 1}, 11, 1));
    std::vector<std::vector<ZQPeakSequen>> groups;
    std::vector<int> counts;
    list.groupPeaksByDominance(groups, counts, 1, 0.1, 1);
    ASSERT_EQ(counts, std::vector<int>{2});
    ASSERT_EQ(groups[0].size(), 2U);
    EXPECT_EQ(groups[0][0].getChnl(), 0);
    EXPECT_EQ(groups[0][1].getChnl(), 1);
    EXPECT_EQ(groups[0][1].getHeight(), 7);
    EXPECT_EQ(groups[0][1].getLocatn(), 16);
}

TEST(ZQBandEventList, DividerAndCleanUp)
{
    ZQBandEventList list;
    list.addEvent(event({0, 3, 0}, 10));
    list.addEvent(event({0, 9, 0}, 20, 1));
    ZQPeakSequen out;
    ASSERT_TRUE(list.extractDivider(5, 2, out));
    EXPECT_EQ(out.getLocatn(), 21);
    EXPECT_EQ(list.getNumEvents(), 1);

    ZQBandEventList region;
    region.addEvent(event({0, 6, 0}, 10, 0)); // wholly inside (4, 40)
    region.addEvent(event({0, 4, 1, 7, 1, 5, 0}, 2, 1)); // peaks 3, 5, 7: ends inside
    region.addEvent(event({0, 8, 0}, 50, 2)); // outside
    ASSERT_EQ(region.getNumPeaksIn(4, 40), 3);
    std::vector<ZQPeakSequen> taken;
    region.cleanUpDataIn(4, 40, taken);
    ASSERT_EQ(taken.size(), 3U);
    EXPECT_EQ(taken[0].getLocatn(), 11);
    EXPECT_EQ(taken[1].getLocatn(), 5);
    EXPECT_EQ(taken[2].getLocatn(), 7);
    EXPECT_EQ(region.getNumEvents(), 2); // the event wholly inside is gone
    EXPECT_EQ(region.getNumPeaksIn(4, 40), 0); // and the other no longer holds what it gave
}

} // namespace
