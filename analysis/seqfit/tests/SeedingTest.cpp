// SeedingTest.cpp -- candidate filters, probabilities from heights, the multi-base fit and the seeding of a read.
#include <seqfit/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using seqfit::ZQBandEvent;
using seqfit::ZQBandEventList;
using seqfit::ZQBase;
using seqfit::ZQPeakSequen;

namespace {

struct Traces {
    explicit Traces(int n) : data(4, std::vector<double>(static_cast<std::size_t>(n), 0.0)) { }
    void put(int c, int s, const std::vector<double>& v)
    {
        for (std::size_t i = 0; i < v.size(); ++i)
            data[static_cast<std::size_t>(c)][static_cast<std::size_t>(s) + i] = v[i];
    }
    // A one-peak band of height h centred on scan s.
    void bump(int c, int s, double h = 10) { put(c, s - 2, {0.2 * h, 0.6 * h, h, 0.6 * h, 0.2 * h}); }
    std::array<double*, 4> pointers()
    {
        return {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
    }
    std::vector<std::vector<double>> data;
};

class Caller : public seqfit::ZQCapSequen {
public:
    Caller(Traces& t, std::array<double*, 4>& p)
        : seqfit::ZQCapSequen(4, static_cast<int>(t.data[0].size()), p.data(), 1.0)
    {
        normalizedHeight = 10.0;
    }
    using ZQCapSequen::assignProbAccordingHeights;
    using ZQCapSequen::Cursors;
    using ZQCapSequen::eliminateLowPeaks;
    using ZQCapSequen::eliminateSmallPeaks;
    using ZQCapSequen::findEventsInGap;
    using ZQCapSequen::findLongestNonoverlappingRegion;
    using ZQCapSequen::findLongestNonoverlappingRun;
    using ZQCapSequen::findNextEvent;
    using ZQCapSequen::fitMultiBases;
    using ZQCapSequen::initiateSeq;
    using ZQCapSequen::insertNullBase;
    using ZQCapSequen::onePeakForOneColor;
    using ZQCapSequen::reduceAmbiguity;
    using ZQCapSequen::resolveAmbiguity;
    using ZQCapSequen::SeedRun;
};

ZQPeakSequen cand(int code, double loc, double height, int start, int end, double sigma = 2)
{
    ZQPeakSequen p;
    p.setTraceCode(code);
    p.setLocatn(loc);
    p.setHeight(height);
    p.setStartPnt(start);
    p.setEndPnt(end);
    p.setSigma(sigma);
    return p;
}

std::vector<double> locations(Caller& c)
{
    std::vector<double> v;
    for (const ZQBase* b = c.getBaseList().getPntLeft(); b; b = b->pnterToRight())
        v.push_back(b->getLocatn(0));
    return v;
}

TEST(Seeding, ProbabilitiesFromHeights)
{
    const std::vector<ZQPeakSequen> two = {cand(0, 10, 100, 8, 12), cand(1, 11, 50, 9, 13)};
    const std::vector<double> p = Caller::assignProbAccordingHeights(two, 0.65000001);
    const double low = std::exp(-2500 / (1e4 * 0.35 * 0.35 / 2.3));
    EXPECT_NEAR(p[0], 1 / (1 + low), 1e-6);
    EXPECT_NEAR(p[0], 0.991, 1e-3);
    EXPECT_NEAR(p[1], 0.009, 1e-3);
    EXPECT_EQ(Caller::assignProbAccordingHeights(std::vector<ZQPeakSequen>(1, two[1]), 0.65)[0], 1.0);
    const std::vector<ZQPeakSequen> flat = {cand(0, 10, 0, 8, 12), cand(1, 11, 0, 9, 13)};
    EXPECT_EQ(Caller::assignProbAccordingHeights(flat, 0.65), (std::vector<double>{0.5, 0.5}));
}

TEST(Seeding, CandidateFilters)
{
    // The largest approximate area stays, a small low one goes.
    std::vector<ZQPeakSequen> small = {cand(0, 10, 2, 9, 11), cand(1, 12, 10, 8, 16), cand(2, 13, 9, 10, 16)};
    EXPECT_EQ(Caller::eliminateSmallPeaks(small), 2);
    EXPECT_EQ(small[0].getTraceCode(), 2); // the last moved into the hole
    EXPECT_EQ(small[1].getTraceCode(), 1);

    // Narrow and low against the highest: dropped; as wide or as high: kept.
    std::vector<ZQPeakSequen> amb = {cand(0, 10, 10, 8, 12), cand(1, 11, 3, 10, 11), cand(2, 12, 3, 6, 14)};
    EXPECT_EQ(Caller::resolveAmbiguity(amb), 2);
    EXPECT_EQ(amb[1].getTraceCode(), 2);

    // The smallest, under a higher one's span, goes.
    std::vector<ZQPeakSequen> under = {cand(0, 10, 10, 5, 15), cand(1, 11, 3, 9, 12, 1),
                                       cand(2, 20, 8, 18, 22)};
    EXPECT_EQ(Caller::reduceAmbiguity(under), 2);
    EXPECT_EQ(under[1].getTraceCode(), 2);
    std::vector<ZQPeakSequen> apart = {cand(0, 10, 10, 5, 9), cand(1, 11, 3, 10, 12, 1)};
    EXPECT_EQ(Caller::reduceAmbiguity(apart), 2);

    Traces t(50);
    auto p = t.pointers();
    Caller c(t, p);
    // A low peak between two close higher ones goes; one outside the window stays.
    std::vector<ZQPeakSequen> low = {cand(0, 20, 9, 18, 22), cand(1, 23, 2, 22, 24), cand(2, 26, 9, 24, 28),
                                     cand(3, 40, 2, 39, 41)};
    EXPECT_EQ(c.eliminateLowPeaks(15, 35, 10, low), 3);
    EXPECT_EQ(low[2].getTraceCode(), 3);

    // Two of one colour: the lower is absorbed; touching with a high shared sample, the span grows.
    t.put(1, 20, {8}); // the scan the two share
    std::vector<ZQPeakSequen> same = {cand(1, 18, 9, 16, 20), cand(0, 19, 5, 17, 21),
                                      cand(1, 22, 6, 20, 24, 1.5)};
    EXPECT_EQ(c.onePeakForOneColor(same), 2);
    EXPECT_EQ(same[0].getTraceCode(), 1);
    EXPECT_EQ(same[0].getEndPnt(), 24);
    EXPECT_DOUBLE_EQ(same[0].getSigma(), 2 + 1.5 - 0.4);
}

TEST(Seeding, MultiBaseFit)
{
    Traces t(100);
    t.put(0, 20, {2, 8, 3, 9, 3, 8, 2}); // peaks 21, 23, 25
    auto p = t.pointers();
    Caller c(t, p);
    ZQBandEventList list;
    ASSERT_EQ(c.findEventsInGap(15, 30, list), 1);
    c.fitMultiBases(3, list, 15, 30, 0.5, 2.0, 0.6, 1);
    EXPECT_EQ(locations(c), (std::vector<double>{21, 23, 25}));
    EXPECT_EQ(c.getBaseList().getPntLeft()->getConfidence(), 1.0);

    // Three expected bases over one peak: empty bins far from any peak get null bases.
    Traces one(100);
    one.bump(2, 50);
    auto q = one.pointers();
    Caller d(one, q);
    ZQBandEventList events;
    ASSERT_EQ(d.findEventsInGap(20, 80, events), 1);
    d.fitMultiBases(3, events, 20, 80, 0.5, 15.0, 4.5, 1);
    const std::vector<double> loc = locations(d);
    ASSERT_EQ(loc.size(), 3u);
    EXPECT_EQ(d.getBaseList().getPntLeft()->getTraceCode(0), 4);
    EXPECT_EQ(loc[1], 50);
    EXPECT_EQ(d.getBaseList().getPntRight()->getTraceCode(0), 4);
}

TEST(Seeding, SeedsAndANullBaseInAWideGap)
{
    // Bands every 10 scans from 20 to 420, colours cycling, none at 100 and 110 (the pair across
    // the gap enters the spacing fit too; enough others keep the model near 10 there).
    Traces t(450);
    for (int s = 20, i = 0; s <= 420; s += 10, ++i)
        if (s != 100 && s != 110)
            t.bump(i % 4, s);
    auto p = t.pointers();
    Caller c(t, p);
    const ZQRange region = c.findLongestNonoverlappingRegion();
    EXPECT_EQ(region.getMin(), 20);
    EXPECT_EQ(region.getMax(), 420);
    ASSERT_EQ(c.initiateSeq(region, 0.50000001 * 10), 1);
    const std::vector<double> loc = locations(c);
    ASSERT_EQ(loc.size(), 40u); // 39 bands and one null base
    EXPECT_NEAR(loc[8], 105, 1e-9);
    const ZQBase* placeholder = c.getBaseList().getPntLeft();
    for (int i = 0; i < 8; ++i)
        placeholder = placeholder->pnterToRight();
    EXPECT_EQ(placeholder->getTraceCode(0), 4);
}

TEST(Seeding, HandedOverRunMeetsTheFreshWalk)
{
    // The seeding reads the longest run's events instead of walking them again only when each
    // channel's next run is the same from the run walk's cursors as from the run's first peak.
    // Channel 1's search from the signal start meets a maximum among negative samples and goes on
    // to the next positive run, whose top is flat and starts after the opening band at 40: the
    // walk from 40 stands inside that run, which holds no strict maximum, and passes it by.
    struct Case {
        const char* name;
        bool flatTop;
        int scans; // the ladder's last band at 420 ends at the trace's end when 423
        bool replay;
    };
    const Case cases[] = {
        {"clean ladder up to the signal end", false, 423, true},
        {"flat-topped run across the opening", true, 450, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Traces t(k.scans);
        for (int s = 40, i = 0; s <= 420; s += 10, ++i)
            t.bump(i % 4, s);
        if (k.flatTop) {
            t.put(1, 9, {-2, -1, -2});
            t.put(1, 38, {0.5, 1, 2, 3, 5, 5, 5, 2, 1});
        }
        auto p = t.pointers();
        Caller kept(t, p), fresh(t, p);
        const Caller::SeedRun run = kept.findLongestNonoverlappingRun();
        EXPECT_EQ(run.replay, k.replay);
        if (k.flatTop) {
            // Why the run cannot be handed over: past the opening band, the walk from the signal
            // start meets the flat-topped run, the walk from 40 the next band of channel 1.
            Caller::Cursors fromStart{0, 0, 0, 0}, fromOpening{40, 40, 40, 40};
            fromStart[0] = fromOpening[0] = 43;
            ZQBandEvent a, b;
            ASSERT_TRUE(kept.findNextEvent(fromStart, a, 1) && kept.findNextEvent(fromOpening, b, 1));
            EXPECT_EQ(a.getStartScan(), 38);
            EXPECT_EQ(b.getStartScan(), 48);
        }
        const ZQRange region = fresh.findLongestNonoverlappingRegion();
        EXPECT_EQ(run.region.getMin(), region.getMin());
        EXPECT_EQ(run.region.getMax(), region.getMax());
        ASSERT_EQ(kept.initiateSeq(run, 5.0), fresh.initiateSeq(region, 5.0));
        ASSERT_EQ(locations(kept), locations(fresh));
        for (const ZQBase *a = kept.getBaseList().getPntLeft(), *b = fresh.getBaseList().getPntLeft(); a && b;
             a = a->pnterToRight(), b = b->pnterToRight()) {
            EXPECT_EQ(a->getTraceCode(0), b->getTraceCode(0));
            EXPECT_EQ(a->getConfidence(), b->getConfidence());
        }
    }
}

TEST(Seeding, LowSeedsOnlyWhenAlone)
{
    // Enough clean bands for both models, then a band at 0.9 of the seed height: seeded alone,
    // not when another channel is positive under it; one of exactly the seed height always.
    for (bool covered : {false, true}) {
        SCOPED_TRACE(covered);
        Traces t(260);
        for (int s = 20, i = 0; s <= 200; s += 10, ++i)
            t.bump(i % 4, s);
        t.bump(0, 230, 4.5);
        t.bump(1, 245, 5.0);
        if (covered) {
            t.put(2, 229, {0.1});
            t.put(3, 244, {0.1});
        }
        auto p = t.pointers();
        Caller c(t, p);
        ASSERT_EQ(c.initiateSeq(ZQRange(0, 259), 5.0), 1);
        // Seeds are the bases of confidence 1.0 (the gap filling may add the others with less).
        int seededLow = 0, seededFull = 0;
        for (const ZQBase* b = c.getBaseList().getPntLeft(); b; b = b->pnterToRight()) {
            seededLow += b->getLocatn(0) == 230 && b->getConfidence() == 1.0;
            seededFull += b->getLocatn(0) == 245 && b->getConfidence() == 1.0;
        }
        EXPECT_EQ(seededLow, covered ? 0 : 1);
        EXPECT_EQ(seededFull, 1);
    }

    Traces empty(100);
    auto p = empty.pointers();
    Caller none(empty, p);
    EXPECT_EQ(none.initiateSeq(ZQRange(0, 99), 5.0), 0);
    ASSERT_NE(none.insertNullBase(50, 1), nullptr);
    EXPECT_EQ(none.getBaseList().getPntLeft()->getTraceCode(0), 4);
    EXPECT_EQ(none.getBaseList().getPntLeft()->getConfidence(), 0.0);
}

} // namespace

namespace {

class GapCaller : public Caller {
public:
    using Caller::Caller;
    using ZQCapSequen::cleanUpDataIn;
    using ZQCapSequen::processPeaks;
    using ZQCapSequen::treatDataInGap;
};

TEST(GapTreatment, OneMissingBase)
{
    // No events: a null base at the middle.
    Traces empty(100);
    auto p = empty.pointers();
    GapCaller none(empty, p);
    none.treatDataInGap(40, 60, 10, 1);
    ASSERT_EQ(none.getBaseList().getNumBases(), 1);
    EXPECT_EQ(none.getBaseList().getPntLeft()->getTraceCode(0), 4);
    EXPECT_EQ(none.getBaseList().getPntLeft()->getLocatn(0), 50);

    // Two close peaks of different colours, both high: one ambiguous base, probabilities by height.
    Traces two(100);
    two.bump(0, 49, 10);
    two.bump(1, 51, 8);
    auto q = two.pointers();
    GapCaller amb(two, q);
    amb.treatDataInGap(40, 60, 10, 1);
    ASSERT_EQ(amb.getBaseList().getNumBases(), 1);
    const ZQBase* b = amb.getBaseList().getPntLeft();
    ASSERT_EQ(b->getNumPeaks(), 2);
    EXPECT_EQ(b->getTraceCode(0), 0);
    const double low =
        std::exp(-4 / (100 * 0.35 * 0.35 / 2.3)) / (1 + std::exp(-4 / (100 * 0.35 * 0.35 / 2.3)));
    EXPECT_NEAR(b->getProbability(1), low, 1e-6);

    // Two events of one colour, equally high: the earlier is dropped, the later becomes the base.
    Traces same(100);
    same.bump(0, 45, 10);
    same.bump(0, 55, 10);
    auto r = same.pointers();
    GapCaller tie(same, r);
    tie.treatDataInGap(40, 60, 10, 1);
    ASSERT_EQ(tie.getBaseList().getNumBases(), 1);
    EXPECT_EQ(tie.getBaseList().getPntLeft()->getNumPeaks(), 1);
    EXPECT_EQ(tie.getBaseList().getPntLeft()->getLocatn(0), 55);
}

TEST(GapTreatment, OnePeakAmongThreeMissing)
{
    // Stretch 0..40 at spacing 10 lacks three bases; the one peak at 20 becomes a base and a null
    // base goes on each side of it, none at the peak or the ends.
    Traces t(100);
    t.bump(2, 20, 10);
    auto p = t.pointers();
    GapCaller c(t, p);
    ZQBandEventList events;
    ASSERT_EQ(c.findEventsInGap(0, 40, events), 1);
    c.cleanUpDataIn(0, 40, 10, 6.5, 0.65000001, events, 1);
    EXPECT_EQ(locations(c), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(c.getBaseList().getPntLeft()->getTraceCode(0), 4);
    EXPECT_EQ(c.getBaseList().getPntRight()->getTraceCode(0), 4);
    EXPECT_EQ(events.getNumEvents(), 0);
}

TEST(GapTreatment, PeaksOfAStretchEvenWhenListedLate)
{
    Traces t(100);
    auto p = t.pointers();
    GapCaller c(t, p);
    // The stretch 30..60 holds the last two of four peaks; two bases fit there.
    const std::vector<ZQPeakSequen> peaks = {cand(0, 12, 9, 10, 14), cand(1, 22, 9, 20, 24),
                                             cand(2, 35, 9, 33, 37), cand(3, 45, 9, 43, 47)};
    c.processPeaks(30, 60, 10, peaks, 0.65, 1);
    EXPECT_EQ(locations(c), (std::vector<double>{35, 45}));
    // Over 30..50 only one fits: both become one base of two candidates.
    GapCaller packed(t, p);
    packed.processPeaks(30, 50, 10, peaks, 0.65, 1);
    ASSERT_EQ(packed.getBaseList().getNumBases(), 1);
    EXPECT_EQ(packed.getBaseList().getPntLeft()->getNumPeaks(), 2);
}

} // namespace
