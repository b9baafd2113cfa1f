// DecimationTest.cpp -- the band filter's decimation, the peak width it is based on and the restored resolution.
#include <seqfit/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Data = std::vector<std::vector<double>>;

class Decimator : public seqfit::ZQCapSequen {
public:
    Decimator(Data& run, double height, double rate = 4.0)
        : seqfit::ZQCapSequen(4, static_cast<int>(run[0].size()), pointers(run), rate)
    {
        normalizedHeight = height;
    }
    int peakWidth() const { return approxPeakWidth; }
    using ZQCapSequen::cutPeaksAtBegining;
    using ZQCapSequen::deBigTail;
    using ZQCapSequen::decimateData;
    using ZQCapSequen::regularTrend;
    using ZQCapSequen::repareGaps;
    using ZQCapSequen::undecimateData;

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

// Flat-topped bands of the given width (height 10) every 40 scans in channel 1.
Data bands(int n, int width)
{
    Data run(4, std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (int s = 20; s + width < n; s += 40)
        for (int i = 0; i < width; ++i)
            run[1][static_cast<std::size_t>(s + i)] = 10.0;
    return run;
}

TEST(Decimation, FactorFollowsThePeakWidth)
{
    struct Case {
        const char* name;
        int width;
        double height; // normalised height
        int factor;
    };
    const Case cases[] = {
        {"not yet normalised", 24, 0.0, 1},
        {"peaks 15 scans wide", 15, 10.0, 1},
        {"peaks 16 scans wide", 16, 10.0, 2},
        {"peaks 24 scans wide", 24, 10.0, 3},
    };
    for (const Case& k : cases) {
        Data run = bands(1200, k.width);
        const Data before = run;
        Decimator d(run, k.height);
        EXPECT_EQ(d.decimateData(), k.factor) << k.name;
        if (k.factor == 1) {
            EXPECT_EQ(run, before) << k.name;
            EXPECT_EQ(d.getSignalEndPnt(), 1199) << k.name;
            continue;
        }
        EXPECT_EQ(d.getSignalEndPnt(), 1199 / k.factor) << k.name;
        // Lowered to the new end and then divided once more; the band filter sets it afresh.
        EXPECT_EQ(d.getSeqEndPnt(), 1199 / k.factor / k.factor) << k.name;
        EXPECT_DOUBLE_EQ(d.getSamplingRate(), 4.0 / k.factor) << k.name;
        EXPECT_EQ(d.peakWidth(), k.width / k.factor) << k.name;
        // Each decimated sample is the mean of its block.
        const std::size_t j = 21;
        double mean = 0.0;
        for (int i = 0; i < k.factor; ++i)
            mean += before[1][j * static_cast<std::size_t>(k.factor) + static_cast<std::size_t>(i)];
        EXPECT_DOUBLE_EQ(run[1][j], mean / k.factor) << k.name;
    }
}

TEST(Decimation, RestoredResolutionInterpolatesBetweenDecimatedSamples)
{
    // 100 decimated samples on a straight line: the restored trace is the same line at the full
    // resolution, the decimated sample landing on scan half of each block.
    for (short factor : {2, 3}) {
        SCOPED_TRACE(factor);
        const int n = 100 * factor;
        Data run(4, std::vector<double>(static_cast<std::size_t>(n), 0.0));
        for (int i = 0; i < 100; ++i)
            run[2][static_cast<std::size_t>(i)] = 1.0 + 0.02 * i;
        Decimator d(run, 10.0, 2.0);
        d.setSignalEndPnt(99);
        d.undecimateData(factor);
        EXPECT_EQ(d.getSignalEndPnt(), n - 1);
        EXPECT_EQ(d.getSeqEndPnt(), n - 1);
        EXPECT_DOUBLE_EQ(d.getSamplingRate(), 2.0 * factor);
        const int half = (factor - 1) / 2;
        for (int s = 0; s < n; ++s)
            ASSERT_NEAR(run[2][static_cast<std::size_t>(s)], 1.0 + 0.02 * (s - half) / factor, 1e-9) << s;
        for (int s = 0; s < n; ++s)
            ASSERT_EQ(run[0][static_cast<std::size_t>(s)], 0.0) << s;
    }
}

TEST(BandFilterSupport, WidthTrendRisesOrStaysFlatAfterItsPeak)
{
    struct Case {
        std::vector<double> widths, expected;
    };
    const Case cases[] = {
        {{10, 8, 6, 4}, {10, 10, 10, 10}}, // largest first: flat
        {{1, 2, 3, 4}, {1, 2, 3, 4}}, // rising to the last: unchanged
        {{1, 3, 2, 1, 0}, {1, 3, 5, 7, 9}}, // on at the slope that led up to the peak
        {{2, 5, 5, 1}, {2, 5, 8, 11}}, // the first of equal largest
    };
    std::vector<std::vector<double>> none(4, std::vector<double>(10, 0.0));
    Decimator d(none, 10.0);
    for (const Case& k : cases) {
        std::vector<double> w = k.widths;
        d.regularTrend(w.data(), static_cast<int>(w.size()));
        EXPECT_EQ(w, k.expected);
    }
}

TEST(BandFilterSupport, ErasedPeakBetweenTwoEventsComesBack)
{
    // A clean ladder every 12 scans (channels 0, 2, 3) for the spacing model, with a hole in which
    // two events of channel 1 stand far apart and nothing of another channel lies between them.
    // The unfiltered data holds a band of 7 at scan `hump`.
    struct Case {
        const char* name;
        int zeros; // zero samples after 705 before the second event
        int hump;
        bool parabola; // a long zero run: the hump goes through the unfiltered sample
        int tentLo; // the tent's foot before its apex
    };
    const Case cases[] = {
        {"zero run of 19 scans", 16, 712, true, 0},
        {"zero run of 3 scans", 0, 715, false, 708},
    };
    for (const Case& k : cases) {
        Data run(4, std::vector<double>(800, 0.0));
        for (int s = 20, i = 0; s <= 780; s += 12, ++i)
            if (s < 690 || s > 760)
                put(run, (i % 3 == 0) ? 0 : (i % 3 == 1 ? 2 : 3), s - 2, {2, 6, 10, 6, 2});
        put(run, 1, 698, {2, 6, 10, 6, 2}); // peak 700
        std::vector<double> second;
        for (int i = 0; i < 29; ++i) // rising to a peak of 10 at its 25th sample, then falling
            second.push_back(i < 24 ? 1 + 0.35 * i : 10 - 2 * (i - 24));
        put(run, 1, 706 + k.zeros, second);
        Data raw = run;
        put(raw, 1, k.hump - 2, {3, 5, 7, 5, 3});
        const Data before = run;
        std::array<const double*, 4> unfiltered = {raw[0].data(), raw[1].data(), raw[2].data(),
                                                   raw[3].data()};
        Decimator d(run, 10.0, 1.0);
        d.repareGaps(unfiltered.data(), 0);
        const std::vector<double>& x = run[1];
        EXPECT_DOUBLE_EQ(x[static_cast<std::size_t>(k.hump)],
                         std::max(before[1][static_cast<std::size_t>(k.hump)], 7.0))
            << k.name;
        if (k.parabola) {
            EXPECT_GT(x[708], 0.0) << k.name;
            EXPECT_GT(x[716], 0.0) << k.name;
            EXPECT_LT(x[708], 7.0) << k.name;
        } else {
            for (std::size_t s = 0; s < x.size(); ++s)
                ASSERT_GE(x[s], before[1][s]) << k.name << " " << s; // a tent never lowers a sample
            // (s - lo + 1) x 7 / (apex - lo + 1) on its rising side.
            const int s = k.tentLo + 3;
            EXPECT_DOUBLE_EQ(x[static_cast<std::size_t>(s)], std::max(before[1][static_cast<std::size_t>(s)],
                                                                      4 * 7.0 / (k.hump - k.tentLo + 1)))
                << k.name;
        }
        EXPECT_EQ(run[0], before[0]) << k.name;
    }
}

TEST(BandFilterSupport, PeakRestoredInAWideGapIsWalkedLikeAnyOther)
{
    // As above, with a gap of 63 scans: the first repair puts the band at 734 back; the walk then
    // meets it as an event of its own, still far from the next one, and a tent brings back the
    // band at 762 at the foot of that event.
    Data run(4, std::vector<double>(900, 0.0));
    for (int s = 20, i = 0; s <= 880; s += 12, ++i)
        if (s < 690 || s > 820)
            put(run, (i % 3 == 0) ? 0 : (i % 3 == 1 ? 2 : 3), s - 2, {2, 6, 10, 6, 2});
    put(run, 1, 698, {2, 6, 10, 6, 2}); // peak 700
    std::vector<double> second;
    for (int i = 0; i < 29; ++i)
        second.push_back(i < 24 ? 1 + 0.35 * i : 10 - 2 * (i - 24));
    put(run, 1, 766, second); // peak 790
    Data raw = run;
    put(raw, 1, 732, {3, 5, 7, 5, 3});
    put(raw, 1, 760, {3, 5, 7, 5, 3});
    std::array<const double*, 4> unfiltered = {raw[0].data(), raw[1].data(), raw[2].data(), raw[3].data()};
    Decimator d(run, 10.0, 1.0);
    d.repareGaps(unfiltered.data(), 0);
    EXPECT_DOUBLE_EQ(run[1][734], 7.0);
    EXPECT_DOUBLE_EQ(run[1][762], 7.0);
}

TEST(BandFilterSupport, RaisedPlateauAtTheEndEndsTheSignal)
{
    // 2400 scans at 1 Hz: blocks of 100 scans over the second half. A low wiggle, and in the
    // channels with a tail a plateau of 10 over 1500 .. 2299.
    struct Case {
        const char* name;
        int channelsWithTail;
        int end;
    };
    // The tail's start is where the walk back from inside it first meets a sample not above the
    // plateau's level: the scan before it.
    const Case cases[] = {{"every channel", 4, 1499}, {"one channel without a tail", 3, 2399}};
    for (const Case& k : cases) {
        Data run(4, std::vector<double>(2400, 0.0));
        for (int c = 0; c < 4; ++c)
            for (int s = 0; s < 2400; ++s) {
                const bool tail = c < k.channelsWithTail && s >= 1500 && s < 2300;
                run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] =
                    (tail ? 10.0 : 1.0) + 0.5 * (s % 2);
            }
        Decimator d(run, 10.0, 1.0);
        d.deBigTail();
        EXPECT_EQ(d.getSignalEndPnt(), k.end) << k.name;
        EXPECT_EQ(d.getSeqEndPnt(), k.end) << k.name;
    }
}

TEST(BandFilterSupport, StartMovesPastTheFirstWholeHumps)
{
    // Humps of 10 at 20..24 and 40..44 in every channel; channel 2's second one is `second` high
    // and ends at `secondEnd`.
    struct Case {
        const char* name;
        int humps;
        int secondEnd;
        int start;
    };
    const Case cases[] = {
        {"one hump", 1, 44, 25},
        {"two humps, the latest channel decides", 2, 52, 53},
        {"second hump unfinished at the signal end", 2, 59, 45},
    };
    for (const Case& k : cases) {
        Data run(4, std::vector<double>(60, 1.0));
        for (int c = 0; c < 4; ++c) {
            const int end = c == 2 ? k.secondEnd : 44;
            for (int s = 20; s <= 24; ++s)
                run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] = 10.0;
            for (int s = 40; s <= end; ++s)
                run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] = 10.0;
        }
        Decimator d(run, 10.0, 1.0);
        d.cutPeaksAtBegining(k.humps, 10.0);
        EXPECT_EQ(d.getSignalStartPnt(), k.start) << k.name;
    }
}

} // namespace
