// MobilityTest.cpp -- moving events by the mobility shift, and the cuts and deletions of the band filter.
#include <seqfit/adapter/ZQCapSequen.h>

#include <math/LegPol.h>
#include <math/SeqBaseline.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Data = std::vector<std::vector<double>>;

class Filter : public seqfit::ZQCapSequen {
public:
    // Wraps run (four channels of equal length); interval 10 scans, channel c shifted by shifts[c].
    Filter(Data& run, std::array<double, 4> shifts = {})
        : seqfit::ZQCapSequen(4, static_cast<int>(run[0].size()), pointers(run), 1.0)
    {
        normalizedHeight = 10.0;
        const int n = static_cast<int>(run[0].size());
        mobilShift = std::make_unique<seqfit::ZQMobilShift>(0, n - 1, 4, 3, 3);
        ZQdbVector v(0, 15);
        v = 0.0;
        const double p0 = LegPol(0, 0.0);
        v(0) = 10.0 / p0;
        for (int c = 1; c < 4; ++c)
            v(4 * c) = shifts[static_cast<std::size_t>(c)] / p0;
        mobilShift->registerResult(v);
    }
    void setRate(double r) { samplingRate = r; }
    using ZQCapSequen::deBaselineSeq;
    using ZQCapSequen::deLowOverlappingBands;
    using ZQCapSequen::deResidualXTalk;
    using ZQCapSequen::findAnchorPnt;
    using ZQCapSequen::shiftEventsByModel;
    using ZQCapSequen::splitMultiPeakEvents;
    using ZQCapSequen::splitMultiPeakEventsUsingSpacing;

private:
    static double** pointers(Data& run)
    {
        static thread_local std::array<double*, 4> p;
        for (std::size_t c = 0; c < 4; ++c)
            p[c] = run[c].data();
        return p.data();
    }
};

void put(Data& run, int c, int s, const std::vector<double>& v)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s) + i] = v[i];
}

const std::vector<double> kBump = {2, 6, 10, 6, 2};

TEST(Mobility, EventsMoveByTheirRoundedShift)
{
    struct Case {
        const char* name;
        double shift; // of channel 2
        int moved; // scans the band of channel 2 moves
    };
    const Case cases[] = {
        {"0.4 scans", 0.4, 0},
        {"0.5 scans", 0.5, -1},
        {"-0.5 scans", -0.5, 1},
        {"2.6 scans", 2.6, -3},
    };
    for (const Case& k : cases) {
        Data run(4, std::vector<double>(60, 0.0));
        put(run, 0, 20, kBump);
        put(run, 2, 30, kBump);
        Data expected = run;
        expected[2].assign(60, 0.0);
        put(expected, 2, 30 + k.moved, kBump);
        Filter f(run, {0, 0, k.shift, 0});
        f.shiftEventsByModel();
        EXPECT_EQ(run, expected) << k.name; // channel 0 stays where it is
    }
}

TEST(Mobility, TooFewEventsForAModelMoveNothing)
{
    Data run(4, std::vector<double>(60, 0.0));
    put(run, 2, 30, kBump);
    const Data before = run;
    Filter f(run, {0, 0, 3.0, 0});
    EXPECT_EQ(f.mobShiftCorrectn(), 0);
    EXPECT_EQ(run, before);
    EXPECT_EQ(f.getRawSignalEndPnt(), 59);
}

TEST(Mobility, SpacingCutsTwoBandsInOneEventButNeverThreePeaks)
{
    // An event of channel 1 between a band of channel 0 at 40 and one of channel 2 at 67.
    struct Case {
        const char* name;
        std::vector<double> event; // from scan 48
        int cutAt; // 0: no cut
    };
    const Case cases[] = {
        {"two peaks 0.7 intervals apart", {2, 6, 10, 7, 5, 4, 5, 7, 8, 9, 6, 2}, 53},
        {"three peaks", {2, 6, 10, 7, 4, 9, 4, 7, 8, 9, 6, 2}, 0},
        {"four peaks, the middle dip lowest", {2, 9, 5, 9, 3, 9, 5, 9, 2}, 52},
    };
    for (const Case& k : cases) {
        Data run(4, std::vector<double>(100, 0.0));
        put(run, 0, 38, kBump);
        put(run, 2, 65, kBump);
        put(run, 1, 48, k.event);
        Data expected = run;
        if (k.cutAt)
            expected[1][static_cast<std::size_t>(k.cutAt)] = 0.0;
        Filter f(run);
        EXPECT_EQ(f.splitMultiPeakEventsUsingSpacing(), k.cutAt ? 1 : 0) << k.name;
        EXPECT_EQ(run, expected) << k.name;
    }
}

TEST(Mobility, DeepDipsAreCut)
{
    struct Case {
        const char* name;
        std::vector<double> event; // channel 1 from scan 20, dip at 22
        bool cut;
    };
    const Case cases[] = {
        {"dip below 0.4 of like peaks", {4, 9, 3.5, 9, 4}, true},
        {"dip at half of like peaks", {4, 9, 4.5, 9, 4}, false},
        {"dip at a hair above zero", {1, 2, 0.05, 6, 1}, true},
        {"shallow dip between tall peaks", {4, 12, 1.9, 12, 4}, true},
    };
    for (const Case& k : cases) {
        Data run(4, std::vector<double>(60, 0.0));
        put(run, 1, 20, k.event);
        Filter f(run);
        f.splitMultiPeakEvents();
        EXPECT_EQ(run[1][22] == 0.0, k.cut) << k.name;
    }
}

TEST(Mobility, LowBandsUnderALargerBandOfAnotherChannelGo)
{
    struct Case {
        const char* name;
        std::vector<double> low; // channel 1 from scan 21
        int count;
    };
    const Case cases[] = {
        {"under a band twice as high", {1, 3, 1}, 1},
        {"above half its height", {2, 6, 2}, 0},
    };
    for (const Case& k : cases) {
        Data run(4, std::vector<double>(60, 0.0));
        put(run, 0, 20, kBump);
        put(run, 1, 21, k.low);
        Filter f(run);
        EXPECT_EQ(f.deLowOverlappingBands(4.0000001, 0) + f.deLowOverlappingBands(7.0, 0), k.count) << k.name;
        EXPECT_EQ(run[1][22] == 0.0, k.count == 1) << k.name;
        EXPECT_EQ(run[0][22], 10.0) << k.name;
    }
}

TEST(Mobility, ABandGoneLowCoversNothingAfter)
{
    // Channel 1's band (peak 3 at 31) first meets a search from channel 0's low band at 20, then goes
    // under channel 0's band twice its height. Channel 3's low band at 33 would be covered on its left
    // by the band that went and on its right by channel 2's band: it stays.
    Data run(4, std::vector<double>(60, 0.0));
    put(run, 0, 20, {1, 2, 1});
    put(run, 0, 28, kBump);
    put(run, 1, 31, {3, 1, 0.5});
    put(run, 2, 36, kBump);
    put(run, 3, 33, {0.5, 1.4, 1, 0.7, 0.5});
    Filter f(run);
    EXPECT_EQ(f.deLowOverlappingBands(7.0, 0), 1);
    EXPECT_EQ(run[1][31], 0.0);
    EXPECT_EQ(run[3][34], 1.4);
    EXPECT_EQ(run[0][21], 2.0);
}

TEST(Mobility, ResidualCrossTalkGoesOnlyWhereAHigherBandCoversIt)
{
    // Channel 0 holds {2, 6, 10, 6, 2} from scan 20; channel 1 the low bands.
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::vector<double>>> low;
        std::vector<bool> gone;
    };
    const Case cases[] = {
        {"inside the band", {{21, {1, 2, 1}}}, {true}},
        {"level with it at its start", {{20, {2, 4, 3}}}, {true}},
        {"above it at its start", {{20, {2.5, 4, 3}}}, {false}},
        {"above half its height", {{21, {3, 5.5, 3}}}, {false}},
        {"two under one band", {{20, {1, 2}}, {23, {2, 1}}}, {true, true}},
    };
    for (const Case& k : cases) {
        Data run(4, std::vector<double>(60, 0.0));
        put(run, 0, 20, kBump);
        for (const auto& [at, band] : k.low)
            put(run, 1, at, band);
        Filter f(run);
        f.deResidualXTalk(7.0);
        for (std::size_t b = 0; b < k.low.size(); ++b)
            EXPECT_EQ(run[1][static_cast<std::size_t>(k.low[b].first)] == 0.0, k.gone[b])
                << k.name << " " << b;
        EXPECT_EQ(run[0][22], 10.0) << k.name;
    }
}

TEST(Mobility, SequenceBaselineLeavesNothingNegative)
{
    // Bands every 12 scans cycling through the channels on a drifting, wavy baseline; 2 scans a
    // second, so the anchor windows are 20 scans wide.
    for (int n : {3000, 20000}) {
        Data run(4, std::vector<double>(static_cast<std::size_t>(n), 0.0));
        for (int c = 0; c < 4; ++c)
            for (int s = 0; s < n; ++s)
                run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] =
                    3 + 0.001 * s + std::sin(s * 0.01 + c) + 0.1 * c;
        for (int s = 20, i = 0; s + 5 < n; s += 12, ++i)
            for (int j = 0; j < 5; ++j)
                run[static_cast<std::size_t>(i % 4)][static_cast<std::size_t>(s + j)] +=
                    kBump[static_cast<std::size_t>(j)];
        auto median = [&] {
            std::vector<double> v(run[0].begin() + n / 2, run[0].begin() + n / 2 + 144);
            std::nth_element(v.begin(), v.begin() + 72, v.end());
            return v[72];
        };
        const double baseline = median();
        Filter f(run);
        f.setRate(2.0);
        f.deBaselineSeq();
        double least = 0.0;
        for (const auto& x : run)
            for (double v : x)
                least = std::min(least, v);
        EXPECT_GE(least, 0.0) << n;
        // Channel 0 holds a band in 5 scans of every 48: the median of a stretch is its baseline.
        EXPECT_LT(median(), 0.25 * baseline) << n; // three quarters of it or more gone
    }
}

// The anchor rule walked plainly: the other channels' maximum taken afresh over [from + k, p] for
// every window, and the steepest point retaken until it stands.
int plainAnchor(const Data& run, int chnl, int from, int a, int b, int step, int k)
{
    const int n = static_cast<int>(run[0].size());
    const int E = n - 1;
    auto at = [&](int c, int s) {
        return s >= 0 && s < n ? run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] : 0.0;
    };
    auto steepest = [&](int lo, int hi) {
        return std::clamp(getSteepestPnt(run[static_cast<std::size_t>(chnl)], lo, hi), std::min(lo, hi),
                          std::max(lo, hi));
    };
    int handedOn = 0;
    int result = E;
    for (;;) {
        const int p = steepest(a, b);
        const int lo = std::max(from + k, 0);
        bool covered = false;
        if (lo <= p) {
            double top = at(chnl == 0 ? 1 : 0, lo);
            for (int c = 0; c < 4; ++c)
                for (int s = lo; s <= p && c != chnl; ++s)
                    top = std::max(top, at(c, s));
            covered = top > 2 * at(chnl, p);
        }
        if (covered) {
            for (int q = p; q < E; ++q) {
                const double xq = at(chnl, q);
                if (xq > at(chnl, q - 1) || xq > at(chnl, q + 1))
                    continue;
                bool over = false;
                for (int c = 0; c < 4; ++c)
                    over = over || at(c, q) > 1.5000001 * xq;
                if (over) {
                    result = q;
                    break;
                }
            }
            break;
        }
        ++handedOn;
        if (!(b + step < E))
            break;
        a = p;
        b += step;
    }
    for (int i = 0; i < handedOn; ++i) {
        const int r = steepest(from, result);
        if (r == result)
            break;
        result = r;
    }
    return result;
}

TEST(Mobility, AnchorsMatchThePlainRule)
{
    // Bands of scattered heights on a wavy baseline: some windows are towered over at once, far
    // into the window or only after handing on several times, some never.
    const int n = 700;
    Data run(4, std::vector<double>(static_cast<std::size_t>(n), 0.0));
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 1000) / 1000.0;
    };
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s < n; ++s)
            run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] =
                2 + std::sin(s * 0.03 + c) + 0.3 * next();
    for (int s = 5; s + 5 < n; s += 4 + static_cast<int>(8 * next())) {
        const int c = static_cast<int>(4 * next()) % 4;
        const double h = 0.2 + 6 * next() * next();
        for (int j = 0; j < 5; ++j)
            run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s + j)] +=
                h * kBump[static_cast<std::size_t>(j)] / 10;
    }
    Filter f(run);
    f.setRate(2.0); // k = 3 scans
    for (int step : {4, 9})
        for (int c = 0; c < 4; ++c)
            for (int from = 0; from + 30 < n; from += 7)
                ASSERT_EQ(f.findAnchorPnt(c, from, from + 2, from + 20, step),
                          plainAnchor(run, c, from, from + 2, from + 20, step, 3))
                    << "channel " << c << " from " << from << " step " << step;
}

} // namespace
