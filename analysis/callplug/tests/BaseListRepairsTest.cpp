// BaseListRepairsTest.cpp -- the repairs over called bases on hand-made lists: which second peak
// goes, which gap is filled, which null base stays, which runs are left alone.
#include "ChannelArrays.h"

#include <callplug/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <vector>

using callplug::ZQBase;
using callplug::ZQCapSequen;
using callplug::ZQPeakSequen;

namespace {

using Data = callplug_test::ChannelArrays;

// The extent runs 4 scans either side of the truncated location, so a peak at 50.5 covers 46 to
// 54. Tests that need another extent must set it after this call.
ZQPeakSequen peak(int chnl, double loc, double h, double sigma = 2.0)
{
    ZQPeakSequen p;
    p.setTraceCode(chnl);
    p.setLocatn(loc);
    p.setHeight(h);
    p.setSigma(sigma);
    p.setStartPnt(static_cast<int>(loc) - 4);
    p.setEndPnt(static_cast<int>(loc) + 4);
    p.setAsymmetryIndex(0.0);
    return p;
}

// Inserts a base holding p as its only peak, with probability 1.
void add(ZQCapSequen& well, const ZQPeakSequen& p, double conf = 1.0)
{
    const double one = 1.0;
    well.getBaseList().insert(1, &p, &one, -1, conf);
}

// Regularly spaced confident bases from..to, every 10 scans, dyes cycling.
void read(ZQCapSequen& well, int from, int to, double h = 1000)
{
    // The end is inclusive and k restarts at 0, so each call begins with dye 0: 100 to 150 gives
    // six bases of dyes 0, 1, 2, 3, 0, 1. Heights step from h to h + 60 with period 7, out of
    // phase with the dyes.
    for (int x = from, k = 0; x <= to; x += 10, ++k)
        add(well, peak(k % 4, x, h + 10 * (k % 7)));
}

// Reads the first peak of each base from left to right; a null base shows up as code 4.
std::vector<int> codes(ZQCapSequen& well)
{
    std::vector<int> out;
    for (ZQBase* b = well.getBaseList().firstBasePnter(1); b; b = b->pnterToNext(1))
        out.push_back(b->getTraceCode(0));
    return out;
}

TEST(BaseListRepairs, TwoPeakBases)
{
    // peaksLeft counts the peaks of the first base only. The second case has the higher second
    // peak (60 against 50 beside a peak of 100) and still loses it, so the cross-talk ratio of
    // channel 1 decides, not the height.
    struct Case {
        const char* name;
        double h1, separation, xTalk1;
        int peaksLeft, bases;
    };
    for (const Case c : {Case{"comparable peaks stay", 50, 0.5, 0.1, 2, 1},
                         Case{"a second peak from cross-talk goes", 60, 0.5, 0.25, 1, 1},
                         Case{"peaks far apart become two bases", 100, 2.0, 0.1, 1, 2}}) {
        SCOPED_TRACE(c.name);
        Data d(100);
        ZQCapSequen well(4, 100, d.pointers.data(), 2.89);
        for (int ch = 0; ch < 4; ++ch) {
            well.getTrace(ch).setXTalkRatio(0.1);
            well.getTrace(ch).setNoiseLevel(5.0);
        }
        // Must follow the loop, which gives channel 1 the common ratio of 0.1.
        well.getTrace(1).setXTalkRatio(c.xTalk1);
        const ZQPeakSequen both[] = {peak(0, 50, 100), peak(1, 50 + c.separation, c.h1)};
        const double probs[] = {0.6, 0.4};
        well.getBaseList().insert(2, both, probs, 1, 1.0);
        well.resolveTwoPeakBases();
        ASSERT_EQ(well.getBaseList().getNumBases(), c.bases);
        EXPECT_EQ(well.getBaseList().firstBasePnter(1)->getNumPeaks(), c.peaksLeft);
        EXPECT_EQ(well.getBaseList().firstBasePnter(1)->getTraceCode(0), 0);
    }
}

TEST(BaseListRepairs, GapsAreFilledWithATighterMeasureNearTheStart)
{
    Data d(1400);
    const double shape[5] = {0.3, 0.7, 1.0, 0.7, 0.3};
    for (int k = 0; k < 5; ++k) {
        d.channels[1][155 + k] = 900 * shape[k];
        d.channels[1][1005 + k] = 900 * shape[k];
    }
    ZQCapSequen well(4, 1400, d.pointers.data(), 2.89);
    well.setRefHeight(1000);
    // The three runs leave two equal gaps of 14 scans, 150 to 164 and 994 to 1008, so only their
    // place in the read tells them apart.
    read(well, 100, 150);
    read(well, 164, 994);
    read(well, 1008, 1200);
    const int before = well.getBaseList().getNumBases();
    well.fillGaps();
    ASSERT_EQ(well.getBaseList().getNumBases(), before + 1);
    int inGap = 0;
    // The bounds leave out the neighbours at 150 and 164, so only a base newly put into the first
    // gap is counted.
    for (ZQBase* b = well.getBaseList().firstBasePnter(1); b; b = b->pnterToNext(1))
        inGap += b->getLocatn(0) > 150.5 && b->getLocatn(0) < 163.5;
    EXPECT_EQ(inGap, 1); // 1.4 intervals: examined near the start, not in the middle of the read
}

TEST(BaseListRepairs, NullBasesWithoutRoomGoUnlessBetweenOneColour)
{
    Data d(600);
    ZQCapSequen well(4, 600, d.pointers.data(), 2.89);
    well.setRefHeight(1000);
    read(well, 100, 240);
    add(well, peak(2, 250, 1000));
    add(well, peak(2, 260, 1000));
    read(well, 270, 400);
    // The run from 100 has dye 2 at 200 and dye 3 at 210, so this null base sits between different
    // colours.
    well.insertNullBase(205, 1); // between two dyes, one interval apart: no room
    well.insertNullBase(255, 1); // between two bases of one dye: kept
    well.removeNullBase();
    std::vector<double> nulls;
    // Codes 0 to 3 are dyes; 4 marks a null base.
    for (ZQBase* b = well.getBaseList().firstBasePnter(1); b; b = b->pnterToNext(1))
        if (b->getTraceCode(0) == 4)
            nulls.push_back(b->getLocatn(0));
    EXPECT_EQ(nulls, std::vector<double>{255});
}

TEST(BaseListRepairs, HighPeakSplitNeedsEveryChannelMeasured)
{
    for (bool allChannels : {true, false}) {
        SCOPED_TRACE(allChannels);
        Data d(1400);
        ZQCapSequen well(4, 1400, d.pointers.data(), 2.89);
        well.setSignalEndPnt(1300);
        well.setRefHeight(1000);
        for (int x = 100, k = 0; x <= 1200; x += 10, ++k) {
            // Without all channels, dye 3 first appears at 730 (k = 63), so its early heights
            // cannot be measured and the high peak must stay whole.
            const int c = allChannels || x > 700 ? k % 4 : k % 3; // no dye 3 in the first half
            add(well, peak(c, x, 1000 + 20 * (k % 5)));
        }
        // A lone dye-3 band three times the reference, with room for two.
        add(well, peak(3, 1215, 3000, 5.0));
        const int before = well.getBaseList().getNumBases();
        well.splitHighPeakBase();
        EXPECT_EQ(well.getBaseList().getNumBases(), before + (allChannels ? 1 : 0));
    }
}

TEST(BaseListRepairs, DuplicatedPeakRunsOfOddLengthStay)
{
    for (int n : {3, 5, 7}) {
        SCOPED_TRACE(n);
        Data d(1000);
        ZQCapSequen well(4, 1000, d.pointers.data(), 2.89);
        read(well, 100, 300);
        // n bases that share one peak of dye 1 between two distinct bases.
        for (int k = 0; k < n; ++k) {
            ZQPeakSequen p = peak(1, 312 + 2 * k, 800);
            // peak() gave each base its own extent, such as 308 to 316 for the first. One common
            // extent makes the run share a peak; even the seventh base, at 324, lies inside it.
            p.setStartPnt(310);
            p.setEndPnt(330);
            add(well, p);
        }
        add(well, peak(3, 340, 1000));
        read(well, 350, 500);
        const auto before = codes(well);
        well.removeDuplicatedPeakBases();
        // Comparing the codes rather than the count also catches a base removed in one place and
        // added in another with a different dye.
        EXPECT_EQ(codes(well), before);
    }
}

TEST(BaseListRepairs, LargeBaseSplitUnlessABiggerNeighbourExplainsIt)
{
    struct Case {
        const char* name;
        double at, nextAt, nextHeight, nextSigma;
        int added;
    };
    // About 10 scans a base: 2.7 intervals between the neighbours is room for two, 4 is plenty.
    for (const Case c : {Case{"room and ordinary neighbours: split", 323.5, 337, 1000, 2.0, 1},
                         Case{"a neighbour higher and bigger: kept", 323.5, 337, 1600, 3.2, 0},
                         Case{"4 intervals: split whatever the neighbours", 330, 350, 1600, 3.2, 1}}) {
        SCOPED_TRACE(c.name);
        Data d(800);
        ZQCapSequen well(4, 800, d.pointers.data(), 2.89);
        well.setRefHeight(1000);
        read(well, 100, 310);
        // The last regular base is at 310, so a next base at 337 leaves 27 scans and one at 350
        // leaves 40. Taking height times sigma as area, this base has 4500 against about 2000 for
        // an ordinary one, and the bigger neighbour has 1600 x 3.2 = 5120.
        add(well, peak(1, c.at, 1500, 3.0)); // twice the expected area, half as wide again
        add(well, peak(2, c.nextAt, c.nextHeight, c.nextSigma));
        read(well, static_cast<int>(c.nextAt) + 10, 560);
        const int before = well.getBaseList().getNumBases();
        well.splitLargeBase();
        EXPECT_EQ(well.getBaseList().getNumBases(), before + c.added);
    }
}

} // namespace
