// EventWalkingTest.cpp -- band events found on hand-made traces, walked across channels, tested for overlap.
#include <seqfit/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using seqfit::ZQBandEvent;
using seqfit::ZQBandEventList;

namespace {

// Four channels of n scans, owned here; the capillary wraps them and opens its walkers.
struct Channels {
    explicit Channels(int n) : data(4, std::vector<double>(static_cast<std::size_t>(n), 0.0)) { }
    // Writes samples into channel c from scan s.
    void put(int c, int s, const std::vector<double>& v)
    {
        for (std::size_t i = 0; i < v.size(); ++i)
            data[static_cast<std::size_t>(c)][static_cast<std::size_t>(s) + i] = v[i];
    }
    std::vector<std::vector<double>> data;
};

class Walker : public seqfit::ZQCapSequen {
public:
    Walker(Channels& run, double height = 10.0)
        : seqfit::ZQCapSequen(4, static_cast<int>(run.data[0].size()), pointers(run), 1.0)
    {
        normalizedHeight = height;
    }
    using ZQCapSequen::determMissingBases;
    using ZQCapSequen::eventIsOverlapping;
    using ZQCapSequen::findEventsInGap;
    using ZQCapSequen::findEventsInGapIncludingPartial;
    using ZQCapSequen::findFirstEvent;
    using ZQCapSequen::findHighIsolatedSingleEvent;
    using ZQCapSequen::findLongestNonoverlappingRegion;
    using ZQCapSequen::findNextEvent;
    using ZQCapSequen::findNextGoodEvent;
    using ZQCapSequen::findNextHighEvent;
    using ZQCapSequen::getFirstPeakLoc;
    using ZQCapSequen::HighWalk;
    using ZQCapSequen::modelSpacing;
    using ZQCapSequen::WalkIndexScope;

    const traceanl::ZQTrace& trace(int c) const { return traces[c]; }
    // Narrows the capillary's signal range and each trace's own.
    void narrow(int from, int to, std::array<std::array<int, 2>, 4> own)
    {
        signalStartPnt = from;
        signalEndPnt = to;
        for (int c = 0; c < 4; ++c) {
            traces[c].setSignalStartPnt(own[static_cast<std::size_t>(c)][0]);
            traces[c].setSignalEndPnt(own[static_cast<std::size_t>(c)][1]);
        }
    }

    // The overlap test as plain scan-by-scan walks through the checked accessors, one test after
    // another, for the other channels in turn.
    int overlapsScanByScan(const ZQBandEvent& ev) const
    {
        const int c = ev.getChnlID();
        if (c < 0 || c > 3 || ev.getStartScan() < 0)
            return 0;
        auto sample = [&](int k, int s) { return s >= 0 && s < numData ? traces[k][s] : 0.0; };
        auto inSignal = [&](int s) { return s >= signalStartPnt && s <= signalEndPnt && s < numData; };
        auto isMaximum = [&](int k, int s) { return inSignal(s) ? traces[k].scanIsMaximum(s) : 0; };
        auto isMinimum = [&](int k, int s) { return inSignal(s) ? traces[k].scanIsMinimum(s) : 0; };
        const int S = ev.getStartScan(), T = ev.getEndScan();
        const int F = ev.getFirstPeakLocatn(), L = ev.getLastPeakLocatn();
        auto x = [&](int s) { return sample(c, s); };
        for (int i = 0; i < 4; ++i) {
            if (i == c)
                continue;
            auto y = [&](int s) { return sample(i, s); };
            auto maxAt = [&](int s) { return isMaximum(i, s) != 0; };
            for (int s = S; s < F; ++s)
                if (maxAt(s) && x(s) >= y(s))
                    return 1;
            for (int s = F; s <= L; ++s)
                if (maxAt(s) || x(s) <= y(s))
                    return 1;
            for (int s = L + 1; s < T; ++s)
                if (maxAt(s) && x(s) >= y(s))
                    return 1;
            for (int f = S; f <= T; ++f) {
                if (!(y(f) > 0) || f <= 0 || f >= numData - 1 || !isMinimum(i, f))
                    continue;
                if (f >= F && f <= L)
                    return 1;
                if (f < F) {
                    for (int g = f; g < numData - 1 && y(g) != 0; ++g)
                        if (maxAt(g) && !(g < F && y(g) > x(g)))
                            return 1;
                } else {
                    for (int g = f; g > 1 && y(g) != 0; --g)
                        if (maxAt(g) && !(g > L && y(g) > x(g)))
                            return 1;
                }
            }
            if (S > 0 && T < numData - 1) {
                const bool atS = y(S) > 0;
                const bool atT = y(T) > 0;
                bool spans = atS && atT;
                if (atS != atT) {
                    const int from = atS ? F + 1 : S;
                    const int to = atS ? T : L - 1;
                    for (int s = from; s <= to && y(s) > 0 && !spans; ++s)
                        spans = maxAt(s);
                }
                ZQBandEvent other;
                if (spans && findFirstEvent(i, S, other) && other.getFirstPeakLocatn() < F &&
                    other.getLastPeakLocatn() > L)
                    return 1;
            }
        }
        return 0;
    }

private:
    static double** pointers(Channels& run)
    {
        static thread_local std::array<double*, 4> p;
        for (int c = 0; c < 4; ++c)
            p[static_cast<std::size_t>(c)] = run.data[static_cast<std::size_t>(c)].data();
        return p.data();
    }
};

const std::vector<double> kBump = {2, 6, 10, 6, 2}; // one peak at its middle, width 4 at half height

TEST(EventWalking, EventsOfOneChannel)
{
    Channels run(40);
    run.put(1, 0, {5, 3, 1}); // at the first scan, falling
    run.put(1, 10, kBump); // 10..14
    run.put(1, 36, {1, 3, 6, 9}); // rising to the last scan
    Walker w(run);
    ZQBandEvent ev;
    ASSERT_EQ(w.findFirstEvent(1, 0, ev), 1);
    EXPECT_EQ(ev.getStartScan(), 0);
    EXPECT_EQ(ev.getEndScan(), 2);
    ASSERT_EQ(w.findFirstEvent(1, 12, ev), 1); // inside a run: its start
    EXPECT_EQ(ev.getStartScan(), 10);
    EXPECT_EQ(ev.getEndScan(), 14);
    ASSERT_EQ(w.findFirstEvent(1, 15, ev), 1);
    EXPECT_EQ(ev.getStartScan(), 36);
    EXPECT_EQ(ev.getEndScan(), 39);
    EXPECT_EQ(w.findFirstEvent(1, 40, ev), 0);
    EXPECT_EQ(w.findFirstEvent(0, 0, ev), 0); // an all-zero channel
    EXPECT_EQ(w.findNextEvent(0, 0, ev), 0);
    EXPECT_EQ(w.findFirstEvent(7, 0, ev), 0); // no such channel

    ASSERT_EQ(w.findNextEvent(1, 3, ev), 1);
    EXPECT_EQ(ev.getStartScan(), 10);
    ASSERT_EQ(w.findNextEvent(1, 15, ev), 1);
    EXPECT_EQ(ev.getEndScan(), 39);
}

TEST(EventWalking, WalkingAcrossChannels)
{
    Channels run(60);
    run.put(2, 10, kBump); // peak 12
    run.put(1, 10, kBump); // peak 12 as well: the lower channel goes first
    run.put(3, 30, kBump); // peak 32
    run.put(0, 20, {1, 3, 1}); // low, peak 21
    Walker w(run);
    std::array<int, 4> cur;
    cur.fill(0);
    ZQBandEvent ev;
    ASSERT_EQ(w.findNextEvent(cur, ev, 1), 1);
    EXPECT_EQ(ev.getChnlID(), 1);
    EXPECT_EQ(ev.getFirstPeakLocatn(), 12);
    cur[1] = 15;
    cur[2] = 15;
    ASSERT_EQ(w.findNextEvent(cur, ev, 1), 1);
    EXPECT_EQ(ev.getChnlID(), 0);
    ASSERT_EQ(w.findNextHighEvent(cur, ev, 5.0, 1), 1); // passes over the low one
    EXPECT_EQ(ev.getChnlID(), 3);
    cur.fill(59);
    ASSERT_EQ(w.findNextEvent(cur, ev, -1), 1);
    EXPECT_EQ(ev.getChnlID(), 3);
    cur.fill(13); // inside the two runs whose peaks lie behind: visited, skipped
    ASSERT_EQ(w.findNextEvent(cur, ev, 1), 1);
    EXPECT_EQ(ev.getChnlID(), 0);
    cur.fill(40);
    EXPECT_EQ(w.findNextEvent(cur, ev, 1), 0);
    EXPECT_EQ(w.findNextHighEvent(cur, ev, 5.0, 1), 0);
    EXPECT_EQ(w.findNextEvent(cur, ev, 0), 0);
}

TEST(EventWalking, ResumedHighWalkFindsWhatAFreshWalkFinds)
{
    // Events of rising and falling heights in all channels, some overlapping: a walk resumed with
    // a higher threshold must land where a fresh walk from the same place lands.
    Channels run(90);
    run.put(0, 4, {1, 3, 1});
    run.put(1, 10, kBump);
    run.put(2, 18, {2, 12, 2});
    run.put(0, 24, {1, 4, 7, 4, 1});
    run.put(3, 26, {3, 20, 3});
    run.put(1, 40, {2, 6, 10, 6, 4, 9, 2});
    run.put(2, 52, {1, 5, 1});
    run.put(3, 60, {2, 15, 2});
    run.put(0, 70, {1, 2, 1});
    run.put(1, 80, {4, 8, 4});
    Walker w(run);
    const double thresholds[] = {0.0, 2.5, 5.0, 7.0, 10.0, 12.0, 16.0, 25.0};
    for (int dir : {1, -1})
        for (int scan = 0; scan < 90; scan += 3) {
            SCOPED_TRACE(testing::Message() << "dir " << dir << " scan " << scan);
            Walker::HighWalk walk(scan, dir);
            for (double minH : thresholds) {
                SCOPED_TRACE(minH);
                std::array<int, 4> cur;
                cur.fill(scan);
                ZQBandEvent fresh, resumed;
                const int f = w.findNextHighEvent(cur, fresh, minH, dir);
                ASSERT_EQ(w.findNextHighEvent(walk, resumed, minH), f);
                if (f) {
                    EXPECT_EQ(resumed.getChnlID(), fresh.getChnlID());
                    EXPECT_EQ(resumed.getStartScan(), fresh.getStartScan());
                    EXPECT_EQ(resumed.getEndScan(), fresh.getEndScan());
                }
            }
        }
}

TEST(EventWalking, KeptAnswersAgreeWithWalksFromScratch)
{
    // Noise with negative stretches, plateaus and runs of several maxima in every channel. Inside a
    // scope the walker keeps answers and the stretches of cursors they hold for; a second walker
    // without a scope walks every answer afresh. Cursors sweep up and down, one channel at a time
    // and all together, so kept stretches are asked from inside, at their ends and just past them.
    const int n = 240;
    Channels run(n);
    unsigned seed = 12345;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int r = static_cast<int>((seed >> 16) % 23);
            run.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                r < 5   ? -static_cast<double>(r)
                : r < 8 ? 3.0
                        : static_cast<double>(r - 7);
        }
    Channels copy = run;
    Walker kept(run), fresh(copy);
    const Walker::WalkIndexScope scope(kept);
    auto same = [&](const std::array<int, 4>& cur, int dir) {
        ZQBandEvent a, b;
        const int fa = kept.findNextEvent(cur, a, dir);
        ASSERT_EQ(fa, fresh.findNextEvent(cur, b, dir));
        if (fa) {
            EXPECT_EQ(a.getChnlID(), b.getChnlID());
            EXPECT_EQ(a.getStartScan(), b.getStartScan());
            EXPECT_EQ(a.getEndScan(), b.getEndScan());
        }
    };
    for (int dir : {1, -1})
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 0; k < n; ++k) {
                const int scan = pass == 0 ? k : n - 1 - k;
                SCOPED_TRACE(testing::Message() << "dir " << dir << " scan " << scan);
                std::array<int, 4> cur;
                cur.fill(scan);
                same(cur, dir);
                for (int c = 0; c < 4; ++c) {
                    cur[static_cast<std::size_t>(c)] = (scan + 7 * (c + 1)) % n;
                    same(cur, dir);
                }
            }
}

TEST(EventWalking, KeptStretchesHoldForEveryCursorInsideNarrowedRanges)
{
    // A kept answer holds for the stretch of cursors from just after the maximum before the walk's
    // own to the maximum it found. Noise with runs of several maxima, negative maxima and
    // non-positive gaps; the capillary's range and each trace's own cut the stretches at different
    // places. Cursors jump about, so later ones fall inside, at the ends of and just outside the
    // stretches of earlier ones; a walker without a scope answers every cursor afresh.
    struct Ranges {
        int from, to;
        std::array<std::array<int, 2>, 4> own;
    };
    const Ranges table[] = {
        {0, 199, {{{0, 199}, {0, 199}, {0, 199}, {0, 199}}}},
        {12, 180, {{{30, 150}, {5, 190}, {12, 180}, {60, 199}}}},
        {40, 120, {{{0, 199}, {41, 119}, {70, 90}, {45, 199}}}},
    };
    const int n = 200;
    for (const Ranges& r : table) {
        Channels run(n);
        unsigned seed = 777u + static_cast<unsigned>(r.from);
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < n; ++i) {
                seed = seed * 1103515245u + 12345u;
                const int v = static_cast<int>((seed >> 16) % 19);
                run.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                    v < 4 ? -static_cast<double>(v) : static_cast<double>(v - 3);
            }
        Channels copy = run;
        Walker kept(run), fresh(copy);
        kept.narrow(r.from, r.to, r.own);
        fresh.narrow(r.from, r.to, r.own);
        const Walker::WalkIndexScope scope(kept);
        unsigned pick = 99u;
        for (int k = 0; k < 3000; ++k) {
            pick = pick * 1103515245u + 12345u;
            const int dir = (pick >> 8) & 1 ? 1 : -1;
            const int scan = static_cast<int>((pick >> 12) % (n + 4)) - 2;
            std::array<int, 4> cur;
            cur.fill(scan);
            if ((pick >> 9) & 1)
                cur[(pick >> 10) % 4] = static_cast<int>((pick >> 20) % n);
            SCOPED_TRACE(testing::Message() << "range " << r.from << " dir " << dir << " scan " << scan);
            ZQBandEvent a, b;
            const int fa = kept.findNextEvent(cur, a, dir);
            ASSERT_EQ(fa, fresh.findNextEvent(cur, b, dir));
            if (fa) {
                ASSERT_EQ(a.getChnlID(), b.getChnlID());
                ASSERT_EQ(a.getStartScan(), b.getStartScan());
                ASSERT_EQ(a.getEndScan(), b.getEndScan());
            }
        }
    }
}

TEST(EventWalking, Overlap)
{
    Channels run(80);
    run.put(0, 10, kBump); // alone
    run.put(0, 30, kBump); // peak 32 ...
    run.put(1, 31, {1, 8, 1}); // ... with channel 1's maximum at 32
    run.put(2, 50, {2, 6, 10, 6, 4, 5, 2}); // peaks 52 and 55
    run.put(3, 53, {1, 2, 1}); // maximum 54 between them, under channel 2
    Walker w(run);
    ZQBandEvent ev;
    ASSERT_EQ(w.findFirstEvent(0, 10, ev), 1);
    EXPECT_EQ(w.eventIsOverlapping(ev), 0);
    ASSERT_EQ(w.findFirstEvent(0, 30, ev), 1);
    EXPECT_EQ(w.eventIsOverlapping(ev), 1);
    ASSERT_EQ(w.findFirstEvent(2, 50, ev), 1);
    EXPECT_EQ(w.eventIsOverlapping(ev), 1);

    // Every event overlaps: no region.
    Channels all(40);
    all.put(0, 10, kBump);
    all.put(1, 11, {1, 8, 1});
    Walker both(all);
    const ZQRange none = both.findLongestNonoverlappingRegion();
    EXPECT_EQ(none.getMin(), 0);
    EXPECT_EQ(none.getMax(), 0);
}

TEST(EventWalking, OverlapAgreesWithTheTestScanByScan)
{
    // Noisy channels (negatives, plateaus, runs of maxima and minima); every stretch of up to 14
    // scans of every channel is made an event and tested, with the whole trace as signal and with
    // signal ranges that end inside it (differently per trace), so that events reach the trace
    // ends and the range ends, where the samples are not compared in place.
    const int n = 160;
    auto noisy = [&](unsigned seed) {
        Channels run(n);
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < n; ++i) {
                seed = seed * 1103515245u + 12345u;
                const int r = static_cast<int>((seed >> 16) % 19);
                run.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                    r < 4   ? -static_cast<double>(r)
                    : r < 6 ? 2.0
                            : static_cast<double>(r - 5);
            }
        return run;
    };
    struct Ranges {
        int from, to;
        std::array<std::array<int, 2>, 4> own;
    };
    const std::vector<Ranges> ranges = {{0, n - 1, {{{0, n - 1}, {0, n - 1}, {0, n - 1}, {0, n - 1}}}},
                                        {12, 147, {{{0, 159}, {14, 150}, {9, 140}, {20, 159}}}},
                                        {13, 146, {{{13, 146}, {0, 159}, {15, 144}, {10, 159}}}},
                                        {40, 100, {{{41, 99}, {39, 101}, {40, 100}, {0, 159}}}}};
    int overlapping = 0, clean = 0;
    for (const unsigned seed : {777u, 4242u, 99u})
        for (const Ranges& r : ranges) {
            Channels run = noisy(seed);
            Walker w(run);
            w.narrow(r.from, r.to, r.own);
            for (int c = 0; c < 4; ++c)
                for (int S = 0; S < n; ++S)
                    for (int T = S; T < std::min(n, S + 14); ++T) {
                        ZQBandEvent ev;
                        ev.set(S, T, c, w.trace(c));
                        const int expected = w.overlapsScanByScan(ev);
                        ASSERT_EQ(w.eventIsOverlapping(ev), expected)
                            << "channel " << c << " scans " << S << ".." << T << " signal " << r.from << ".."
                            << r.to;
                        (expected ? overlapping : clean) += 1;
                    }
        }
    // Both answers are common enough for the comparison to mean something.
    EXPECT_GT(clean, 100);
    EXPECT_GT(overlapping, 100);
}

TEST(EventWalking, LongestCleanRegion)
{
    Channels run(120);
    run.put(0, 10, kBump); // 12
    run.put(1, 18, kBump); // 20
    run.put(2, 40, kBump); // 42: overlapped by channel 3
    run.put(3, 41, {1, 8, 1}); // 42
    run.put(0, 60, kBump); // 62
    run.put(1, 70, kBump); // 72
    run.put(2, 80, kBump); // 82
    Walker w(run);
    const ZQRange r = w.findLongestNonoverlappingRegion();
    EXPECT_EQ(r.getMin(), 62);
    EXPECT_EQ(r.getMax(), 82);
}

TEST(EventWalking, MissingBases)
{
    struct Case {
        double gap, spacing;
        int min, max;
    };
    const Case cases[] = {{100, 10, 7, 11}, {14, 10, 0, 1}, {10, 10, 0, 0},
                          {17.5, 10, 1, 1}, {5, 10, 0, 0},  {30, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        const ZQRange r = Walker::determMissingBases(c.gap, c.spacing);
        EXPECT_EQ(r.getMin(), c.min);
        EXPECT_EQ(r.getMax(), c.max);
    }
}

TEST(EventWalking, EventsInAGap)
{
    Channels run(80);
    run.put(0, 10, kBump); // 12
    run.put(1, 20, kBump); // 22
    run.put(2, 28, {2, 6, 3, 8, 2}); // peaks 29 and 31
    run.put(3, 40, kBump); // 42: beyond the gap
    Walker w(run);
    ZQBandEventList inside;
    EXPECT_EQ(w.findEventsInGap(5, 30, inside), 1);
    EXPECT_EQ(inside.getNumEvents(), 2); // the two-peak event ends past 30
    ZQBandEventList partial;
    EXPECT_EQ(w.findEventsInGapIncludingPartial(5, 30, partial), 1);
    EXPECT_EQ(partial.getNumEvents(), 3);
    EXPECT_EQ(partial.getNumPeaksIn(5, 30), 3); // its last peak cut off
    ZQBandEventList empty;
    EXPECT_EQ(w.findEventsInGap(50, 70, empty), 0);
}

TEST(EventWalking, GoodAndIsolatedEventsAndTheSpacingChain)
{
    // Events of one channel 3 scans apart (end 14, start 17) chain; 2 apart they do not.
    Channels run(120);
    run.put(0, 10, kBump);
    run.put(0, 17, kBump);
    run.put(0, 24, kBump);
    Walker w(run);
    ZQBandEvent ev;
    ASSERT_EQ(w.findNextGoodEvent(0, 7.5, 13, 4, ev), 1);
    EXPECT_EQ(ev.getStartScan(), 10);
    ASSERT_EQ(w.findHighIsolatedSingleEvent(ev, 9.0, 100, -1), 1);
    EXPECT_EQ(ev.getStartScan(), 24);
    EXPECT_EQ(w.findHighIsolatedSingleEvent(ev, 11.0, 0, 1), 0);

    // Two pairs, 7 scans apart each: a flat spacing of 7.
    double coef[1] = {-1};
    ASSERT_EQ(w.modelSpacing(10, 70, coef, 0), 1);
    EXPECT_NEAR(coef[0] * 0.7071068, 7.0, 1e-3); // the ridge pulls a hair toward 0

    Channels twoApart(60);
    twoApart.put(1, 10, kBump);
    twoApart.put(1, 16, kBump);
    Walker none(twoApart);
    double untouched[2] = {-1, -1};
    EXPECT_EQ(none.modelSpacing(0, 59, untouched, 1), 0);
    EXPECT_EQ(untouched[0], -1);
}

TEST(EventWalking, FirstPeakFromEitherEnd)
{
    Channels run(50);
    run.put(0, 0, {1, 2, 3, 4, 3}); // descends after scan 3
    run.put(1, 0, {0, 1, 2, 2, 5, 6, 1});
    Walker w(run);
    EXPECT_EQ(w.getFirstPeakLoc(1), 0); // channels 2 and 3 never descend: the starting end
    Channels tail(50);
    tail.put(0, 45, {1, 5, 4, 3, 2});
    for (int c = 1; c < 4; ++c)
        tail.put(c, 0, {9});
    Walker back(tail);
    EXPECT_EQ(back.getFirstPeakLoc(-1), 49);
}

} // namespace

namespace {

class Modeller : public seqfit::ZQCapSequen {
public:
    Modeller(int n, double** data) : seqfit::ZQCapSequen(4, n, data, 1.0) { normalizedHeight = 10.0; }
    using ZQCapSequen::modelSpacingAndMobShift;
};

TEST(EventWalking, SpacingAndShiftModelRecoversTheRead)
{
    // Raised-cosine bands (half width 4 scans: their sampled centroids lie within 0.005 of the
    // centres) with an interval drifting from 12 to 13 along the read, colours cycling, channel 2
    // late by 1.5 scans.
    const int n = 1000;
    std::vector<std::vector<double>> data(4, std::vector<double>(n, 0.0));
    auto interval = [&](double x) { return 12.0 + x / (n - 1); };
    double x = 10;
    for (int i = 0; x < n - 20; ++i, x += interval(x)) {
        const int c = i % 4;
        const double centre = x + (c == 2 ? 1.5 : 0.0);
        for (int s = static_cast<int>(centre) - 4; s <= static_cast<int>(centre) + 4; ++s)
            if (std::abs(s - centre) < 4.0)
                data[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] =
                    5 * (1 + std::cos(3.14159265358979 * (s - centre) / 4));
    }
    std::array<double*, 4> p = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
    Modeller m(n, p.data());
    ASSERT_EQ(m.modelSpacingAndMobShift(), 1);
    const seqfit::ZQMobilShift* model = m.getMobilShift();
    ASSERT_NE(model, nullptr);
    // numpy's solution of the same regularised normal equations (tests/data/spacing_mobility_fit.py,
    // run with /usr/bin/python3): interval and shifts of channels 1, 2, 3 at four scans.
    const double expected[][5] = {
        {450.0, 12.317543607829611, -0.043078924422274664, 1.3337535474756836, -0.05418328080677796},
        {600.0, 12.76127265302392, -0.0023490862851653985, 1.5029917729288869, -0.020381810899555156},
        {750.0, 12.603682706633164, 0.0169013565753727, 1.509436957676615, 0.007712711711262558},
        {900.0, 12.805670481500494, -0.05943820634368435, 1.4737246672622109, 0.010612234875764626},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e[0]);
        EXPECT_NEAR(model->calculateInterval(e[0]), e[1], 1e-9 * e[1]);
        for (int c = 1; c <= 3; ++c)
            EXPECT_NEAR(model->calculateMobShift(e[0], c), e[c + 1], 1e-9);
        // The ridge of 1 % of the mean diagonal costs about 1 % of the interval and the shift.
        EXPECT_NEAR(model->calculateInterval(e[0]), interval(e[0]), 0.2);
        EXPECT_NEAR(model->calculateMobShift(e[0], 2), 1.5, 0.2);
    }

    // Fewer than 30 events: no model, the old one kept.
    std::vector<std::vector<double>> few(4, std::vector<double>(200, 0.0));
    for (int i = 0; i < 10; ++i)
        for (int k = -2; k <= 2; ++k)
            few[static_cast<std::size_t>(i % 4)][static_cast<std::size_t>(20 + 15 * i + k)] = 10 - 2 * k * k;
    std::array<double*, 4> q = {few[0].data(), few[1].data(), few[2].data(), few[3].data()};
    Modeller none(200, q.data());
    EXPECT_EQ(none.modelSpacingAndMobShift(), 0);
    EXPECT_EQ(none.getMobilShift(), nullptr);
}

TEST(EventWalking, SpacingPairsOfOneChannelNeedThreeScansBetween)
{
    // Thirty events of channel 1 that the fit walks past, then events of channel 0 only: a pair
    // needs the second to start 3 or more scans after the first ends. At 2 no pair ever forms,
    // so there is no model.
    struct Case {
        int gap; // start of one event - end of the one before
        int fitted;
    };
    for (const Case c : {Case{3, 1}, Case{2, 0}}) {
        SCOPED_TRACE(c.gap);
        const int n = 600;
        std::vector<std::vector<double>> data(4, std::vector<double>(n, 0.0));
        auto bump = [&](int ch, int start) {
            for (std::size_t i = 0; i < kBump.size(); ++i)
                data[static_cast<std::size_t>(ch)][static_cast<std::size_t>(start) + i] = kBump[i];
        };
        for (int i = 0; i < 30; ++i)
            bump(1, 10 + 8 * i);
        const int step = 4 + c.gap;
        for (int s = 260; s + 5 < n - 30; s += step)
            bump(0, s);
        std::array<double*, 4> p = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
        Modeller m(n, p.data());
        EXPECT_EQ(m.modelSpacingAndMobShift(), c.fitted);
        if (!c.fitted) {
            EXPECT_EQ(m.getMobilShift(), nullptr);
            continue;
        }
        ASSERT_NE(m.getMobilShift(), nullptr);
        EXPECT_NEAR(m.getMobilShift()->calculateInterval(400), step, 0.1);
        for (int ch = 1; ch < 4; ++ch)
            EXPECT_EQ(m.getMobilShift()->calculateMobShift(400, ch), 0.0); // no pair across channels
    }
}

} // namespace
