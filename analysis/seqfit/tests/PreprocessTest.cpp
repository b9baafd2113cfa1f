// PreprocessTest.cpp -- the steps before the band filter: the start of the run, its end, separation and
// normalisation, and cross-talk from a calibration run.
#include <seqfit/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Data = std::vector<std::vector<double>>;

Data zeros(int n, double v = 0.0)
{
    return Data(4, std::vector<double>(static_cast<std::size_t>(n), v));
}

// Rising and falling teeth of the given period and height over [from, to] of channel c, minima
// (0) at multiples of the period.
void teeth(Data& d, int c, int from, int to, int period, double height)
{
    for (int s = from; s <= to; ++s) {
        const int k = s % period;
        const int half = period / 2;
        d[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] =
            height * (half - std::abs(k - half)) / half;
    }
}

class Steps : public seqfit::ZQCapSequen {
public:
    Steps(Data& run, double rate = 1.0)
        : seqfit::ZQCapSequen(4, static_cast<int>(run[0].size()), pointers(run), rate)
    { }
    void setHeight(double h) { normalizedHeight = h; }
    void setStart(int s) { traceanl::ZQCap::setSignalStartPnt(s); }
    using ZQCapSequen::cutMessAtEnd;
    using ZQCapSequen::deFlatEnds;
    using ZQCapSequen::deGapAfterPrimer;
    using ZQCapSequen::deGapAtBegining;
    using ZQCapSequen::deHighPeaksAtStart;
    using ZQCapSequen::delLowTail;
    using ZQCapSequen::dePrimer;
    using ZQCapSequen::detectStartOfEndingHump;
    using ZQCapSequen::detectStartOfEndingHump2;
    using ZQCapSequen::prefilter;
    using ZQCapSequen::setNoiseLevelForNormalized;

private:
    std::array<double*, 4> p{};
    double** pointers(Data& run)
    {
        for (std::size_t c = 0; c < 4; ++c)
            p[c] = run[c].data();
        return p.data();
    }
};

// The first test counts a run of exactly 150 s as long enough: the steps behind it run and flatten
// a spike far above every other peak; a scan less and nothing is touched.
TEST(BaselineRemoval, RunOfExactly150SecondsPassesTheFirstTest)
{
    for (int n : {150, 149}) {
        SCOPED_TRACE(n);
        Data d = zeros(n);
        for (int c = 0; c < 4; ++c)
            teeth(d, c, 0, n - 1, 10, 10.0);
        d[0][75] = 5000.0;
        const Data before = d;
        Steps cap(d);
        EXPECT_EQ(cap.baselineRemove(), 0); // too short after the first pass either way
        if (n == 150)
            EXPECT_LT(d[0][75], 100.0);
        else
            EXPECT_EQ(d, before);
    }
}

// Four channels high together for trunc(25.00001 x rate) scans are the primer; a scan less is not.
// The search gives up once more than 30 short runs have ended before it.
TEST(BaselineRemoval, PrimerRunOfTheMinimumLengthIsAccepted)
{
    struct Case {
        int len;
        int shortRuns;
        bool found;
    };
    for (const Case k : {Case{25, 0, true}, Case{24, 0, false}, Case{25, 30, true}, Case{25, 31, false}}) {
        SCOPED_TRACE(testing::Message() << k.len << " scans after " << k.shortRuns << " short runs");
        Data d = zeros(1000);
        // Small bands, each channel on its own scans, so they are never high all at once.
        for (int c = 0; c < 4; ++c)
            for (int s = 250 + 5 * c; s + 2 < 1000; s += 20) {
                d[c][s] = 5.0;
                d[c][s + 1] = 10.0;
                d[c][s + 2] = 5.0;
            }
        for (int i = 0; i < k.shortRuns; ++i)
            for (int c = 0; c < 4; ++c)
                d[c][2 + 4 * i] = d[c][3 + 4 * i] = 100.0;
        for (int c = 0; c < 4; ++c)
            for (int s = 150; s < 150 + k.len; ++s)
                d[c][s] = 100.0;
        Steps cap(d);
        cap.dePrimer();
        if (k.found)
            EXPECT_GE(cap.getSignalStartPnt(), 150 + k.len - 1);
        else
            EXPECT_EQ(cap.getSignalStartPnt(), 0);
    }
}

// A peak before 40 s that rises above 1.800001 x the top of the next 500 s moves the start to the
// first dip after it where everything is below 0.7 x that top; at exactly that height it stays.
TEST(BaselineRemoval, HighPeakAtTheStartNeedsMoreThan1Point8TimesTheTop)
{
    struct Case {
        double height;
        int start;
    };
    for (const Case k : {Case{200.0, 25}, Case{1.800001 * 100.0, 0}}) {
        SCOPED_TRACE(k.height);
        Data d = zeros(700);
        d[0][19] = k.height / 2;
        d[0][20] = k.height;
        d[0][21] = k.height / 2;
        std::fill(d[1].begin(), d[1].end(), 5.0);
        d[1][25] = 1.0;
        d[2][100] = 100.0;
        d[2][300] = 60.0;
        Steps cap(d);
        cap.deHighPeaksAtStart();
        EXPECT_EQ(cap.getSignalStartPnt(), k.start);
    }
}

// Nothing above half the later top in the first 150 s: the start moves 150 s on; a channel that
// rises earlier sets it to the last scan lower than the one before it.
TEST(BaselineRemoval, GapAfterPrimer)
{
    Data d = zeros(1000);
    teeth(d, 1, 160, 999, 20, 100.0);
    teeth(d, 2, 160, 999, 20, 100.0);
    {
        Data quiet = d;
        Steps cap(quiet);
        cap.deGapAfterPrimer();
        EXPECT_EQ(cap.getSignalStartPnt(), 150);
    }
    d[1][90] = 3.0;
    d[1][91] = 2.0;
    d[1][100] = 80.0;
    Steps cap(d);
    cap.deGapAfterPrimer();
    EXPECT_EQ(cap.getSignalStartPnt(), 92);
}

// A broad hump in every channel at the end: rises exactly `spread` (50 s) apart are one hump and
// the end moves 300 s before its start; a scan further apart and nothing moves.
TEST(EndCleanup, EndingHumpStartsMayDifferByTheSpread)
{
    struct Case {
        int apart;
        int result;
        int end;
    };
    for (const Case k : {Case{50, 1, 2200 - 1 - 300}, Case{51, 0, 2999}}) {
        SCOPED_TRACE(k.apart);
        Data d = zeros(3000);
        for (int c = 0; c < 4; ++c)
            for (int s = 2200 + (c == 1 ? k.apart : 0); s < 2400; ++s)
                d[c][s] = 100.0;
        Steps cap(d);
        EXPECT_EQ(cap.detectStartOfEndingHump(), k.result);
        EXPECT_EQ(cap.getSignalEndPnt(), k.end);
    }
}

// A wide event that every channel shares near the end ends the run at its start when it spans
// between 60 and 300 s, both bounds included.
TEST(EndCleanup, SharedEndingEventBetweenItsWidthBounds)
{
    struct Case {
        int width;
        int end;
    };
    for (const Case k : {Case{300, 2200}, Case{301, 2999}, Case{60, 2200}, Case{59, 2999}}) {
        SCOPED_TRACE(k.width);
        Data d = zeros(3000);
        for (int c = 0; c < 4; ++c) {
            teeth(d, c, 0, 2999, 10, 10.0);
            for (double& v : d[c])
                v += 1.0;
            // The event starts at the scan before its rise: 2200 .. 2200 + width.
            for (int s = 2201; s <= 2200 + k.width; ++s)
                d[c][s] = 50.0;
            d[c][2201 + k.width] = 1.0;
        }
        Steps cap(d);
        EXPECT_EQ(cap.detectStartOfEndingHump2(), k.end == 2200 ? 1 : 0);
        EXPECT_EQ(cap.getSignalEndPnt(), k.end);
    }
}

// Peaks that fall to a tenth from block j of ten on: the drop is looked for only at blocks 3 to 8,
// and the end moves to the last high sample of the drop block, its inner edge when it has none.
TEST(EndCleanup, FlatEndDropIsLookedForInBlocksThreeToEight)
{
    struct Case {
        int j;
        int end;
    };
    // start 0, end 1200: the blocks are 96 scans wide from scan 240. The peaks of every channel
    // count, so one channel with the drop and three without peaks moves the end as well.
    for (const Case k : {Case{2, 1200}, Case{3, 240 + 3 * 96}, Case{9, 240 + 9 * 96 - 1}}) {
        for (int only : {-1, 2}) {
            SCOPED_TRACE(testing::Message() << k.j << (only < 0 ? " in every channel" : " in one channel"));
            Data d = zeros(1201);
            const int edge = 240 + k.j * 96;
            for (int c = 0; c < 4; ++c) {
                if (only >= 0 && c != only)
                    continue;
                teeth(d, c, 0, edge, 8, 100.0);
                teeth(d, c, edge + 1, 1200, 8, 10.0);
            }
            Steps cap(d);
            cap.deFlatEnds();
            EXPECT_EQ(cap.getSignalEndPnt(), k.end);
            EXPECT_EQ(cap.getSignalStartPnt(), 0);
        }
    }
}

// A raised stretch near the end cuts the run at the last deep valley before it, but only on runs of
// 1500 s or more.
TEST(EndCleanup, LowTailOnlyOnRunsOf1500Seconds)
{
    struct Case {
        int start;
        int end;
    };
    for (const Case k : {Case{99, 1380}, Case{100, 1599}}) {
        SCOPED_TRACE(k.start);
        Data d = zeros(1600);
        for (int c = 0; c < 4; ++c) {
            teeth(d, c, 0, 1399, 20, 100.0);
            std::fill(d[c].begin() + 1400, d[c].begin() + 1581, 200.0);
        }
        Steps cap(d);
        cap.setStart(k.start);
        cap.delLowTail();
        EXPECT_EQ(cap.getSignalEndPnt(), k.end);
    }
}

// The resolution window spans 40 base spacings rounded to whole scans; a window exactly as long as
// the signal (102 scans from 2.55 spacings) is still examined and the run re-normalised, one scan
// longer and nothing is touched.
TEST(EndCleanup, MessWindowAsLongAsTheSignalIsExamined)
{
    struct Case {
        double unit;
        bool examined;
    };
    for (const Case k : {Case{2.55, true}, Case{2.5625, false}}) {
        SCOPED_TRACE(k.unit);
        Data d = zeros(103);
        for (int c = 0; c < 4; ++c)
            teeth(d, c, 0, 102, 10, 100.0 + 10 * c);
        Steps cap(d);
        cap.cutMessAtEnd(k.unit);
        EXPECT_EQ(cap.getNormalizedHeight() > 0.0, k.examined);
        if (!k.examined) {
            EXPECT_EQ(cap.getSignalEndPnt(), 102);
            EXPECT_EQ(d[0][102], 40.0);
        }
    }
}

// Every channel low for longer than 35 s after the start: the start moves to the last dip of that
// gap; a gap of exactly 35 s is left alone.
TEST(Normalisation, GapAtTheBeginningLongerThan35Seconds)
{
    struct Case {
        int gap;
        int start;
    };
    for (const Case k : {Case{36, 30}, Case{35, 0}}) {
        SCOPED_TRACE(k.gap);
        Data d = zeros(400);
        for (int c = 0; c < 4; ++c)
            teeth(d, c, 0, 399, 10, 100.0);
        for (int c = 0; c < 4; ++c) {
            for (int s = 10; s < 10 + k.gap; ++s)
                d[c][s] = 10.0;
            d[c][9] = d[c][10 + k.gap] = 100.0;
        }
        d[3][30] = 5.0;
        Steps cap(d);
        cap.setHeight(100.0);
        cap.deGapAtBegining();
        EXPECT_EQ(cap.getSignalStartPnt(), k.start);
    }
}

// normalize(0) works up to the signal end.
TEST(Normalisation, ZeroMeansTheSignalEnd)
{
    Data a = zeros(2000);
    for (int c = 0; c < 4; ++c)
        for (int s = 20 + 7 * c; s + 4 < 2000; s += 28) {
            const double h = 100.0 * std::exp(-s / 1500.0);
            const double v[] = {0.3 * h, 0.7 * h, h, 0.7 * h, 0.3 * h};
            for (int i = 0; i < 5; ++i)
                a[c][s + i] = v[i];
        }
    Data b = a;
    Steps zero(a, 4.0), end(b, 4.0);
    EXPECT_EQ(zero.normalize(0), 1);
    EXPECT_EQ(end.normalize(1999), 1);
    EXPECT_GT(zero.getNormalizedHeight(), 0.0);
    EXPECT_EQ(zero.getNormalizedHeight(), end.getNormalizedHeight());
    EXPECT_EQ(a, b);
}

// The stored table applied answers 0 all the same, and hands the table out as floats.
TEST(Separation, StoredTableIsAppliedAndAnswersZero)
{
    Data d = zeros(10, 1.0);
    for (int s = 0; s < 10; ++s)
        d[1][s] = s;
    const float rows[4][4] = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 1}};
    const float* table[4] = {rows[0], rows[1], rows[2], rows[3]};
    Steps cap(d);
    cap.setSystemSSM(table);
    float out[4][4] = {};
    float* outRows[4] = {out[0], out[1], out[2], out[3]};
    EXPECT_EQ(cap.specSep(outRows, 1), 0);
    for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(d[0][s], 2.0);
        EXPECT_EQ(d[2][s], 1.0 + s);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(out[i][j], rows[i][j]);
}

// Cross-talk under a long run of one dominant channel is flattened; the same bump where it
// dominates stays.
TEST(Separation, PrefilterFlattensCrossTalkUnderADominantChannel)
{
    Data d = zeros(300);
    for (int s = 40; s < 100; ++s)
        d[0][s] = 100.0 + (s < 70 ? s - 40 : 100 - s);
    const double bump[] = {0, 3, 8, 12, 8, 3, 0};
    for (int i = 0; i < 7; ++i) {
        d[1][60 + i] = 1.0 + bump[i];
        d[1][200 + i] = 1.0 + bump[i];
    }
    for (int s = 40; s < 60; ++s)
        d[1][s] = 1.0;
    for (int s = 67; s < 100; ++s)
        d[1][s] = 1.0;
    d[1][59] = d[1][67] = 0.5; // the valleys either side of the bump
    Steps cap(d);
    cap.setHeight(100.0);
    cap.prefilter();
    EXPECT_LT(*std::max_element(d[1].begin() + 55, d[1].begin() + 75), 5.0);
    EXPECT_EQ(d[1][203], 13.0);
}

// A channel's noise level is the mean of its small maxima (below the cut, at scans another channel
// dominates) that reach half their average; the maxima lie either side of the blocks the walk packs.
TEST(Separation, NoiseLevelOfNormalisedDataFromSmallMaximaUnderOtherChannels)
{
    Data d = zeros(600);
    d[1] = std::vector<double>(600, 9.0); // flat: dominates every small sample, no maxima of its own
    const std::pair<int, double> spikes[] = {
        {1, 2.5},    {256, 4.0}, {258, 3.0}, {512, 0.5}, {400, 6.0}, {598, 1.5}, // kept
        {300, 20.0}, // above the cut
        {450, 9.5}, // its own channel dominates
    };
    for (auto [s, v] : spikes)
        d[0][static_cast<std::size_t>(s)] = v;
    d[3][100] = 0.8;
    Steps cap(d);
    cap.setNoiseLevelForNormalized(10.0);
    // Kept maxima 2.5, 4, 3, 0.5, 6, 1.5 (mean 2.92); 0.5 falls below half of it.
    EXPECT_DOUBLE_EQ(cap.getPnterToTrace(0)->getNoiseLevel(), 17.0 / 5);
    EXPECT_EQ(cap.getPnterToTrace(1)->getNoiseLevel(), -1.0);
    EXPECT_EQ(cap.getPnterToTrace(2)->getNoiseLevel(), -1.0);
    EXPECT_EQ(cap.getPnterToTrace(3)->getNoiseLevel(), 0.8);
}

// Cross-talk ratios of a one-dye calibration run: each channel a fixed share of the loud one; with
// every channel constant there is nothing to measure and every ratio is 0.0.
TEST(CrossTalk, CalibrationRunGivesTheShares)
{
    const double share[4] = {1.0, 0.4, 0.1, 0.25};
    Data d = zeros(3000);
    for (int s = 900; s + 6 < 2900; s += 13) {
        const double h = 100.0 + (s % 7) * 30.0;
        const double v[] = {0.1 * h, 0.4 * h, 0.8 * h, h, 0.8 * h, 0.4 * h, 0.1 * h};
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 7; ++i)
                d[c][s + i] = share[c] * v[i];
    }
    Steps cap(d);
    double ratios[4] = {-1, -1, -1, -1};
    cap.measureXTalkFromCalibData(0, ratios);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(ratios[c], share[c], 0.05) << c;

    Data flat = zeros(3000, 7.0);
    Steps none(flat);
    double zero[4] = {-1, -1, -1, -1};
    none.measureXTalkFromCalibData(0, zero);
    for (double r : zero)
        EXPECT_EQ(r, 0.0);
}

} // namespace
