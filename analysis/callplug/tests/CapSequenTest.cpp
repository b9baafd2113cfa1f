// CapSequenTest.cpp -- the base-caller well, its sequencing traces, band events of a channel and the
// interval model's queries.
#include <callplug/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

using callplug::ZQBandEvent;
using callplug::ZQCapSequen;
using callplug::ZQMobilShift;
using callplug::ZQTraceSequen;

namespace {

// A sequencing trace over the given samples.
class Seq : public ZQTraceSequen {
public:
    explicit Seq(const std::vector<double>& v, double rate = 0.0) : ZQTraceSequen(static_cast<int>(v.size()))
    {
        for (std::size_t i = 0; i < v.size(); ++i)
            (*this)[static_cast<int>(i)] = v[i];
        setSampleRate(rate);
    }
};

std::vector<double> values(const ZQTraceSequen& t)
{
    std::vector<double> v;
    for (int i = 0; i < t.getNumData(); ++i)
        v.push_back(t[i]);
    return v;
}

TEST(ZQCapSequen, ConstructionDefaultsAndCopies)
{
    std::vector<double> a(10, 1.0), b(10, 2.0);
    double* data[] = {a.data(), b.data()};
    ZQCapSequen well(2, 10, data, 3.0);
    EXPECT_EQ(well.getDataEndPnt(), 9);
    EXPECT_EQ(well.getRawSignalStartPnt(), 0);
    EXPECT_EQ(well.getRawSignalEndPnt(), 9);
    EXPECT_EQ(well.getRefHeight(), 0.0);
    EXPECT_EQ(well.getMobilityModel(), nullptr);
    EXPECT_EQ(well.getNumChnls(), 2);
    EXPECT_NE(dynamic_cast<ZQTraceSequen*>(&well.getTrace(1)), nullptr);
    well.setValue(1, 3, 7.0);
    EXPECT_EQ(b[3], 7.0); // the caller's arrays are worked on

    EXPECT_EQ(well.setSignalEndPnt(5), 9);
    EXPECT_EQ(well.getDataEndPnt(), 5);
    EXPECT_EQ(well.setSignalEndPnt(8), 5);
    EXPECT_EQ(well.getDataEndPnt(), 5);

    const double one = 1.0;
    callplug::ZQPeakSequen p;
    p.setLocatn(4);
    well.getBaseList().insert(1, &p, &one, 1, 1.0);
    well.getTrace(0).setXTalkRatio(0.3);
    const ZQCapSequen copy(well);
    EXPECT_EQ(copy.getRawData(), well.getRawData());
    EXPECT_EQ(const_cast<ZQCapSequen&>(copy).getBaseList().getNumBases(), 0);
    EXPECT_EQ(copy.getMobilityModel(), nullptr);
    EXPECT_EQ(copy.getTrace(0).getXTalkRatio(), 0.0); // fresh traces, assigned
    EXPECT_EQ(copy.getValue(1, 3), 7.0);
    EXPECT_EQ(copy.getDataEndPnt(), 5);

    ZQCapSequen scratch(3, 4);
    EXPECT_EQ(scratch.getDataEndPnt(), -1);
    EXPECT_EQ(scratch.getRawData(), nullptr);
    EXPECT_EQ(scratch.getTrace(2).getNumData(), 4);
    EXPECT_EQ(scratch.setSignalEndPnt(2), -1); // a dataEndPnt of 0 or less takes any end
    EXPECT_EQ(scratch.getDataEndPnt(), 2);
}

TEST(ZQCapSequen, ChannelEventAtAScan)
{
    //                          0  1  2  3  4  5  6  7  8  9
    std::vector<double> c0 = {0, 2, 5, 3, 0, 0, 4, 6, 1, 0};
    double* data[] = {c0.data()};
    ZQCapSequen well(1, 10, data, 1.0);
    ZQBandEvent e;
    ASSERT_TRUE(well.findChannelEvent(0, 2, e)); // inside a run: the whole run
    EXPECT_EQ(e.getStartScan(), 1);
    EXPECT_EQ(e.getEndScan(), 3);
    ASSERT_TRUE(well.findChannelEvent(0, 4, e)); // on a zero: the next run
    EXPECT_EQ(e.getStartScan(), 6);
    EXPECT_EQ(e.getEndScan(), 8);
    EXPECT_EQ(e.getChnlID(), 0);
    EXPECT_FALSE(well.findChannelEvent(0, 9, e));
    EXPECT_FALSE(well.findChannelEvent(0, 12, e));
    ASSERT_TRUE(well.findChannelEvent(2, well.getTrace(0), 0, 2, 7, e)); // clipped to lo..hi
    EXPECT_EQ(e.getStartScan(), 2);
    ASSERT_TRUE(well.findChannelEvent(5, well.getTrace(0), 0, 2, 7, e));
    EXPECT_EQ(e.getEndScan(), 7);
}

// Long gaps are crossed several samples a test: whatever the offset of the first positive sample,
// and whatever lies before it (negatives, NaN), the search stops on it, and not on one past hi.
TEST(ZQCapSequen, ChannelEventAfterALongGap)
{
    constexpr int n = 40;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int from, positiveAt, hi;
        double filler;
        int expect; // -1: none
    };
    const Case cases[] = {
        {0, 0, n - 1, 0.0, 0},         {0, 7, n - 1, 0.0, 7},         {0, 8, n - 1, -1.0, 8},
        {0, 9, n - 1, nan, 9},         {3, 17, n - 1, 0.0, 17},       {5, 30, n - 1, -0.0, 30},
        {0, n - 1, n - 1, 0.0, n - 1}, {0, n - 2, n - 1, nan, n - 2}, {0, 31, 30, 0.0, -1},
        {0, 30, 30, -2.0, 30},         {1, 24, 23, 0.0, -1},          {9, 8, n - 1, 0.0, -1},
    };
    for (const Case& k : cases) {
        std::vector<double> c0(n, k.filler);
        c0[static_cast<std::size_t>(k.positiveAt)] = 3.0;
        double* data[] = {c0.data()};
        ZQCapSequen well(1, n, data, 1.0);
        ZQBandEvent e;
        const bool found = well.findChannelEvent(k.from, well.getTrace(0), 0, 0, k.hi, e);
        SCOPED_TRACE(testing::Message()
                     << "from " << k.from << " positive at " << k.positiveAt << " hi " << k.hi);
        ASSERT_EQ(found, k.expect >= 0);
        if (found) {
            EXPECT_EQ(e.getStartScan(), k.expect);
            EXPECT_EQ(e.getEndScan(), k.expect);
            EXPECT_EQ(e.getMaxHeight(), 3.0);
        }
    }
}

// Run ends are sought several samples a test too: a run of any length ends on the sample before
// the first one not positive (zero, negative, NaN), or on hi when it reaches it.
TEST(ZQCapSequen, ChannelEventRunEnds)
{
    constexpr int n = 40;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double stopper : {0.0, -1.0, nan})
        for (int length = 1; length <= 20; ++length)
            for (int hi : {n - 1, 3 + length - 1, 3 + length / 2}) {
                std::vector<double> c0(n, 1.0);
                c0[2] = stopper;
                c0[static_cast<std::size_t>(3 + length)] = stopper;
                double* data[] = {c0.data()};
                ZQCapSequen well(1, n, data, 1.0);
                ZQBandEvent e;
                SCOPED_TRACE(testing::Message()
                             << "length " << length << " hi " << hi << " stopper " << stopper);
                ASSERT_TRUE(well.findChannelEvent(3, well.getTrace(0), 0, 0, hi, e));
                EXPECT_EQ(e.getStartScan(), 3);
                EXPECT_EQ(e.getEndScan(), std::min(3 + length - 1, hi));
            }
}

TEST(ZQTraceSequen, DipsResidualsAndShifts)
{
    Seq flat(std::vector<double>(8, 3.0));
    flat.smoothingDips();
    EXPECT_EQ(values(flat), std::vector<double>(8, 3.0));
    Seq dips({50, 100, 4, 100, 60, 10, 60, 50});
    dips.smoothingDips();
    EXPECT_DOUBLE_EQ(dips[2], 95.0);
    EXPECT_EQ(dips[5], 10.0);

    Seq shortRange({5, 1, 5, -9, 5, 1, 5});
    shortRange.clipNegativeResiduals(30, 3);
    EXPECT_EQ(shortRange[3], -9);

    // One window of 20 scans: minima of 10 and 8, and one short dip to 2 below the floor, which
    // is folded up just above it.
    std::vector<double> v(21);
    for (int i = 0; i < 21; ++i)
        v[i] = i % 2 == 0 ? 30 : i % 4 == 1 ? 10 : 8;
    v[11] = 2;
    Seq residual(v);
    residual.clipNegativeResiduals(20, 3);
    const double mean2 = (4 * 8 + 2) / 5.0;
    const double floor = mean2 - (30 - mean2) * 0.1000001;
    EXPECT_DOUBLE_EQ(residual[11], floor - (2 - floor) * 0.20000001);
    EXPECT_EQ(residual[3], 8);

    Seq s({0, 1, 2, 3, 4, 5, 6, 7});
    s.shift(2, 4, 0);
    EXPECT_EQ(s[2], 2);
    s.shift(2, 4, 2);
    EXPECT_EQ(values(s), (std::vector<double>{0, 1, 0, 0, 2, 3, 4, 7}));
    s.setSignalEndPnt(5);
    s.shift(0, 1, 9); // wholly outside: zeroed
    EXPECT_EQ(s[1], 0);
}

// Negative-residual clipping as the scan-by-scan walk takes it: per window, the mean of the minima
// below the mean of all minima sets a floor, and short runs below it are folded up.
std::vector<double> clippedScanByScan(std::vector<double> x, int S, int E, int w, int minRun)
{
    for (int a = S, b = S + w;; a += w + 1, b = a + w) {
        if (a > E)
            return x;
        bool last = false;
        if (b > E) {
            b = E;
            a = E - w;
            last = true;
            if (a < S)
                return x;
        }
        double sum1 = 0.0, sum2 = 0.0;
        int n1 = 0, n2 = 0;
        for (int i = a + 1; i <= b - 1; ++i)
            if (x[i] < x[i - 1] && x[i] < x[i + 1]) {
                sum1 += x[i];
                ++n1;
            }
        for (int i = a + 1; n1 > 0 && i <= b - 1; ++i)
            if (x[i] < x[i - 1] && x[i] < x[i + 1] && x[i] < sum1 / n1) {
                sum2 += x[i];
                ++n2;
            }
        if (n2 > 0) {
            const double mean2 = sum2 / n2;
            const double top = *std::max_element(x.begin() + a, x.begin() + b + 1);
            const double floor = mean2 - (top - mean2) * 0.1000001;
            int i = a;
            while (i <= b && x[i] < floor)
                ++i;
            while (i <= b) {
                if (!(x[i] < floor)) {
                    ++i;
                    continue;
                }
                const int start = i;
                while (i <= b && x[i] < floor)
                    ++i;
                if (i <= b && i - start < minRun)
                    for (int k = start; k < i; ++k)
                        x[k] = floor - (x[k] - floor) * 0.20000001;
            }
        }
        if (last)
            return x;
    }
}

TEST(ZQTraceSequen, NegativeResidualsClipAsTheScanByScanWalk)
{
    // Noise of few values (equal neighbours are no minima) with deep single-scan dips, over
    // windows that end short of the range and one that is shifted back to end at it.
    std::vector<double> v(403);
    std::uint32_t r = 7u;
    for (double& s : v) {
        r = r * 1664525u + 1013904223u;
        s = static_cast<double>(r >> 28) - (r % 23 == 0 ? 40.0 : 0.0);
    }
    for (const auto& [S, E, w] : {std::tuple{0, 402, 30}, std::tuple{3, 399, 64}, std::tuple{10, 30, 50}}) {
        Seq t(v);
        t.setSignalStartPnt(S);
        t.setSignalEndPnt(E);
        const auto expect = clippedScanByScan(values(t), S, E, w, 3);
        t.clipNegativeResiduals(w, 3);
        EXPECT_EQ(values(t), expect) << S << ".." << E << " by " << w;
    }
}

TEST(ZQTraceSequen, LobesEarlyPeaksAndBaselines)
{
    Seq t({5, 3, 1, 4, 9, 4, 2, 6, 8, 3});
    int s = -9, e = -9;
    EXPECT_EQ(t.detectPeak(9, s, e, 1), -1.0);
    EXPECT_EQ(s, -9);
    EXPECT_EQ(t.detectPeak(2, s, e, 1), 9.0); // starts at the minimum at 2
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 6);
    Seq twin({5, 1, 3, 1, 5});
    EXPECT_EQ(twin.detectPeak(1, s, e, 1), 3.0);
    Seq adjacent({3, 0.2, 0.3});
    EXPECT_EQ(adjacent.detectPeak(1, s, e, 1), 0.0); // the next scan ends the range at once
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 2);

    Seq early(std::vector<double>(100, 1.0), 1.0);
    EXPECT_EQ(early.deAnomalousHighPkAtBeginning(), 0); // 99 < 40 x 30

    std::vector<double> hump(200, 5.0);
    Seq none(hump, 3.0); // no sample at or below 1e-7
    none.deBaselineSeq();
    EXPECT_EQ(values(none), hump);
    hump[0] = 0;
    Seq noRate(hump, 0.0);
    noRate.deBaselineSeq();
    EXPECT_EQ(values(noRate), hump);

    std::vector<double> g(40);
    for (int i = 0; i < 40; ++i)
        g[i] = 100 * std::exp(-(i - 20.0) * (i - 20.0) / 18.0);
    std::vector<double> notched = g;
    notched[19] = 40;
    Seq synth(notched);
    synth.synthSinglePeak(10, 30);
    EXPECT_EQ(synth[10], notched[10]);
    EXPECT_GT(synth[19], 90);
}

TEST(ZQTraceSequen, VariableWidthFilterStaysInsideShortRanges)
{
    struct Case {
        const char* name;
        int n, start, end;
        double width;
    };
    const Case cases[] = {
        {"one scan", 6, 2, 2, 1.0},
        {"shorter than the kernel", 12, 3, 8, 3.0},
        {"the whole array", 40, 0, 39, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v(c.n);
        for (int i = 0; i < c.n; ++i)
            v[i] = 50 + 40 * std::sin(i * 0.7);
        Seq t(v);
        t.setSignalEndPnt(c.end);
        t.setSignalStartPnt(c.start);
        t.variableWidthMexicanHatFilter(std::vector<double>(c.end - c.start + 1, c.width), c.start, c.end,
                                        1.0);
        EXPECT_EQ(t[c.end], 0.0);
        for (int i = c.start; i <= c.end; ++i)
            EXPECT_GE(t[i], 0.0);
    }
}

TEST(ZQTraceSequen, SharedKernelTableFiltersAsEachScanItsOwnKernel)
{
    // Channels share one kernel table; every scan must come out bit for bit as with its own kernel,
    // also where the table's entries are held at its ends (a table narrower or wider than the range).
    struct Case {
        const char* name;
        int from, to;
    };
    const Case cases[] = {
        {"table over the signal range", 20, 280},
        {"table narrower than the range", 60, 240},
        {"table wider than the range", 5, 295},
    };
    std::vector<double> v(300);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = 60 + 50 * std::sin(0.31 * static_cast<double>(i)) + static_cast<double>((i * 7919) % 13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every entry a width of its own, as the fitted width profile gives.
        std::vector<double> widths(static_cast<std::size_t>(c.to - c.from + 1));
        for (std::size_t j = 0; j < widths.size(); ++j)
            widths[j] = 1.7 + 1.9 * static_cast<double>(j) / static_cast<double>(widths.size());
        auto filtered = [&](ZQTraceSequen::HatKernels* kernels) {
            Seq t(v);
            t.setSignalEndPnt(280);
            t.setSignalStartPnt(20);
            t.variableWidthMexicanHatFilter(widths, c.from, c.to, 1.0, kernels);
            return values(t);
        };
        const std::vector<double> own = filtered(nullptr);
        ZQTraceSequen::HatKernels table;
        const std::vector<double> filling = filtered(&table);
        const std::vector<double> reading = filtered(&table);
        ASSERT_EQ(own.size(), filling.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(filling[i], own[i]);
            EXPECT_EQ(reading[i], own[i]);
        }
    }
}

// A model with a range and coefficients of the test's choosing.
class Model : public ZQMobilShift {
public:
    using ZQMobilShift::ZQMobilShift;
    void set(int start, int end, std::vector<double> interval, std::vector<double> shift1)
    {
        startScan = start;
        endScan = end;
        intervalCoef = interval;
        if (!mobShiftCoef.empty())
            mobShiftCoef[0] = shift1;
    }
    void setShift(int chnl, std::vector<double> coef)
    {
        mobShiftCoef[static_cast<std::size_t>(chnl - 1)] = coef;
    }
    void setShiftDegree(int degree) { mobShiftDegree = static_cast<short>(degree); }
    // Starts at the degree a long read is given, so that the fit is made once.
    void startAtDegreeFour()
    {
        intervalDegree = 4;
        intervalCoef.assign(5, 0.0);
    }
};

TEST(ZQTraceSequen, SmoothingPartOfATraceGivesTheWholeTraceValuesWhereTheWindowFits)
{
    // The matrix measurement smooths only the scans it reads; inside that part every scan whose
    // window fits (or meets the array's end) must carry exactly the whole-trace value.
    std::vector<double> v(400);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = std::sin(0.37 * static_cast<double>(i)) * 50.0 + static_cast<double>((i * 7919) % 23) - 11.0;
    for (const int window : {2, 5, 9}) {
        const int reach = window / 2 - 1;
        Seq whole(v);
        whole.smoothing(window, 0);
        for (const auto& [first, last] : {std::pair{0, 120}, std::pair{150, 260}, std::pair{300, 399}}) {
            Seq part(v);
            part.smoothScans(first, last, window);
            const int from = first == 0 ? 0 : first + reach;
            const int to = last == 399 ? 399 : last - reach;
            for (int i = from; i <= to; ++i)
                EXPECT_EQ(part[i], whole[i]) << "window " << window << " scan " << i;
            // Outside the part nothing changes.
            if (first > 0) {
                EXPECT_EQ(part[first - 1], v[static_cast<std::size_t>(first - 1)]);
            }
        }
    }
}

TEST(ZQMobilShift, QueriesClampAndNeverDivideByZero)
{
    Model m(4);
    EXPECT_EQ(m.getNormalizedLocatn(10), -2.0); // never fitted: no range
    EXPECT_EQ(m.calculateInterval(500), 3.00000001); // coefficients start at 0
    EXPECT_EQ(m.calculateMobShift(500, 2), 0.0);
    EXPECT_EQ(m.locatnAfterWhichIntervalSmallerThan(0.5), -1);

    const double p0 = 0.7071068;
    m.set(100, 300, {12 / p0, -2 / 1.2247449, 0, 0}, {1 / p0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(m.getNormalizedLocatn(100), -1.0);
    EXPECT_DOUBLE_EQ(m.getNormalizedLocatn(300), 1.0);
    EXPECT_NEAR(m.calculateInterval(100), 14.0, 1e-9);
    EXPECT_NEAR(m.calculateInterval(0), 14.0, 1e-9); // clamped to the start
    EXPECT_NEAR(m.calculateInterval(900), 10.0, 1e-9);
    EXPECT_NEAR(m.calculateMobShift(200, 1), 1.0, 1e-9);
    EXPECT_EQ(m.calculateMobShift(200, 0), 0.0);
    EXPECT_NEAR(m.maxInterval(), 14.0, 1e-9);
    // The interval falls from 14 to 10; coming from the end in steps of one largest interval
    // (0.14), 0.8 of 14 = 11.2 is first met at t = 0.3, scan 230.
    EXPECT_NEAR(m.locatnAfterWhichIntervalSmallerThan(0.8), 230, 1);
    EXPECT_EQ(m.locatnAfterWhichIntervalSmallerThan(2.0), 100); // never reached: the range start

    Model low(1);
    low.set(0, 100, {1, 0, 0, 0}, {});
    EXPECT_EQ(low.calculateInterval(50), 3.00000001);
}

TEST(ZQMobilShift, ShiftsAskedAgainAtOneScanFollowTheRangeDegreeAndChannel)
{
    // Each query is made right after one at the same scan on a model that differs in one thing;
    // the answer must be the one a model asked nothing before gives.
    auto made = [](int start, int end, int degree) {
        Model m(4);
        m.set(start, end, {1, 0, 0, 0}, {0.5, 1.5, -2.0, 0.25, 4.0});
        m.setShift(2, {-1.0, 0.75, 0.5, 3.0, -0.5});
        m.setShiftDegree(degree);
        return m;
    };
    const struct {
        const char* what;
        int start, end, degree, chnl;
    } cases[] = {
        {"same model, other channel", 100, 300, 3, 2},
        {"range start moved", 150, 300, 3, 1},
        {"range end moved", 100, 250, 3, 1},
        {"higher degree", 100, 300, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const double scan : {180.0, 90.0, 320.0}) {
            Model asked = made(100, 300, 3);
            const double before = asked.calculateMobShift(scan, 1);
            EXPECT_EQ(before, made(100, 300, 3).calculateMobShift(scan, 1));
            asked.set(c.start, c.end, {1, 0, 0, 0}, asked.getMobShiftCoef()[0]);
            asked.setShiftDegree(c.degree);
            EXPECT_EQ(asked.calculateMobShift(scan, c.chnl),
                      made(c.start, c.end, c.degree).calculateMobShift(scan, c.chnl));
        }
    }
}

TEST(ZQMobilShift, LongReadIsRefittedWithOneMoreDegree)
{
    // A clean read of more than a thousand bands, one every 12 scans, dyes cycling.
    constexpr int kScans = 13400;
    std::vector<std::vector<double>> channels(4, std::vector<double>(kScans, 0.0));
    const double shape[7] = {0.1, 0.45, 0.85, 1.0, 0.85, 0.45, 0.1};
    for (int k = 0, t = 100; t + 4 < kScans - 50; ++k, t += 12)
        for (int j = 0; j < 7; ++j)
            channels[static_cast<std::size_t>(k % 4)][static_cast<std::size_t>(t - 3 + j)] =
                1000 * shape[j] * (1 + 0.02 * (k % 3));
    std::vector<double*> pointers;
    for (auto& c : channels)
        pointers.push_back(c.data());
    ZQCapSequen well(4, kScans, pointers.data(), 2.89);
    well.setRefHeight(1000);

    Model grown(4), direct(4);
    ASSERT_TRUE(grown.modelSpacingAndMobShift(well, 0, kScans - 1));
    EXPECT_EQ(grown.getIntervalDegree(), 4);
    EXPECT_NEAR(grown.calculateInterval(6000), 12.0, 0.2); // the ridge pulls it in a little
    // The refit sees the same band pairs as a fit made at that degree from the start.
    direct.startAtDegreeFour();
    ASSERT_TRUE(direct.modelSpacingAndMobShift(well, 0, kScans - 1));
    EXPECT_EQ(grown.getIntervalCoef(), direct.getIntervalCoef());
    EXPECT_EQ(grown.getMobShiftCoef(), direct.getMobShiftCoef());

    // A read of a few hundred bands keeps the cubic.
    Model shorter(4);
    ASSERT_TRUE(shorter.modelSpacingAndMobShift(well, 0, 4000));
    EXPECT_EQ(shorter.getIntervalDegree(), 3);
}

} // namespace
