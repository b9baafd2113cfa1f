// TraceEditTest.cpp -- signal range, section editing, norms, ends and baselines of the first-generation trace.
#include "TraceTestSupport.h"

#include <traceanl/ZQPeak.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using tracetest::Trace;

namespace {

TEST(ZQTraceEdit, PeakSplitAndMeasuresAsInTheSecondGeneration)
{
    traceanl::ZQPeak p;
    p.setStartPnt(15);
    p.setEndPnt(25);
    p.setLocatn(20.0);
    p.setHeight(10);
    p.setBase(2);
    p.setSigma(4);
    p.setTraceCode(3);
    std::unique_ptr<traceanl::ZQPeak> right(p.split());
    ASSERT_TRUE(right);
    EXPECT_EQ(p.getLocatn(), 19.5);
    EXPECT_EQ(right->getLocatn(), 20.5);
    EXPECT_EQ(right->getHeight(), 2 + 8 * 0.7071067623730956);
    EXPECT_EQ(right->getVariance(), -1.0);
    EXPECT_EQ(right->getTraceCode(), 3);
}

TEST(ZQTraceEdit, ParabolaAndSectionRemoval)
{
    Trace t({4, 9, 4});
    t.replaceWithParabola(0, 2, 0.0);
    EXPECT_DOUBLE_EQ(t[1], 3.2);
    Trace floored({4, 9, 4});
    floored.replaceWithParabola(0, 2, 5.0);
    EXPECT_DOUBLE_EQ(floored[1], 5.0);
    Trace adjacent({4, 9, 4});
    adjacent.replaceWithParabola(0, 1, 100.0);
    EXPECT_EQ(adjacent.values(), (std::vector<double>{4, 9, 4}));

    // At the signal start the section starts level with its other end; the floor is its minimum.
    Trace s({8, 3, -6, 7, 2});
    s.removeSection(0, 3, 1);
    EXPECT_EQ(s[0], 7);
    EXPECT_EQ(s[3], 7);
    EXPECT_DOUBLE_EQ(s[1], 7 - 1.4 * 8 / 9); // the apex 7 - 0.2 x 7 lies half-way, at 1.5
    EXPECT_DOUBLE_EQ(s[2], s[1]);
}

TEST(ZQTraceEdit, SignalRangeZeroesWhatItLeaves)
{
    Trace t(std::vector<double>(80, 1.0));
    t.setSignalStartPnt(40);
    EXPECT_EQ(t.values(), std::vector<double>(80, 1.0));
    t.setSignalStartPnt(60);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(t[i], i >= 40 && i < 60 ? 0.0 : 1.0) << i;
    t.setSignalEndPnt(70); // the end was the last sample: nothing zeroed
    EXPECT_EQ(t[75], 1.0);
    t.setSignalEndPnt(65);
    EXPECT_EQ(t[68], 0.0);
    EXPECT_EQ(t[71], 1.0);
    t.zeroDataAtEnds();
    EXPECT_EQ(t[75], 0.0);
    EXPECT_EQ(t[30], 0.0);
}

TEST(ZQTraceEdit, Shift)
{
    std::vector<double> v(40);
    for (int i = 0; i < 40; ++i)
        v[i] = i;
    Trace right(v);
    right.shift(10, 19, 5);
    for (int i = 10; i < 15; ++i)
        EXPECT_EQ(right[i], 0.0);
    for (int i = 15; i < 25; ++i)
        EXPECT_EQ(right[i], i - 5);
    EXPECT_EQ(right[25], 25);

    Trace left(v);
    left.shift(10, 19, -3);
    EXPECT_EQ(left[7], 10);
    EXPECT_EQ(left[16], 19);
    EXPECT_EQ(left[17], 0.0);
    EXPECT_EQ(left[19], 0.0);
    EXPECT_EQ(left[20], 20);

    Trace outside(v);
    outside.setSignalEndPnt(30);
    outside.shift(10, 19, 25); // lands beyond the signal end
    for (int i = 10; i <= 19; ++i)
        EXPECT_EQ(outside[i], 0.0);
    Trace clipped(v);
    clipped.shift(30, 39, 5); // past the last sample: clipped, nothing written outside
    EXPECT_EQ(clipped[39], 34);
    EXPECT_EQ(clipped[34], 0.0);
}

TEST(ZQTraceEdit, NormsAndZeroMinimum)
{
    Trace zero(std::vector<double>(10, 0.0));
    zero.setNoiseLevel(2);
    EXPECT_EQ(zero.normalizeL1(), 1.0);
    EXPECT_EQ(zero.getNoiseLevel(), 2);

    Trace t({-2, 4, -4, 8});
    t.setNoiseLevel(3);
    EXPECT_EQ(t.norm1(), 18);
    const double s = t.normalizeL1();
    EXPECT_DOUBLE_EQ(s, 18 / 4.0 * 0.001);
    EXPECT_DOUBLE_EQ(t[3], 8 / s);
    EXPECT_DOUBLE_EQ(t.getNoiseLevel(), 3 / s);

    Trace m({5, 7, 6});
    m.zeroMinimum();
    EXPECT_EQ(m.values(), (std::vector<double>{0, 2, 1}));
}

TEST(ZQTraceEdit, AssignmentTakesTheOthersLengthAndSamples)
{
    const Trace longer({1, 2, 3, 4, 5});
    const Trace shorter({9, 8});
    Trace empty(0);
    Trace grown({7, 7});
    Trace shrunk({6, 6, 6, 6, 6, 6, 6});
    empty = longer;
    grown = longer;
    shrunk = shorter;
    EXPECT_EQ(empty.values(), longer.values());
    EXPECT_EQ(grown.values(), longer.values());
    EXPECT_EQ(shrunk.values(), shorter.values());
    EXPECT_EQ(grown.getSignalEndPnt(), 4);
    EXPECT_EQ(shrunk.getSignalEndPnt(), 1);
}

TEST(ZQTraceEdit, ValleysFirstEventsAndSteepestPoints)
{
    //                0  1  2  3  4  5  6  7  8  9
    Trace t(std::vector<double>{5, 1, 3, 6, 9, 6, 4, 2, 3, 1});
    int from = 4, to = 4;
    EXPECT_EQ(t.detectFirstEvent(from, to, 5.0, 1), 0);
    EXPECT_EQ(from, 4);
    from = 0;
    to = 9;
    EXPECT_EQ(t.detectFirstEvent(from, to, 5.0, 1), 1);
    EXPECT_EQ(from, 1); // the valley before the rise
    EXPECT_EQ(to, 7); // and the one after the fall
    from = 0;
    to = 9;
    EXPECT_EQ(t.detectFirstEvent(from, to, 5.0, -1), 1);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 7);

    EXPECT_EQ(t.getSteepestPnt(3, 3), 3);
    EXPECT_EQ(t.getSteepestPnt(3, 4), 4);
    EXPECT_EQ(t.getSteepestPnt(0, 9), 1);
    EXPECT_EQ(t.getSteepestPnt(1, 9), 9); // the chords from scan 1 fall to 0 at scan 9
    EXPECT_EQ(t.getSteepestPnt(1, 8), 7);
}

TEST(ZQTraceEdit, DeBaselineRemovesASlopeAndRefusesShortOrZeroWindows)
{
    std::vector<double> v(400);
    for (int i = 0; i < 400; ++i)
        v[i] = 50 + 0.5 * i + (i % 40 == 20 ? 100 : 0);
    Trace t(v, 2.0); // windows of 10 scans per k
    EXPECT_EQ(t.deBaseline(30), 0); // 2 x 300 scans do not fit in 400
    EXPECT_EQ(t.values(), v);
    Trace noRate(v, 0.0);
    EXPECT_EQ(noRate.deBaseline(50), 0);
    EXPECT_EQ(noRate.values(), v);
    EXPECT_EQ(t.deBaseline(4), 1);
    // Segment by segment up to the last window; behind it only the minimum is taken off.
    for (int i = 1; i < 350; ++i)
        EXPECT_NEAR(t[i], i % 40 == 20 ? 100 : 0, 1e-9) << i;

    // A sequencing trace at rate 0 has a window of 0 scans: unchanged.
    Trace seq(v, 0.0);
    seq.deBaselineSeq();
    EXPECT_EQ(seq.values(), v);
}

TEST(ZQTraceEdit, DeAnomaliousDipFollowsThePlainRule)
{
    // The dip lifting of the samples x over the signal range [1, n - 2] in segments of w scans,
    // worked plainly scan by scan as the rule reads.
    auto plainLift = [](std::vector<double> x, int w) {
        const int S = 1;
        const int E = static_cast<int>(x.size()) - 2;
        const int n = (E - S + 1) / w;
        auto at = [&x](int j) { return x[static_cast<std::size_t>(j)]; };
        int i0 = S;
        for (int seg = 0; seg < n; ++seg) {
            const int i1 = seg == n - 1 ? E : i0 + w;
            double sum = 0.0;
            int count = 0;
            double low = at(i0);
            for (int j = i0; j <= i1; ++j)
                if (at(j) < at(j + 1) - 1e-7 && at(j) < at(j - 1) - 1e-7) {
                    sum += at(j);
                    ++count;
                    if (at(j) < low - 1e-7)
                        low = at(j);
                }
            if (count > 0) {
                const double avg = sum / count;
                double sum2 = 0.0;
                int c2 = 0;
                for (int j = i0; j <= i1; ++j) {
                    const double v = at(j) + 1e-8;
                    if (v < avg && v < at(j + 1) && v < at(j - 1)) {
                        sum2 += at(j);
                        ++c2;
                    }
                }
                if (c2 > 0) {
                    const double avg2 = sum2 / c2;
                    const double thr = avg2 - (avg2 - low) * 0.40000001;
                    int c3 = 0;
                    for (int j = i0 + 1; j < i1; ++j) {
                        const double v = at(j) + 1e-8;
                        c3 += v < at(j + 1) && v < at(j - 1) && v < thr ? 1 : 0;
                    }
                    if (c3 < c2 * 0.050001f)
                        for (int j = i0; j <= i1; ++j)
                            x[static_cast<std::size_t>(j)] = std::max(at(j), thr);
                }
            }
            i0 = i1;
        }
        return x;
    };
    auto lifted = [](const std::vector<double>& x, int w) {
        Trace t(x);
        t.setSignalStartPnt(1);
        t.setSignalEndPnt(static_cast<int>(x.size()) - 2);
        t.deAnomaliousDip(w);
        return t.values();
    };
    unsigned seed = 11;
    auto uniform = [&seed](int m) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(m));
    };
    // Noisy bands with deep dips at random scans: one or two per segment are lifted, many are
    // the signal and stay (the count of deep ones reaches its bound at every place in the walk).
    for (int deep : {0, 1, 2, 6, 40, 200}) {
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(testing::Message() << deep << " deep, trial " << trial);
            std::vector<double> x(1202);
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = 100.0 +
                       (i % 12 < 6 ? 10.0 * static_cast<double>(i % 6)
                                   : 60.0 - 10.0 * static_cast<double>(i % 6)) +
                       uniform(30);
            for (int k = 0; k < deep; ++k)
                x[static_cast<std::size_t>(1 + uniform(1200))] = uniform(20);
            const std::vector<double> want = plainLift(x, 300);
            EXPECT_EQ(lifted(x, 300), want);
            if (deep == 1) {
                EXPECT_NE(want, x); // a lone deep dip is lifted
            }
        }
    }
    // Minima within a tenth of a millionth of each other: the bar ends above the mean of the
    // dips, and a shallow minimum between the two is a deep one for the count, though not below
    // that mean. The only minimum below the mean lies at the segment's end, which is not counted.
    std::vector<double> x{4.0, 5.0};
    const double a = 5.0 - 0.5e-7; // dips, none lower than the first sample by 1e-7
    const double c = 5.0 - 0.55e-7; // shallow: 5e-8 below its neighbours
    for (int k = 0; k < 6; ++k) {
        x.insert(x.end(), {6.0, a, 6.0, c + 5e-8, c, c + 5e-8});
    }
    const double e = 5.0 - 0.7e-7; // shallow, below the dips' mean, at the segment's end
    x.insert(x.end(), {6.0, e + 5e-8, e, e + 5e-8});
    const int w = static_cast<int>(x.size()) - 2;
    const std::vector<double> want = plainLift(x, w);
    EXPECT_EQ(want, x); // the shallow ones count: nothing is lifted
    EXPECT_EQ(lifted(x, w), want);
}

TEST(ZQTraceEdit, MarkTheEnds)
{
    // Peaks every 10 scans of height 100 up to scan 300, then small noise.
    std::vector<double> v(600, 0.0);
    for (int i = 0; i < 600; ++i)
        v[i] = i % 10 == 5 ? (i < 300 ? 100 : 3) : 0;
    Trace t(v, 1.0);
    t.markTheEnds(0.2, 0);
    EXPECT_EQ(t.getSignalEndPnt(), 286); // before the last strong band, at 295

    Trace flat(std::vector<double>(100, 4.0), 1.0);
    flat.markTheEnds(0.2, 1); // no local maximum: the end stays
    EXPECT_EQ(flat.getSignalEndPnt(), 99);
    Trace tiny(std::vector<double>{1, 5, 1}, 1.0);
    tiny.markTheEnds(0.2, 1);
    EXPECT_EQ(tiny.getSignalEndPnt(), 2);

    // A range reaching past the samples reads the last one repeated, as a trace padded with it.
    // Strong bands every 40 scans and a strong padding keep the walk for the end going to the
    // range end.
    std::vector<double> padded(641, 300.0);
    for (int i = 0; i < 599; ++i)
        padded[static_cast<std::size_t>(i)] = i % 40 == 5 ? 300 : i % 10 == 5 ? 100 : 0;
    for (int findStart : {0, 1}) {
        Trace past(std::vector<double>(padded.begin(), padded.begin() + 600), 1.0);
        past.setSignalEndPnt(640);
        Trace copy(padded, 1.0);
        past.markTheEnds(0.2, findStart);
        copy.markTheEnds(0.2, findStart);
        EXPECT_EQ(past.getSignalStartPnt(), copy.getSignalStartPnt()) << findStart;
        EXPECT_EQ(past.getSignalEndPnt(), copy.getSignalEndPnt()) << findStart;
    }
}

TEST(ZQTraceEdit, MarkTheEndsFollowsThePlainRule)
{
    // The end found without the start search, against the rule worked plainly: the K-th smallest
    // local maximum (K = 5 % of the range, at most 50), the last scan at 2.5 times it before a run
    // of more than 80 s of lower scans, and the first event back from there.
    auto plainEnd = [](const std::vector<double>& x, double rate) {
        const int n = static_cast<int>(x.size());
        const auto K = static_cast<std::size_t>(std::min(static_cast<int>(n * 0.05f), 50));
        std::vector<double> maxima;
        for (std::size_t i = 1; i + 2 < x.size(); ++i)
            if (x[i] > x[i + 1] && x[i] > x[i - 1])
                maxima.push_back(x[i]);
        if (maxima.empty() || K == 0)
            return n - 1;
        std::sort(maxima.begin(), maxima.end());
        const double t = 2.5 * maxima[std::min(K, maxima.size()) - 1];
        int last = n - 1;
        int run = 0;
        for (int j = 1; j < n; ++j) {
            if (x[static_cast<std::size_t>(j)] >= t) {
                last = j;
                run = 0;
            } else if (++run > rate * 80.0) {
                break;
            }
        }
        Trace copy(x, rate);
        int from = 0;
        int to = last;
        return copy.detectFirstEvent(from, to, t, -1) ? from : n - 1;
    };
    unsigned seed = 7;
    auto uniform = [&seed](int m) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(m));
    };
    // Bands every 10 scans up to a cut, then low noise with high spikes at random gaps, some
    // shorter and some longer than the 20-scan run at rate 0.25: the run ends at every place in a
    // block of eight scans, and small maxima come late, after the list is full.
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<double> x(1200);
        const int cut = 300 + uniform(600);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<int>(i) < cut ? (i % 10 == 5 ? 50.0 + uniform(100) : uniform(5))
                                             : static_cast<double>(uniform(8));
        for (int i = cut + uniform(15); i < 1200; i += 3 + uniform(30))
            x[static_cast<std::size_t>(i)] = 400.0;
        Trace t(x, 0.25);
        t.markTheEnds(0.35, 0);
        EXPECT_EQ(t.getSignalEndPnt(), plainEnd(x, 0.25));
    }
}

TEST(ZQTraceEdit, CleaningBlanksTheStartUpPart)
{
    Trace late(std::vector<double>(20, 1.0), 3.0);
    late.setSignalStartPnt(10);
    late.cleaning(2.0, 0);
    EXPECT_EQ(late.getSignalStartPnt(), 10);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(late[i], i < 10 ? 0.0 : 1.0);

    Trace early(std::vector<double>(20, 1.0), 3.0);
    early.setSignalStartPnt(2);
    early.cleaning(2.0, 0);
    EXPECT_EQ(early.getSignalStartPnt(), 6);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(early[i], i < 6 ? 0.0 : 1.0);
}

TEST(ZQTraceEdit, DeAnomalousHighPkFlattensOnlyTheOutliers)
{
    struct Case {
        const char* name;
        std::vector<double> heights;
        int flattened;
    };
    const Case cases[] = {
        {"one outlier", {100, 20, 19, 18, 17}, 1},
        {"two outliers", {100, 90, 20, 19, 18}, 2},
        {"no outlier", {21, 20, 19, 18, 17}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v(60, 5.0);
        for (std::size_t k = 0; k < c.heights.size(); ++k)
            v[10 + 10 * k] = c.heights[k];
        Trace t(v);
        t.deAnomalousHighPk(1, 58);
        int changed = 0;
        for (std::size_t k = 0; k < c.heights.size(); ++k)
            if (t[static_cast<int>(10 + 10 * k)] != c.heights[k]) {
                ++changed;
                EXPECT_LT(t[static_cast<int>(10 + 10 * k)], 10.0);
            }
        EXPECT_EQ(changed, c.flattened);
    }
}

TEST(ZQTraceEdit, DeAnomalousHighPkFindsOutliersAtEveryPlaceInABlock)
{
    // Two outliers over ordinary peaks every 4 scans, at every place in a block of eight scans
    // of the window and once close together: both are flattened, whatever else the walk passes.
    unsigned seed = 3;
    auto uniform = [&seed](int m) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(m));
    };
    for (int first = 20; first < 36; ++first)
        for (int gap : {3, 61}) {
            SCOPED_TRACE(testing::Message() << first << " + " << gap);
            std::vector<double> v(200, 1.0);
            for (std::size_t i = 2; i < v.size(); i += 4)
                v[i] = 10.0 + uniform(10);
            v[static_cast<std::size_t>(first)] = 300.0;
            v[static_cast<std::size_t>(first + gap)] = 300.0;
            Trace t(v);
            t.deAnomalousHighPk(1, 198);
            EXPECT_LT(t[first], 30.0);
            EXPECT_LT(t[first + gap], 30.0);
            EXPECT_EQ(t[150], v[150]);
        }
}

TEST(ZQTraceEdit, HighPeakAtTheBeginning)
{
    std::vector<double> v(2000, 10.0);
    for (int i = 0; i < 2000; i += 7)
        v[i] = 20;
    v[20] = 500;
    v[21] = 300;
    v[22] = 100;
    v[23] = 5;
    v[24] = 30;
    Trace t(v, 1.0); // w = 30 scans: the peak lies in the first 30
    EXPECT_EQ(t.deAnomalousHighPkAtBeginning(), 23);
    EXPECT_EQ(t.values(), v);
    Trace shortTrace(std::vector<double>(v.begin(), v.begin() + 1000), 1.0);
    EXPECT_EQ(shortTrace.deAnomalousHighPkAtBeginning(), 0); // 999 / 2 < 20 x 30
}

TEST(ZQTraceEdit, NegativePeaksScarsAndDips)
{
    std::vector<double> v(60);
    for (int i = 0; i < 60; ++i)
        v[i] = i % 2 ? 90 : 100;
    Trace flat(std::vector<double>(60, 50.0));
    flat.deAnomalousNegativePeaks(1);
    EXPECT_EQ(flat.values(), std::vector<double>(60, 50.0));
    v[30] = -400;
    v[31] = -390;
    Trace dip(v);
    dip.deAnomalousNegativePeaks(0);
    EXPECT_GT(dip[30], 70);
    EXPECT_GT(dip[31], 70);
    EXPECT_EQ(dip[10], v[10]);
    // A single deep sample between two low ones is found wherever it lies: at each place in a
    // block of eight scans, and in the last scans before the end, which are walked one by one.
    for (int at : {5, 6, 7, 8, 9, 10, 11, 12, 55, 56, 57, 58}) {
        std::vector<double> one(60);
        for (int i = 0; i < 60; ++i)
            one[static_cast<std::size_t>(i)] = (i + at) % 2 ? 90 : 100;
        one[static_cast<std::size_t>(at)] = -400;
        Trace t(one);
        t.deAnomalousNegativePeaks(0);
        EXPECT_GT(t[at], 70) << at;
    }

    // A notch at the foot of a straight flank: split there, two parabolas with a valley of 0.
    std::vector<double> s(30, 0.0);
    for (int i = 4; i <= 13; ++i)
        s[i] = 140 - 10 * (i - 4);
    s[14] = 40;
    s[15] = 100;
    s[16] = 50;
    Trace scar(s);
    scar.fixScar();
    EXPECT_EQ(scar[12], 0.0); // 14 - trunc(10 x 40 / (140 + 40) + 0.5)
    EXPECT_DOUBLE_EQ(scar[13], 12.0);
    EXPECT_EQ(scar[4], 140);
    EXPECT_EQ(scar[15], 100);
    std::vector<double> z = s;
    z[14] = 0; // a minimum of 0 is not a scar
    Trace zero(z);
    zero.fixScar();
    EXPECT_EQ(zero.values(), z);

    Trace dips({50, 100, 4, 100, 60, 10, 60, 50});
    dips.smoothingDips();
    EXPECT_DOUBLE_EQ(dips[2], 200 * 0.475);
    EXPECT_EQ(dips[5], 10); // at 10 % of the top: kept
}

} // namespace
