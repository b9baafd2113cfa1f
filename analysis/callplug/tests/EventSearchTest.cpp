// EventSearchTest.cpp -- merged band-event searches, the overlap test, events between bases, and the
// interval model fitted to synthetic bands against a numpy least-squares Legendre fit.
#include "../src/ForwardWalk.h"
#include "ChannelArrays.h"

#include <callplug/adapter/ZQBandEventList.h>
#include <callplug/adapter/ZQCapSequen.h>

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using callplug::ZQBandEvent;
using callplug::ZQBandEventList;
using callplug::ZQCapSequen;
using callplug::ZQMobilShift;

namespace {

using Data = callplug_test::ChannelArrays;

TEST(BandEventSearch, MergedSearches)
{
    Data d(60, 3);
    d.band(0, 20, 10);
    d.band(1, 20, 8); // the same peak scan: channel 0 wins
    d.band(2, 35, 6);
    d.band(0, 45, 9);
    ZQCapSequen well(3, 60, d.pointers.data(), 1.0);
    ZQBandEvent e;
    int beyond[4] = {70, 70, 70, 70};
    EXPECT_FALSE(well.findNextEvent(beyond, e, 1));
    int pos[4] = {0, 0, 0, 0};
    ASSERT_TRUE(well.findNextEvent(pos, e, 1));
    EXPECT_EQ(e.getChnlID(), 0);
    EXPECT_EQ(e.getFirstPeakLocatn(), 20);
    // Inside an event whose peak is behind: the next event of that channel.
    int inside[4] = {21, 60, 60, 60};
    ASSERT_TRUE(well.findNextEvent(inside, e, 1));
    EXPECT_EQ(e.getFirstPeakLocatn(), 45);
    int back[4] = {59, 59, 59, 59};
    ASSERT_TRUE(well.findNextEvent(back, e, -1));
    EXPECT_EQ(e.getLastPeakLocatn(), 45);
    // Lower events are passed over: channel 1 at 20 (8), channel 2 at 35 (6), then channel 0 at 45.
    const int from[4] = {21, 0, 0, 0};
    ASSERT_TRUE(well.findNextHighEvent(from, e, 9, 1));
    EXPECT_EQ(e.getFirstPeakLocatn(), 45);
    EXPECT_FALSE(well.findNextHighEvent(pos, e, 10.5, 1));

    EXPECT_EQ(well.getEndOfNthEvent(0), -1);
    EXPECT_EQ(well.getEndOfNthEvent(2), 22);
    EXPECT_EQ(well.getEndOfNthEvent(4), 47);
    EXPECT_EQ(well.getEndOfNthEvent(5), -1);
    EXPECT_EQ(well.getEndOfNthEvent(-1), 0);
}

// Inside an EventScope the searches read the band-peak index: an edit through setValue, one drawn
// through a trace and reported, and a moved signal end are all seen by the next search.
TEST(BandEventSearch, IndexedSearchesFollowEdits)
{
    Data d(60, 3);
    d.band(0, 20, 10);
    d.band(1, 30, 8);
    d.band(2, 45, 6);
    ZQCapSequen well(3, 60, d.pointers.data(), 1.0);
    ZQCapSequen::EventScope indexed(well);
    ASSERT_NE(well.eventIndexInUse(), nullptr);
    ZQBandEvent e;
    int pos[4] = {0, 0, 0, 0};
    ASSERT_TRUE(well.findNextEvent(pos, e, 1));
    EXPECT_EQ(e.getChnlID(), 0);
    well.killEvent(e);
    ASSERT_TRUE(well.findNextEvent(pos, e, 1));
    EXPECT_EQ(e.getChnlID(), 1);
    EXPECT_EQ(e.getFirstPeakLocatn(), 30);
    d.band(2, 10, 5);
    well.samplesChanged(2, 8, 12);
    ASSERT_TRUE(well.findNextEvent(pos, e, 1));
    EXPECT_EQ(e.getChnlID(), 2);
    EXPECT_EQ(e.getFirstPeakLocatn(), 10);
    well.setSignalEndPnt(40);
    int back[4] = {39, 39, 39, 39};
    ASSERT_TRUE(well.findNextEvent(back, e, -1));
    EXPECT_EQ(e.getLastPeakLocatn(), 30);
    const int from[4] = {31, 31, 31, 31};
    EXPECT_FALSE(well.findNextHighEvent(from, e, 1.0, 1));
}

// An edit made while the signal range differs from the one the index was built for is not lost when
// the range comes back before the next search.
TEST(BandEventSearch, IndexKeepsAnEditMadeWhileTheRangeDiffered)
{
    Data d(60, 3);
    d.band(0, 20, 10);
    d.band(1, 30, 8);
    ZQCapSequen well(3, 60, d.pointers.data(), 1.0);
    ZQCapSequen::EventScope indexed(well);
    ZQBandEvent e;
    int pos[4] = {0, 0, 0, 0};
    ASSERT_TRUE(well.findNextEvent(pos, e, 1));
    ASSERT_EQ(e.getChnlID(), 0);
    const int end = well.getSignalEndPnt();
    well.setSignalEndPnt(40);
    well.killEvent(e);
    well.setSignalEndPnt(end);
    ASSERT_TRUE(well.findNextEvent(pos, e, 1));
    EXPECT_EQ(e.getChnlID(), 1);
    EXPECT_EQ(e.getFirstPeakLocatn(), 30);
}

// The index outlives its scope and the next scope takes it up again: writes made between scopes
// tell nobody (as whole-trace filters do), yet each search of the next scope meets what the
// samples now hold. Debug builds also hold every kept bit and answer against the trace.
TEST(BandEventSearch, KeptIndexMeetsWritesMadeBetweenScopes)
{
    // The same search before and after the write, so that what the first one remembered is tried.
    struct Case {
        const char* what;
        void (*write)(Data&);
        int from, dir;
        int chnl, peak; // the event found afterwards, its peak nearest the start (chnl -1: none)
    };
    const Case cases[] = {
        {"a band drawn in the middle", [](Data& d) { d.band(2, 10, 5); }, 0, 1, 2, 10},
        {"a whole channel rewritten", [](Data& d) { d.channels[0].assign(60, -1.0); }, 0, 1, 1, 30},
        {"every channel cleared",
         [](Data& d) {
             for (auto& c : d.channels)
                 c.assign(60, 0.0);
         },
         0, 1, -1, -1},
        {"only the first scan", [](Data& d) { d.put(1, 0, {9.0}); }, 0, 1, 1, 0},
        {"only the last scan", [](Data& d) { d.put(2, 59, {4.0}); }, 59, -1, 2, 59},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Data d(60, 3);
        d.band(0, 20, 10);
        d.band(1, 30, 8);
        ZQCapSequen well(3, 60, d.pointers.data(), 1.0);
        ZQBandEvent e;
        auto search = [&] {
            int pos[4] = {k.from, k.from, k.from, k.from};
            return well.findNextEvent(pos, e, k.dir);
        };
        auto peak = [&] { return k.dir == 1 ? e.getFirstPeakLocatn() : e.getLastPeakLocatn(); };
        {
            ZQCapSequen::EventScope indexed(well);
            ASSERT_TRUE(search());
            ASSERT_EQ(peak(), k.dir == 1 ? 20 : 30);
        }
        k.write(d);
        ZQCapSequen::EventScope indexed(well);
        ASSERT_NE(well.eventIndexInUse(), nullptr);
        const bool found = search();
        ASSERT_EQ(found, k.chnl >= 0);
        if (found) {
            EXPECT_EQ(e.getChnlID(), k.chnl);
            EXPECT_EQ(peak(), k.peak);
        }
    }
}

// A kept index whose signal range no longer matches the well's is made again for the new range.
TEST(BandEventSearch, KeptIndexFollowsARangeMovedBetweenScopes)
{
    Data d(60, 3);
    d.band(0, 20, 10);
    d.band(1, 45, 8);
    ZQCapSequen well(3, 60, d.pointers.data(), 1.0);
    ZQBandEvent e;
    int back[4] = {59, 59, 59, 59};
    {
        ZQCapSequen::EventScope indexed(well);
        ASSERT_TRUE(well.findNextEvent(back, e, -1));
        ASSERT_EQ(e.getLastPeakLocatn(), 45);
    }
    well.setSignalEndPnt(40);
    ZQCapSequen::EventScope indexed(well);
    int inside[4] = {39, 39, 39, 39};
    ASSERT_TRUE(well.findNextEvent(inside, e, -1));
    EXPECT_EQ(e.getLastPeakLocatn(), 20);
}

// The well's ordering of its traces, reached from outside.
struct OrderedWell : ZQCapSequen {
    using ZQCapSequen::orderTracesInDecreasingMaxHeight;
    using ZQCapSequen::ZQCapSequen;
};

// A kept index whose traces the well has put in a new order between scopes answers for the trace
// each channel now holds: a look remembered for a channel before is of the trace it held then.
TEST(BandEventSearch, KeptIndexFollowsTracesReorderedBetweenScopes)
{
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "and a write to a moved trace" : "no write");
        Data d(60, 3);
        d.band(0, 20, 4);
        d.band(1, 30, 8);
        d.band(2, 45, 10);
        OrderedWell well(3, 60, d.pointers.data(), 1.0);
        ZQBandEvent e;
        auto search = [&] {
            int pos[4] = {0, 0, 0, 0};
            return well.findNextEvent(pos, e, 1);
        };
        {
            ZQCapSequen::EventScope indexed(well);
            ASSERT_TRUE(search());
            ASSERT_EQ(e.getChnlID(), 0);
            ASSERT_EQ(e.getFirstPeakLocatn(), 20);
        }
        well.orderTracesInDecreasingMaxHeight(); // the channels now hold the bands at 45, 30, 20
        if (write)
            d.band(2, 10, 5);
        ZQCapSequen::EventScope indexed(well);
        ASSERT_NE(well.eventIndexInUse(), nullptr);
        ASSERT_TRUE(search());
        EXPECT_EQ(e.getChnlID(), write ? 0 : 2);
        EXPECT_EQ(e.getFirstPeakLocatn(), write ? 10 : 20);
    }
}

// A new well's index starts with no looks, whatever the memory it is given held: the looks a well
// gone left at the same positions must not answer for the next, whose bands lie elsewhere. Its
// indexed searches meet what its step-by-step searches (no scope) meet.
TEST(BandEventSearch, LooksLeftByAWellGoneDoNotAnswerForTheNext)
{
    auto searches = [](ZQCapSequen& well) {
        std::vector<std::pair<int, int>> found; // channel and peak, (-1, -1) for none
        ZQBandEvent e;
        for (const int dir : {1, -1})
            for (int from = 0; from < 60; from += 3) {
                int pos[4] = {from, from, from, from};
                if (well.findNextEvent(pos, e, dir))
                    found.emplace_back(e.getChnlID(),
                                       dir == 1 ? e.getFirstPeakLocatn() : e.getLastPeakLocatn());
                else
                    found.emplace_back(-1, -1);
            }
        return found;
    };
    {
        Data d(60, 3);
        d.band(0, 20, 10);
        d.band(1, 30, 8);
        d.band(2, 45, 6);
        ZQCapSequen gone(3, 60, d.pointers.data(), 1.0);
        ZQCapSequen::EventScope indexed(gone);
        ASSERT_NE(gone.eventIndexInUse(), nullptr);
        searches(gone);
    }
    Data d(60, 3);
    d.band(0, 12, 7);
    d.band(1, 40, 9);
    d.band(2, 26, 5);
    ZQCapSequen well(3, 60, d.pointers.data(), 1.0);
    const auto stepwise = searches(well);
    ZQCapSequen::EventScope indexed(well);
    ASSERT_NE(well.eventIndexInUse(), nullptr);
    EXPECT_EQ(searches(well), stepwise);
    // Asked again, the answers come from this well's own looks.
    EXPECT_EQ(searches(well), stepwise);
}

// While the record is active a walk reads back the last walk, searching only where an edit since
// could change what it finds; an edit through setValue, one drawn through a trace and reported, one
// made half way through a walk and one that joins two events are all met by the walks that
// follow, which meet what a walk of searches meets.
TEST(BandEventSearch, WalksReadBackOnlyAnUneditedWalk)
{
    Data d(120, 4);
    for (int c = 0; c < 4; ++c)
        for (int t = 12 + 3 * c; t < 110; t += 24)
            d.band(c, t, 10 + c + t / 10.0);
    ZQCapSequen well(4, 120, d.pointers.data(), 1.0);
    ZQCapSequen::EventScope indexed(well);
    well.walkRecord().active = true;
    using Seen = std::vector<std::vector<double>>;
    auto seen = [](const ZQBandEvent& e) {
        return std::vector<double>{static_cast<double>(e.getChnlID()), static_cast<double>(e.getStartScan()),
                                   static_cast<double>(e.getEndScan()), e.getMaxHeight()};
    };
    auto searched = [&] {
        Seen out;
        int pos[4] = {0, 0, 0, 0};
        ZQBandEvent e;
        while (well.nextEventForward(pos, e))
            out.push_back(seen(e));
        return out;
    };
    // Kills the k-th event (if any) after the first event is met; reads each event as a copy or
    // where the walk keeps it.
    auto walked = [&](int killAfterFirst = -1, bool byReference = false) {
        Seen out;
        callplug::ForwardWalk walk(well);
        ZQBandEvent copy;
        auto next = [&]() -> const ZQBandEvent* {
            if (byReference)
                return walk.next();
            return walk.next(copy) ? &copy : nullptr;
        };
        while (const ZQBandEvent* e = next()) {
            out.push_back(seen(*e));
            if (out.size() == 1 && killAfterFirst >= 0) {
                int pos[4] = {0, 0, 0, 0};
                ZQBandEvent victim;
                for (int k = 0; k <= killAfterFirst; ++k)
                    EXPECT_TRUE(well.nextEventForward(pos, victim));
                well.killEvent(victim);
            }
        }
        return out;
    };
    const Seen all = searched();
    ASSERT_EQ(all.size(), 17u);
    EXPECT_EQ(walked(), all); // recorded
    EXPECT_TRUE(well.walkRecord().complete);
    EXPECT_EQ(walked(), all); // read back

    well.setValue(1, 39, 0.0); // the band of channel 1 at 39 splits in two
    const Seen split = searched();
    EXPECT_EQ(split.size(), all.size() + 1);
    EXPECT_EQ(walked(), split);

    d.band(3, 100, 50.0);
    well.samplesChanged(3, 98, 102);
    const Seen drawn = searched();
    EXPECT_NE(drawn, split);
    EXPECT_EQ(walked(), drawn);
    EXPECT_EQ(walked(), drawn); // recorded again, read back

    const Seen mid = walked(5); // the sixth event dies while the walk reads the record
    const Seen after = searched();
    EXPECT_EQ(after.size(), drawn.size() - 1);
    EXPECT_EQ(mid, after);

    // By reference: a replayed event is the recorded one, and an edit half way through is met.
    EXPECT_EQ(walked(-1, true), after); // recorded
    EXPECT_EQ(walked(-1, true), after); // read back in place
    const Seen midInPlace = walked(5, true);
    const Seen afterInPlace = searched();
    EXPECT_EQ(afterInPlace.size(), after.size() - 1);
    EXPECT_EQ(midInPlace, afterInPlace);

    // Raising the gap between two bands of channel 0 joins them: a search from the first band's
    // end now walks back over both, so the record's events there no longer hold, while those of
    // the other channels and the later ones of channel 0 still do.
    for (int t = 39; t <= 57; ++t)
        well.setValue(0, t, 0.5);
    const Seen joined = searched();
    EXPECT_EQ(joined.size(), afterInPlace.size() - 1);
    EXPECT_EQ(walked(), joined);
    EXPECT_EQ(walked(-1, true), joined);
}

TEST(BandEventSearch, OverlapGoodAndIsolatedEvents)
{
    Data d(60, 2);
    d.band(0, 20, 10);
    d.channels[0][19] = 8; // two peaks, 18 and 20 ... with a dip at 19
    d.channels[0][18] = 9;
    d.channels[1][19] = 1; // a small maximum of channel 1 between them
    d.band(0, 40, 10);
    ZQCapSequen well(2, 60, d.pointers.data(), 1.0);
    ZQBandEvent e;
    ASSERT_TRUE(well.findChannelEvent(0, 20, e));
    ASSERT_EQ(e.getNumPeaks(), 2);
    EXPECT_TRUE(well.eventIsOverlapping(e));
    ASSERT_TRUE(well.findChannelEvent(0, 40, e));
    EXPECT_FALSE(well.eventIsOverlapping(e));

    ASSERT_TRUE(well.findNextGoodEvent(0, 5, 15, 4, e));
    EXPECT_EQ(e.getFirstPeakLocatn(), 40);
    ASSERT_TRUE(well.findHighIsolatedSingleEvent(e, 10, 59, -1));
    EXPECT_EQ(e.getFirstPeakLocatn(), 40);
    EXPECT_FALSE(well.findHighIsolatedSingleEvent(e, 11, 0, 1));
}

// Searches handed each channel's position in an earlier walk answer as ones made afresh, whether
// those positions lie before a run, inside one past its peak or beyond it, and a failed good-event
// search leaves the same event behind.
TEST(BandEventSearch, GoodEventSearchTakesOverAnEarlierWalk)
{
    Data d(90, 3);
    d.band(0, 20, 10);
    d.band(1, 23, 10); // overlaps the band of channel 0
    d.put(2, 28, {2, 6, 4, 7, 3}); // one run with two peaks
    d.band(0, 40, 10);
    d.band(1, 43, 3); // too low to be good
    d.band(1, 55, 10);
    d.band(2, 70, 10);
    ZQCapSequen well(3, 90, d.pointers.data(), 1.0);
    ZQCapSequen::EventScope indexed(well);
    ASSERT_NE(well.eventIndexInUse(), nullptr);
    for (int start = 0; start < 90; ++start)
        for (const int back : {0, 1, 3, 7, 20}) {
            int from[4];
            for (int c = 0; c < 4; ++c)
                from[c] = std::max(0, start - back * (c + 1));
            // The walk leaves its looks from those positions in the index.
            int walk[4] = {from[0], from[1], from[2], from[3]};
            ZQBandEvent met;
            well.findNextEvent(walk, met, 1);
            SCOPED_TRACE(testing::Message() << "start " << start << ", back " << back);
            auto expectSame = [](bool a, const ZQBandEvent& x, bool b, const ZQBandEvent& y) {
                ASSERT_EQ(a, b);
                EXPECT_EQ(x.getChnlID(), y.getChnlID());
                EXPECT_EQ(x.getStartScan(), y.getStartScan());
                EXPECT_EQ(x.getEndScan(), y.getEndScan());
            };
            ZQBandEvent taken, fresh;
            int at[4] = {start, start, start, start};
            int same[4] = {start, start, start, start};
            expectSame(well.findNextEvent(at, taken, 1, from), taken, well.findNextEvent(same, fresh, 1),
                       fresh);
            int reached[4];
            const bool good = well.findNextGoodEvent(start, 5, 15, 4, taken, from, reached);
            expectSame(good, taken, well.findNextGoodEvent(start, 5, 15, 4, fresh), fresh);
            // The search after, from past the good event's summit, takes over where this one ended.
            const int cursor = good ? taken.getSummitLocatn() + 1 : start;
            int next[4] = {cursor, cursor, cursor, cursor};
            int again[4] = {cursor, cursor, cursor, cursor};
            expectSame(well.findNextEvent(next, taken, 1, reached), taken,
                       well.findNextEvent(again, fresh, 1), fresh);
        }
}

TEST(BandEventSearch, EventsInAGap)
{
    Data d(200, 1);
    d.channels[0][99] = 3;
    d.channels[0][100] = 5; // a peak at 100: before the first scan searched (101)
    for (int t = 115; t <= 136; ++t)
        d.channels[0][t] = 2;
    d.channels[0][120] = 9; // peaks at 120 and 131
    d.channels[0][131] = 7;
    ZQCapSequen well(1, 200, d.pointers.data(), 1.0);
    ZQBandEventList cut, whole;
    ASSERT_TRUE(well.findEventsInGap(100.4, 130, cut));
    ASSERT_EQ(cut.getNumEvents(), 1);
    EXPECT_EQ(cut.getFirstEvent()->getNumPeaks(), 1);
    EXPECT_EQ(cut.getFirstEvent()->getLastPeakLocatn(), 120);
    EXPECT_FALSE(well.findEventsInGapIncludingPartial(100.4, 130, whole));
    EXPECT_TRUE(well.findEventsInGapIncludingPartial(100.4, 140, whole));
}

TEST(ZQMobilShift, FitMatchesNumpyOnSyntheticBands)
{
    ASSERT_TRUE(testkit::haveTool("/usr/bin/python3"));
    // Band k: channel (3k + k/5) mod 4, at 200 + 12k + k^2/2000 scans plus a shift per channel.
    const int K = 280, shifts[4] = {0, 1, -1, 2};
    std::vector<int> centre(K), chnl(K);
    for (int k = 0; k < K; ++k) {
        chnl[k] = (3 * k + k / 5) % 4;
        centre[k] = 200 + 12 * k + k * k / 2000 + shifts[chnl[k]];
    }
    const int n = centre[K - 1] + 50;
    Data d(n, 4);
    for (int k = 0; k < K; ++k)
        d.band(chnl[k], centre[k], 100);
    ZQCapSequen well(4, n, d.pointers.data(), 3.0);
    well.setRefHeight(100);

    ZQMobilShift model(4);
    ZQMobilShift untouched(4);
    EXPECT_FALSE(untouched.modelSpacingAndMobShift(well, 500, 500)); // one scan: no fit
    ASSERT_TRUE(model.modelSpacingAndMobShift(well, 0, n - 1));
    EXPECT_EQ(model.getIntervalDegree(), 3);

    // The same normal equations by numpy: pairs of consecutive bands from the 31st on.
    std::ostringstream c, ch;
    for (int k = 0; k < K; ++k) {
        c << centre[k] << (k + 1 < K ? "," : "");
        ch << chnl[k] << (k + 1 < K ? "," : "");
    }
    const std::string script =
        "import numpy as np; from numpy.polynomial import legendre as L\n"
        "c = np.array([" +
        c.str() + "], float); ch = [" + ch.str() + "]; end = " + std::to_string(n - 1) +
        "\n"
        "P = lambda k, t: np.sqrt((2 * k + 1) / 2) * L.legval(t, [0] * k + [1])\n"
        "rows = []; rhs = []\n"
        "for k in range(30, len(c) - 1):\n"
        "    t = 2 * ((c[k] + c[k + 1]) / 2) / end - 1; x = np.zeros(16)\n"
        "    x[:4] = [P(i, t) for i in range(4)]\n"
        "    if ch[k] > 0: x[4 + 4 * (ch[k] - 1):8 + 4 * (ch[k] - 1)] = [-P(j, t) for j in range(4)]\n"
        "    if ch[k + 1] > 0: x[4 + 4 * (ch[k + 1] - 1):8 + 4 * (ch[k + 1] - 1)] = [P(j, t) for j in "
        "range(4)]\n"
        "    rows.append(x); rhs.append(c[k + 1] - c[k])\n"
        "X = np.array(rows); A = X.T @ X; A += np.eye(16) * np.trace(A) / 16 * 0.010000001\n"
        "print(' '.join('%.12g' % v for v in np.linalg.solve(A, X.T @ np.array(rhs))))\n";
    std::string out;
    ASSERT_EQ(testkit::runTool("/usr/bin/python3 -c \"" + script + "\"", &out), 0) << out;
    std::istringstream in(out);
    std::vector<double> expected;
    for (double v; in >> v;)
        expected.push_back(v);
    ASSERT_EQ(expected.size(), 16u) << out;
    // The stored Legendre constants have seven digits; the coefficients agree to that.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(model.getIntervalCoef()[i], expected[i], 1e-4 * (1 + std::fabs(expected[i]))) << i;
    for (int ch1 = 1; ch1 < 4; ++ch1)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(model.getMobShiftCoef()[ch1 - 1][j], expected[4 + 4 * (ch1 - 1) + j],
                        1e-4 * (1 + std::fabs(expected[4 + 4 * (ch1 - 1) + j])));
    EXPECT_NEAR(model.calculateInterval(n / 2.0), 12 + n / 2.0 / 12 / 1000.0, 0.5);
    EXPECT_NEAR(model.calculateMobShift(n / 2.0, 3) - model.calculateMobShift(n / 2.0, 2), 3.0, 0.3);
}

} // namespace

namespace {

// A wiggle below 0 holds strict maxima that belong to no band: a backward search that stopped on
// one would hand back the band after it, behind where it started.
TEST(BandEventSearch, BackwardSearchSkipsMaximaBelowZero)
{
    Data d(80, 1);
    d.band(0, 20, 10);
    const double wiggle[] = {-3, -1, -2, -4, -2.5, -3};
    for (int k = 0; k < 6; ++k)
        d.channels[0][static_cast<std::size_t>(40 + k)] = wiggle[k];
    d.band(0, 50, 9); // 48..52
    ZQCapSequen well(1, 80, d.pointers.data(), 1.0);
    ZQBandEvent e;
    int pos[4] = {47, 47, 47, 47};
    ASSERT_TRUE(well.findNextEvent(pos, e, -1));
    EXPECT_EQ(e.getLastPeakLocatn(), 20);
}

} // namespace
