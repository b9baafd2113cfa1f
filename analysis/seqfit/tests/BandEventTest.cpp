// BandEventTest.cpp -- peaks and dips of a band event, its shape measures, fits and reshaping edits.
#include "SeqfitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using seqfit::ZQBandEvent;
using seqfit::ZQPeakSequen;
using seqfit::test::makeEvent;

namespace {

// Opens the relative shape measures that the event keeps to itself.
class OpenEvent : public ZQBandEvent {
public:
    explicit OpenEvent(const ZQBandEvent& e) { ZQBandEvent::operator=(e); }
    using ZQBandEvent::calAsymmetryIndex;
    using ZQBandEvent::getCentroid;
};

std::vector<double> samplesOf(const ZQBandEvent& e)
{
    std::vector<double> v;
    for (int s = e.getStartScan(); s <= e.getEndScan(); ++s)
        v.push_back(e.getHeight(s));
    return v;
}

TEST(BandEvent, PeaksFollowTheStrictTests)
{
    struct Case {
        const char* name;
        std::vector<double> samples;
        std::vector<int> peaks; // absolute scans, start 100
        int first, last;
    };
    const Case cases[] = {
        {"one sample", {7}, {100}, 100, 100},
        {"two equal samples", {5, 5}, {}, 100, 100},
        {"plateau", {1, 4, 4, 2}, {}, 101, 101},
        {"rising then flat", {1, 3, 6, 6}, {}, 102, 102},
        {"falling start and rising end", {9, 3, 6, 2, 8}, {100, 102, 104}, 100, 104},
        {"one hump", {1, 4, 9, 4, 1}, {102}, 102, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZQBandEvent e = makeEvent(c.samples);
        ASSERT_EQ(e.getNumPeaks(), static_cast<int>(c.peaks.size()));
        for (std::size_t k = 0; k < c.peaks.size(); ++k)
            EXPECT_EQ(e.getPeakLocatn(static_cast<int>(k)), c.peaks[k]);
        // Past the last peak nothing is found, except that a one-sample event answers every
        // peak number with its sample.
        const bool single = c.samples.size() == 1;
        EXPECT_EQ(e.getPeakLocatn(static_cast<int>(c.peaks.size())), single ? 100 : 99);
        EXPECT_EQ(e.getPeakHeight(static_cast<int>(c.peaks.size())), single ? c.samples[0] : 0.0);
        EXPECT_EQ(e.getFirstPeakLocatn(), c.first);
        EXPECT_EQ(e.getLastPeakLocatn(), c.last);
    }

    const ZQBandEvent one = makeEvent({7});
    EXPECT_EQ(one.getDipLocatnAfterPeak(0), 100);
    EXPECT_EQ(one.getFirstLobeWidth(), 0.0);
    EXPECT_EQ(one.getLastLobeWidth(), 0.0);
    EXPECT_EQ(one.arePeaksWellSeprated(100.0), 1);
    EXPECT_EQ(makeEvent({9, 3, 6, 2, 8}).arePeaksWellSeprated(1.0), 0); // peaks on both edges
    EXPECT_EQ(makeEvent({0, 6, 1, 1, 7, 0}).arePeaksWellSeprated(3.0), 1);
    EXPECT_EQ(makeEvent({0, 6, 1, 7, 0}).arePeaksWellSeprated(3.0), 0);
}

TEST(BandEvent, PeaksOfEveryPatternOfAFewLevels)
{
    // Every pattern of a few levels (with ties and NaN) over lengths 1..7, and drawn patterns of
    // longer runs: the count, each peak by number and the last peak's height against the strict
    // rule applied sample by sample here.
    const double levels[] = {1.0, 2.0, 3.0, std::nan("")};
    std::uint32_t state = 12345;
    for (int n = 1; n <= 20; ++n) {
        const long patterns = n <= 7 ? 1L << (2 * n) : 300;
        for (long p = 0; p < patterns; ++p) {
            std::vector<double> v(static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < v.size(); ++i) {
                state = state * 1664525U + 1013904223U;
                const auto pick = n <= 7 ? static_cast<std::size_t>(p >> (2 * i)) : std::size_t{state >> 28};
                v[i] = levels[pick & 3U];
            }
            std::vector<int> peaks;
            for (int i = 0; i < n; ++i) {
                const auto at = static_cast<std::size_t>(i);
                const bool rises = i == 0 || v[at] > v[at - 1];
                const bool falls = i == n - 1 || v[at] > v[at + 1];
                if (n == 1 || (rises && falls))
                    peaks.push_back(i);
            }
            SCOPED_TRACE(testing::Message() << "n " << n << ", pattern " << p);
            const ZQBandEvent e = makeEvent(v, 0);
            ASSERT_EQ(e.getNumPeaks(), static_cast<int>(peaks.size()));
            for (std::size_t k = 0; k < peaks.size(); ++k)
                ASSERT_EQ(e.getPeakLocatn(static_cast<int>(k)), peaks[k]);
            // A one-sample event answers every peak number with its sample.
            EXPECT_EQ(e.getPeakLocatn(static_cast<int>(peaks.size())), n == 1 ? 0 : -1);
            const double last = peaks.empty() ? 0.0 : v[static_cast<std::size_t>(peaks.back())];
            EXPECT_TRUE(e.getLastPeakHeight() == last ||
                        (std::isnan(e.getLastPeakHeight()) && std::isnan(last)));
        }
    }
}

TEST(BandEvent, DipBetweenEqualMinimaIsTheOneNearestTheMiddle)
{
    // Peaks at 101 and 106: the stretch 102..105 has its middle at 103.5.
    EXPECT_EQ(makeEvent({0, 9, 2, 3, 3, 2, 9, 0}).getDipLocatnAfterPeak(0), 102); // 102 and 105 tie
    EXPECT_EQ(makeEvent({0, 9, 2, 3, 3, 1, 9, 0}).getDipLocatnAfterPeak(0), 105); // strictly lower wins
    // Peaks at 101 and 107, five equal samples between: the middle one.
    EXPECT_EQ(makeEvent({0, 9, 2, 2, 2, 2, 2, 9, 0}).getDipLocatnAfterPeak(0), 104);

    const ZQBandEvent two = makeEvent({0, 10, 3, 6, 0});
    EXPECT_EQ(two.getRelativeDepthOfDipAfterPeak(0), 0.5);
    EXPECT_EQ(two.getRelativeDepthOfDipAfterPeak(1), 1.0);
    EXPECT_EQ(two.getRelativeDepthOfDipAfterPeak(-1), 1.0);
}

TEST(BandEvent, ShapeMeasures)
{
    const OpenEvent zeros(makeEvent({0, 0, 0, 0}));
    EXPECT_EQ(zeros.getCentroid(1, 3), 2.0);
    EXPECT_EQ(zeros.getCentroid(0, 2), 1.0);

    const OpenEvent hump(makeEvent({1, 4, 9, 4, 1}));
    EXPECT_EQ(hump.getWidthAtHalfHeight(), 2.0);
    EXPECT_EQ(hump.getCentroid(), 102.0);
    EXPECT_EQ(hump.getArea(), 19.0);
    // Centroid 2: the pair at distance 1 mirrors exactly, sample 0 has no partner.
    EXPECT_NEAR(hump.calAsymmetryIndex(0, 4), std::sqrt((1.0 / 81) / 2), 1e-15);
    EXPECT_EQ(hump.getHeight(99), 0.0);
    EXPECT_EQ(hump.getHeight(105), 0.0);

    // Lobes: dip 3 at 102; the first rise reaches 3 at 101 (from 0 at 100), the last falls to it
    // at 103 (then 2 at 104).
    const ZQBandEvent lobes = makeEvent({0, 8, 3, 6, 2});
    EXPECT_NEAR(lobes.getFirstLobeWidth(), 1 + (8.0 - 3) / 8, 1e-15);
    EXPECT_NEAR(lobes.getLastLobeWidth(), 1 + (6.0 - 3) / 4, 1e-15);

    const ZQBandEvent good = makeEvent({1, 5, 1});
    EXPECT_EQ(good.isGoodEvent(5, 5, 3), 1);
    EXPECT_EQ(good.isGoodEvent(5.1, 6, 3), 0);
    EXPECT_EQ(good.isGoodEvent(1, 4.9, 3), 0);
    EXPECT_EQ(good.isGoodEvent(1, 6, 4), 0);
    EXPECT_EQ(makeEvent({0, 6, 1, 7, 0}).isGoodEvent(0, 10, 1), 0);
}

TEST(BandEvent, ContainmentTests)
{
    const ZQBandEvent big = makeEvent({1, 5, 9, 5, 1});
    const ZQBandEvent small = makeEvent({4, 8, 4}, 101);
    const ZQBandEvent higher = makeEvent({4, 10, 4}, 101);
    EXPECT_EQ(big.enclose(small), 1);
    EXPECT_EQ(big.enclose(higher), 0);
    EXPECT_EQ(big.enclose(makeEvent({1, 1}, 104)), 0); // runs past the end
    EXPECT_EQ(big.dominate(102, 8.9), 1);
    EXPECT_EQ(big.dominate(102, 9.0), 0);
    EXPECT_EQ(big.enclose(9.0, 102), 1);
    EXPECT_EQ(big.enclose(1.0, 105), 0);
}

TEST(BandEvent, FitsOfOneAndOfSeveralPeaks)
{
    // Peaks at 101, 104, 107; dips at 102 and 105 (start 100, end 108).
    const ZQBandEvent e = makeEvent({0, 8, 2, 5, 9, 1, 4, 7, 0});
    ASSERT_EQ(e.getNumPeaks(), 3);
    std::vector<ZQPeakSequen> p(3);
    e.fitMultiPeaks(p);
    const double sigmas[] = {0.4 * (102 - 100 + 1), 0.4 * (105 - 102 + 1), 0.4 * (108 - 105 + 1)};
    const double locations[] = {101, 104, 107};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(p[k].getSigma(), sigmas[k]);
        EXPECT_EQ(p[k].getLocatn(), locations[k]);
        EXPECT_EQ(p[k].getQualityLevel(), 1.0);
        EXPECT_EQ(p[k].getVariance(), 0.05);
        EXPECT_EQ(p[k].getTraceCode(), 2);
    }
    EXPECT_EQ(p[0].getAsymmetryIndex(), 0.0);
    EXPECT_EQ(p[2].getAsymmetryIndex(), 0.0);
    EXPECT_GT(p[1].getAsymmetryIndex(), 0.0);
    EXPECT_EQ(p[1].getStartPnt(), 102);
    EXPECT_EQ(p[1].getEndPnt(), 105);

    std::vector<ZQPeakSequen> tooFew(1);
    e.fitMultiPeaks(tooFew); // a short span is filled as far as it goes
    EXPECT_EQ(tooFew[0].getLocatn(), 101);

    ZQPeakSequen single;
    makeEvent({2, 6, 2}).fitSinglePeak(single, 1);
    EXPECT_EQ(single.getLocatn(), 101.0);
    EXPECT_DOUBLE_EQ(single.getSigma(), 1.2);
    EXPECT_EQ(single.getHeight(), 6.0);
    makeEvent({6, 2, 2}).fitSinglePeak(single, 0);
    EXPECT_EQ(single.getLocatn(), 100.0);
}

TEST(BandEvent, ClosePeaksBecomeARamp)
{
    ZQBandEvent e = makeEvent({0, 6, 2, 2, 9, 0});
    ASSERT_EQ(e.getNumPeaks(), 2); // asked before the edit: the count the event keeps must not outlive it
    e.eliminateClosePeaks(4.0);
    EXPECT_EQ(e.getNumPeaks(), 1);
    EXPECT_EQ(e.getPeakLocatn(0), 104);
    EXPECT_EQ(samplesOf(e), (std::vector<double>{0, 6, 7, 8, 9, 0}));

    ZQBandEvent apart = makeEvent({0, 6, 2, 2, 9, 0});
    apart.eliminateClosePeaks(3.0); // 3 apart is not closer than 3
    EXPECT_EQ(apart.getNumPeaks(), 2);
}

TEST(BandEvent, CuttingPeaksOff)
{
    const std::vector<double> three = {0, 8, 2, 5, 9, 1, 4, 7, 0}; // dips at 102 and 105
    {
        ZQBandEvent e = makeEvent(three);
        e.truncatFirstPeak();
        EXPECT_EQ(e.getStartScan(), 102);
        EXPECT_EQ(e.getNumPeaks(), 2);
        EXPECT_EQ(e.getMaxHeight(), 9.0);
    }
    {
        ZQBandEvent e = makeEvent(three);
        e.truncatLastPeak();
        EXPECT_EQ(e.getEndScan(), 105);
        EXPECT_EQ(e.getLength(), 6);
    }
    {
        ZQBandEvent e = makeEvent(three);
        ZQBandEvent rest;
        e.deletePeakInMiddle(1, rest);
        EXPECT_EQ(e.getEndScan(), 102);
        EXPECT_EQ(e.getMaxHeight(), 8.0);
        EXPECT_EQ(rest.getStartScan(), 105);
        EXPECT_EQ(rest.getEndScan(), 108);
        EXPECT_EQ(rest.getMaxHeight(), 7.0);
        EXPECT_EQ(rest.getChnlID(), 2);
        ZQBandEvent untouched;
        e.deletePeakInMiddle(0, untouched); // not a middle peak
        EXPECT_EQ(untouched.getStartScan(), -1);
    }
    {
        ZQBandEvent e = makeEvent(three);
        ZQBandEvent tail;
        e.splitTail(106.0, tail); // between the second and third peak
        EXPECT_EQ(e.getEndScan(), 105);
        EXPECT_EQ(e.getNumPeaks(), 2);
        EXPECT_EQ(tail.getStartScan(), 105);
        EXPECT_EQ(tail.getNumPeaks(), 1);
        EXPECT_EQ(tail.getPeakLocatn(0), 107);
        EXPECT_EQ(tail.getMaxHeight(), 0.0); // left as the caller gave it
    }
    {
        ZQBandEvent e = makeEvent(three);
        ZQBandEvent tail;
        e.splitTail(99.0, tail); // outside
        e.splitTail(109.0, tail);
        EXPECT_EQ(tail.getStartScan(), -1);
        EXPECT_EQ(e.getLength(), 9);
        ZQBandEvent one = makeEvent({4});
        one.splitTail(100.0, tail);
        EXPECT_EQ(tail.getStartScan(), -1);
    }
}

TEST(BandEvent, ExtractingPeaksOfAWindow)
{
    const std::vector<double> three = {0, 8, 2, 5, 9, 1, 4, 7, 0};
    std::vector<ZQPeakSequen> out;
    ZQBandEvent outside = makeEvent(three);
    EXPECT_EQ(outside.extractPeaksFromOneEnd(110, 120, out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(outside.getStartScan(), 100);
    EXPECT_EQ(outside.getEndScan(), 108);

    // Starts in the window and runs past it: the first two peaks go, the event starts at the dip
    // after the second.
    ZQBandEvent starts = makeEvent(three);
    EXPECT_EQ(starts.extractPeaksFromOneEnd(100.5, 106, out), 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].getLocatn(), 101);
    EXPECT_EQ(out[1].getLocatn(), 104);
    EXPECT_EQ(starts.getStartScan(), 105);
    EXPECT_EQ(starts.getMaxHeight(), 7.0);
}

TEST(BandEvent, SetAndAssignRefuseWhatIsNotThere)
{
    ZQBandEvent e = makeEvent({1, 5, 1});
    const ZQBandEvent unset;
    e = unset;
    EXPECT_EQ(e.getStartScan(), 100);
    EXPECT_EQ(e.getLength(), 3);

    traceanl::ZQTrace trace(10);
    e.set(8, 12, 1, trace); // past the trace
    e.set(5, 4, 1, trace); // reversed
    EXPECT_EQ(e.getStartScan(), 100);
    EXPECT_EQ(e.getChnlID(), 2);
    EXPECT_EQ(unset.getChnlID(), -1);
    EXPECT_EQ(unset.getNumPeaks(), 0);
}

TEST(BandEvent, SetCopiesTheRunAndFindsItsHighestSample)
{
    // Every length through a few steps of four and past the length held in place, the highest
    // sample at every position, among NaN, negative samples and -0.0; higher samples just outside
    // the run must not count. One event takes them all, its storage growing and shrinking.
    const double nan = std::nan("");
    const int inPlace = static_cast<int>(callkernel::EventSamples::kInPlace);
    std::vector<int> lengths;
    for (int n = 1; n <= 11; ++n)
        lengths.push_back(n);
    for (const int n : {inPlace - 1, inPlace + 1, 2 * inPlace + 3, 5})
        lengths.push_back(n);
    ZQBandEvent e;
    for (const int n : lengths) {
        for (int top = -1; top < n; ++top) {
            SCOPED_TRACE(testing::Message() << "n " << n << ", top " << top);
            const int start = 20;
            traceanl::ZQTrace trace(start + n + 20);
            trace[start - 1] = 1000.0;
            trace[start + n] = 1000.0;
            std::vector<double> v(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const double mixed[] = {-3.0, nan, -0.0, 2.0, 1.5, -7.0, 0.5};
                const double belowZero[] = {-3.0, nan, -0.0, -1.0 - i};
                v[static_cast<std::size_t>(i)] = top < 0 ? belowZero[i % 4] : mixed[i % 7];
            }
            if (top >= 0)
                v[static_cast<std::size_t>(top)] = 9.0;
            for (int i = 0; i < n; ++i)
                trace[start + i] = v[static_cast<std::size_t>(i)];
            e.set(start, start + n - 1, 1, trace);

            double expected = 0.0;
            for (const double x : v)
                if (x > expected)
                    expected = x;
            EXPECT_EQ(e.getMaxHeight(), expected);
            EXPECT_FALSE(std::signbit(e.getMaxHeight()));
            ASSERT_EQ(e.getLength(), n);
            for (int i = 0; i < n; ++i) {
                const double got = e.getHeight(start + i), want = v[static_cast<std::size_t>(i)];
                EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << i;
            }
        }
    }
}

TEST(BandEvent, LongRunsKeepTheirSamplesThroughCopiesAndCuts)
{
    // Runs on both sides of the length held in place: copies between a short and a long event each
    // way, and cuts that keep a stretch of the event's own samples (the first and last peaks cut off).
    const int inPlace = static_cast<int>(callkernel::EventSamples::kInPlace);
    for (const int n : {inPlace - 1, inPlace, inPlace + 1, 3 * inPlace + 7}) {
        SCOPED_TRACE(n);
        std::vector<double> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)] = 10.0 + 5.0 * std::sin(0.3 * i) + 0.001 * i; // several peaks
        const ZQBandEvent e = makeEvent(v);
        EXPECT_EQ(samplesOf(e), v);
        ZQBandEvent shortOne = makeEvent({1, 5, 1});
        shortOne = e;
        EXPECT_EQ(samplesOf(shortOne), v);
        ZQBandEvent copy(e);
        copy = makeEvent({1, 5, 1});
        EXPECT_EQ(samplesOf(copy), (std::vector<double>{1, 5, 1}));
        copy = e;
        EXPECT_EQ(samplesOf(copy), v);

        ZQBandEvent cut(e);
        ASSERT_GT(cut.getNumPeaks(), 2);
        const int dip = cut.getDipLocatnAfterPeak(0);
        cut.truncatFirstPeak();
        cut.truncatLastPeak();
        const int end = cut.getEndScan();
        ASSERT_EQ(cut.getStartScan(), dip);
        EXPECT_EQ(samplesOf(cut), std::vector<double>(v.begin() + (dip - 100), v.begin() + (end - 100) + 1));
        EXPECT_EQ(samplesOf(e), v); // the source is its own
    }
}

} // namespace
