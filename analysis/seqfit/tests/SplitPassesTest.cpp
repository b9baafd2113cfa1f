// SplitPassesTest.cpp -- rejoining and splitting band events on hand-made traces.
#include <seqfit/adapter/ZQCapSequen.h>

#include <math/LegPol.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Data = std::vector<std::vector<double>>;

class Passes : public seqfit::ZQCapSequen {
public:
    // Wraps run (four channels of equal length); interval a constant number of scans and channel
    // c shifted by shifts[c].
    Passes(Data& run, double interval, std::array<double, 4> shifts = {})
        : seqfit::ZQCapSequen(4, static_cast<int>(run[0].size()), pointers(run), 1.0)
    {
        normalizedHeight = 10.0;
        const int n = static_cast<int>(run[0].size());
        mobilShift = std::make_unique<seqfit::ZQMobilShift>(0, n - 1, 4, 3, 3);
        ZQdbVector v(0, 15);
        v = 0.0;
        const double p0 = LegPol(0, 0.0); // the constant term's polynomial is not 1
        v(0) = interval / p0;
        for (int c = 1; c < 4; ++c)
            v(4 * c) = shifts[static_cast<std::size_t>(c)] / p0;
        mobilShift->registerResult(v);
    }
    void dropModel() { mobilShift.reset(); }
    using ZQCapSequen::deLowCoveredPeaks;
    using ZQCapSequen::endPeakIsSidelobe;
    using ZQCapSequen::healSplitSingleBand;
    using ZQCapSequen::mergeTwoPeaks;
    using ZQCapSequen::removeMiddleOfTripplet;
    using ZQCapSequen::removeNoisePeaks;
    using ZQCapSequen::removeSidelobes;
    using ZQCapSequen::singlePeakOrthodontia;
    using ZQCapSequen::splitCamel;
    using ZQCapSequen::splitShoulder;
    using ZQCapSequen::undoOverdoOfsplitMultiPeakEvents;

private:
    static double** pointers(Data& run)
    {
        static thread_local std::array<double*, 4> p;
        for (std::size_t c = 0; c < 4; ++c)
            p[c] = run[c].data();
        return p.data();
    }
};

Data channels(int n)
{
    return Data(4, std::vector<double>(static_cast<std::size_t>(n), 0.0));
}

void put(Data& run, int c, int s, const std::vector<double>& v)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s) + i] = v[i];
}

const std::vector<double> kBump = {2, 6, 10, 6, 2};

TEST(SplitPasses, NothingToDoChangesNothing)
{
    using Pass = std::function<int(Passes&)>;
    const std::vector<std::pair<std::string, Pass>> passes = {
        {"rejoin", [](Passes& p) { return p.undoOverdoOfsplitMultiPeakEvents(); }},
        {"camel", [](Passes& p) { return p.splitCamel(); }},
        {"shoulder", [](Passes& p) { return p.splitShoulder(); }},
        {"side lobes", [](Passes& p) { return p.removeSidelobes(); }},
        {"merge", [](Passes& p) { return p.mergeTwoPeaks(); }},
        {"heal", [](Passes& p) { return p.healSplitSingleBand(); }},
        {"noise", [](Passes& p) { return p.removeNoisePeaks(); }},
        {"triplet", [](Passes& p) { return p.removeMiddleOfTripplet(); }},
        {"low covered", [](Passes& p) { return p.deLowCoveredPeaks(); }},
    };
    for (const auto& [name, pass] : passes) {
        Data zero = channels(60);
        Passes empty(zero, 10.0);
        EXPECT_EQ(pass(empty), 0) << name;
        EXPECT_EQ(zero, channels(60)) << name;

        // Events that would be reshaped, but no spacing model to judge them by.
        Data run = channels(60);
        put(run, 1, 20, {2, 6, 10, 8, 5, 3, 2, 3, 5, 8, 10, 6, 2});
        put(run, 2, 24, kBump);
        const Data before = run;
        Passes noModel(run, 10.0);
        noModel.dropModel();
        EXPECT_EQ(pass(noModel), 0) << name;
        EXPECT_EQ(run, before) << name;
    }
}

TEST(SplitPasses, RejoinNeedsOneGapSampleAndCloseHighNeighbours)
{
    struct Case {
        const char* name;
        int bStart; // B's start scan; A is 19..21
        int pChnl, pStart; // the event before
        int nStart; // the event after, channel 2
        bool joined;
    };
    const Case cases[] = {
        {"one zero sample between", 23, 0, 10, 30, true},
        {"two zero samples between", 24, 0, 10, 30, false},
        {"neighbours just 2.3 intervals apart", 23, 0, 10, 33, true},
        {"neighbours 2.4 intervals apart", 23, 0, 10, 34, false},
        {"previous event of the same channel too close", 23, 1, 13, 30, false},
    };
    for (const Case& c : cases) {
        Data run = channels(60);
        put(run, c.pChnl, c.pStart, kBump);
        put(run, 1, 19, {3, 8, 3});
        put(run, 1, c.bStart, {3, 8, 3});
        put(run, 2, c.nStart, kBump);
        const Data before = run;
        Passes p(run, 10.0);
        const int changed = p.undoOverdoOfsplitMultiPeakEvents();
        if (c.joined) {
            EXPECT_EQ(changed, 1) << c.name;
            EXPECT_DOUBLE_EQ(run[1][22], 0.9 * 3) << c.name;
        } else {
            EXPECT_EQ(changed, 0) << c.name;
            EXPECT_EQ(run, before) << c.name;
        }
    }
}

TEST(SplitPasses, CamelSplitsWhereAnotherChannelFillsTheValley)
{
    const std::vector<double> camel = {2, 6, 10, 8, 5, 3, 2, 3, 5, 8, 10, 6, 2}; // peaks +2, +10, dip +6
    {
        Data run = channels(60);
        put(run, 1, 20, camel);
        put(run, 2, 24, kBump); // summit at 26, the dip
        Passes p(run, 10.0);
        EXPECT_EQ(p.splitCamel(), 1);
        EXPECT_EQ(run[1][26], 0.0);
        EXPECT_DOUBLE_EQ(run[1][27], 0.5 * 5);
        EXPECT_DOUBLE_EQ(run[1][25], 0.5 * 5);
    }
    {
        // The filling channel's band sits 4 scans late but its shift says so: still covered.
        Data run = channels(60);
        put(run, 1, 20, camel);
        put(run, 3, 28, kBump);
        Passes p(run, 10.0, {0, 0, 0, 4.0});
        EXPECT_EQ(p.splitCamel(), 1);
        EXPECT_EQ(run[1][26], 0.0);
    }
    {
        // Three peaks: the inner one goes, the outer humps stay as two events.
        Data run = channels(60);
        put(run, 1, 20, {2, 6, 10, 6, 2, 4, 1, 3, 6, 10, 6, 2}); // peaks 22, 25, 29
        put(run, 2, 22, {3, 10, 10, 10, 10, 10, 10, 3});
        Passes p(run, 10.0);
        EXPECT_EQ(p.splitCamel(), 1);
        EXPECT_EQ(run[1][25], 0.0); // between the two dips
        EXPECT_EQ(run[1][24], 2.0);
        EXPECT_EQ(run[1][26], 1.0);
    }
    const struct {
        const char* name;
        std::vector<double> event;
        bool cover;
    } whole[] = {
        {"valley nobody covers", camel, false},
        {"humps closer than 0.6 intervals", {2, 6, 10, 5, 2, 5, 10, 6, 2}, true},
        {"valley as high as 0.8 of the lower end", {2, 6, 10, 9, 8, 9, 10, 6, 2}, true},
    };
    for (const auto& c : whole) {
        Data run = channels(60);
        put(run, 1, 20, c.event);
        if (c.cover)
            put(run, 2, 22, {3, 10, 10, 10, 10, 10, 10, 3});
        const Data before = run;
        Passes p(run, 10.0);
        EXPECT_EQ(p.splitCamel(), 0) << c.name;
        EXPECT_EQ(run, before) << c.name;
    }
}

TEST(SplitPasses, CamelAtTheTraceEndsStaysInside)
{
    // Events at the first and the last scan, with shifts that carry the cover positions past
    // both ends; the sanitizer catches any read or write outside.
    Data run = channels(30);
    put(run, 1, 0, {10, 8, 5, 3, 2, 3, 5, 8, 10, 6, 2});
    put(run, 2, 17, {2, 6, 10, 8, 5, 3, 2, 3, 5, 8, 10, 6, 10});
    Passes p(run, 10.0, {0, 0, -40.0, 40.0});
    EXPECT_EQ(p.splitCamel(), 0);
}

TEST(SplitPasses, ShoulderBecomesAHumpOnlyWhereTheNeighbourIsZero)
{
    // A one-peak event at 40 with a long leading flank; the neighbour peaks at 12, 2.8 intervals
    // earlier, so m = 26 and m2 = 33.
    std::vector<double> flank;
    for (int s = 25; s <= 36; ++s)
        flank.push_back(5 + 0.1 * (s - 25));
    for (double v : {7.0, 8.5, 9.5, 10.0, 8.0, 5.0, 2.0, 1.0})
        flank.push_back(v);
    {
        Data run = channels(60);
        put(run, 1, 10, kBump);
        put(run, 0, 25, flank);
        Passes p(run, 10.0);
        EXPECT_EQ(p.splitShoulder(), 1);
        EXPECT_DOUBLE_EQ(run[0][33], 0.8000001 * 5.1);
        EXPECT_EQ(run[0][26], 5.1);
        EXPECT_LT(run[0][30], 5.1); // the parabola sags between them
    }
    {
        Data run = channels(60);
        put(run, 1, 10, kBump);
        put(run, 0, 25, flank);
        run[1][26] = -1e-9; // the neighbour's channel is not exactly zero at m
        const Data before = run;
        Passes p(run, 10.0);
        EXPECT_EQ(p.splitShoulder(), 0);
        EXPECT_EQ(run, before);
    }
}

// Bands of height 10 every 10 scans in turn over the channels from scan 20, leaving a hole
// (from, to) for the events under test; the width model learns from them.
Data ladder(int n, int from = 95, int to = 125)
{
    Data run = channels(n);
    for (int s = 20, c = 0; s + 3 < n; s += 10, c = (c + 1) % 4)
        if (s < from || s > to)
            put(run, c, s - 2, kBump);
    return run;
}

TEST(SplitPasses, MergeFusesALowPairBetweenHighSingles)
{
    const std::vector<double> high = {2, 6, 12, 6, 2};
    const std::vector<double> low = {2, 5, 2};
    {
        Data run = ladder(260);
        put(run, 0, 98, high); // 100
        put(run, 1, 106, low); // A at 107
        put(run, 1, 110, low); // B at 111
        put(run, 2, 117, high); // 119: 1.9 intervals after the previous
        Passes p(run, 10.0);
        EXPECT_EQ(p.mergeTwoPeaks(), 1);
        for (int s = 106; s <= 112; ++s) {
            const double d = (s - 109.0001) / 3.0; // half the two lengths
            EXPECT_DOUBLE_EQ(run[1][static_cast<std::size_t>(s)], 5.0 * std::exp(-d * d)) << s;
        }
    }
    // B may start up to five scans after A's end; one more and the pair is not looked at.
    for (const auto& [bAt, merged] : {std::pair{112, 1}, std::pair{113, 0}}) {
        Data run = ladder(260);
        put(run, 0, 98, high);
        put(run, 1, 105, low); // A 105..107
        put(run, 1, bAt, low); // B from 112: five scans on
        put(run, 2, 117, high);
        Passes p(run, 10.0);
        EXPECT_EQ(p.mergeTwoPeaks(), merged) << bAt;
    }
    {
        // The same pair late in the run with no event after it stays apart (with one after, it merges).
        Data run = ladder(260, 195, 260);
        put(run, 0, 198, high);
        put(run, 1, 206, low);
        put(run, 1, 210, low);
        const Data before = run;
        Passes p(run, 10.0);
        EXPECT_EQ(p.mergeTwoPeaks(), 0);
        EXPECT_EQ(run, before);
    }
}

TEST(SplitPasses, HealRaisesTheDipOfTwoPeaksTooCloseForTwoBases)
{
    const std::vector<double> high = {2, 6, 12, 6, 2};
    const std::vector<double> twin = {2, 6, 10, 8, 10, 6, 2}; // peaks at +2 and +4
    {
        Data run = ladder(260);
        put(run, 0, 98, high); // 100
        put(run, 1, 106, twin); // 108 and 110, dip 8 at 109
        put(run, 2, 117, high); // 119
        Passes p(run, 10.0);
        EXPECT_EQ(p.healSplitSingleBand(), 1);
        // Rebuilt between the flanks at 107 and 111 as a hump of the event's height on the dip.
        for (int s = 108; s <= 110; ++s) {
            const double d = (s - 109.0003) / 2.00000004;
            EXPECT_DOUBLE_EQ(run[1][static_cast<std::size_t>(s)], 8.0 + 2.0 * std::exp(-d * d)) << s;
        }
        EXPECT_EQ(run[1][107], 6.0);
        EXPECT_EQ(run[1][111], 6.0);
    }
    {
        // The next band 3 intervals on leaves room for two bases: nothing is healed.
        Data run = ladder(260, 95, 145);
        put(run, 0, 98, high);
        put(run, 1, 106, twin);
        put(run, 2, 138, high);
        const Data before = run;
        Passes p(run, 10.0);
        EXPECT_EQ(p.healSplitSingleBand(), 0);
        EXPECT_EQ(run, before);
    }
}

TEST(SplitPasses, EventsAtTheFirstAndLastScanStayInside)
{
    // Every pass over a run whose events touch both ends, twin peaks and pairs included; the
    // sanitizer catches any read or write outside the traces.
    Data run = ladder(200, 0, 40);
    put(run, 0, 0, {10, 8, 9, 10, 4, 1, 0, 2, 6, 2});
    put(run, 1, 0, {3, 8, 3, 0, 3, 8, 3});
    put(run, 2, 190, {2, 6, 10, 8, 10, 6, 2, 0, 3, 9});
    put(run, 3, 193, {3, 8, 3, 0, 3, 8, 9});
    Passes p(run, 10.0, {0, 3.0, -3.0, 30.0});
    p.undoOverdoOfsplitMultiPeakEvents();
    p.splitCamel();
    p.mergeTwoPeaks();
    p.healSplitSingleBand();
    p.splitShoulder();
    p.removeSidelobes();
    p.removeNoisePeaks();
    p.removeMiddleOfTripplet();
    p.deLowCoveredPeaks();
    p.singlePeakOrthodontia();
    for (const auto& c : run)
        EXPECT_EQ(c.size(), 200u);
}

TEST(SplitPasses, SideLobesFoldIntoTheirNeighbourPeak)
{
    // Channel 1 holds the event; peaks() lists its peak scans after the pass. Interval 10 scans,
    // normalised height 10.
    struct Case {
        const char* name;
        int start;
        std::vector<double> event;
        int bandBefore; // summit of a channel-0 band before the event; 0: none
        int changed;
        std::vector<int> peaks;
    };
    const Case cases[] = {
        // A first peak of 2 beside one of 10, 5 scans off: a side lobe by its own test, which
        // answers alone when nothing stands before the event.
        // The fold rewrites the scans after the event's first, so its start sample stays.
        {"small first lobe, nothing before", 30, {1, 2, 1.5, 1, 3, 6, 10, 6, 3, 1}, 0, 1, {30, 35}},
        {"equal humps, nothing around", 30, {2, 6, 10, 6, 3, 6, 10, 6, 2}, 0, 0, {32, 36}},
        // A first peak of 6 beside one of 10 (30 and 36): folded only when the band before
        // stands close enough (1.3 intervals from the neighbour peak), not at 1.4.
        {"end peak of 6, band 1.3 intervals off", 28, {2, 4, 6, 4, 3, 4, 6, 8, 10, 8, 5, 2}, 23, 1, {34}},
        {"end peak of 6, band 1.4 intervals off", 28, {2, 4, 6, 4, 3, 4, 6, 8, 10, 8, 5, 2}, 22, 0, {30, 36}},
        // Of three peaks only the last two are folded: the first keeps its samples.
        {"three peaks, small last lobe", 20, {2, 6, 10, 6, 3, 6, 10, 6, 3, 2, 1, 2, 1}, 0, 1, {22, 27}},
    };
    for (const Case& c : cases) {
        Data run = channels(80);
        put(run, 1, c.start, c.event);
        if (c.bandBefore)
            put(run, 0, c.bandBefore - 2, kBump);
        const std::vector<double> firstPeak(run[1].begin(), run[1].begin() + 25);
        Passes p(run, 10.0);
        EXPECT_EQ(p.removeSidelobes(), c.changed) << c.name;
        seqfit::ZQBandEvent after;
        after.set(c.start, c.start + static_cast<int>(c.event.size()) - 1, 1, *p.getPnterToTrace(1));
        std::vector<int> peaks;
        for (int k = 0; k < after.getNumPeaks(); ++k)
            peaks.push_back(after.getPeakLocatn(k));
        EXPECT_EQ(peaks, c.peaks) << c.name;
        EXPECT_EQ(std::vector<double>(run[1].begin(), run[1].begin() + 25), firstPeak) << c.name;
    }
}

TEST(SplitPasses, SideLobeTestWithoutAnOuterNeighbourAnswersFromThePeakAlone)
{
    // A first peak of 5.5 beside one of 10 six scans off is no side lobe by height (not below half
    // of 10) but is when channel 2 stands above it at most scans between the peaks.
    struct Case {
        const char* name;
        bool coveredByChannel2;
        int result;
    };
    const Case cases[] = {{"uncovered", false, 0}, {"covered between the peaks", true, 1}};
    for (const Case& c : cases) {
        Data run = channels(60);
        put(run, 1, 20, {2, 5.5, 3, 2, 3, 6, 8, 10, 6, 2}); // peaks 21 and 27
        if (c.coveredByChannel2)
            put(run, 2, 21, {4, 4, 4, 4, 4, 4, 4});
        Passes p(run, 10.0);
        seqfit::ZQBandEvent e, unset;
        e.set(20, 29, 1, *p.getPnterToTrace(1));
        ASSERT_EQ(e.getNumPeaks(), 2);
        EXPECT_EQ(p.endPeakIsSidelobe(e, 0, e.getPeakHeight(0), 10.0, unset, unset, 1), c.result) << c.name;
        // The last peak is the tall one: never a side lobe.
        EXPECT_EQ(p.endPeakIsSidelobe(e, 1, e.getPeakHeight(1), 10.0, unset, unset, -1), 0) << c.name;
    }
}

} // namespace
