// Tests of preprocessing: start and end detection, the rate test with decimation, interpolation,
// the return to the input's sampling, the mobility table and the whole preparation, on synthetic
// reads whose bands are known.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <qkcore/BGapHist.h>
#include <qkcore/MobilityTable.h>
#include <qkcore/TraceSteps.h>
#include <qkcore/Wvfm.h>
#include <qksynth/SynthTrace.h>

using namespace qkcore;

namespace qkcore {
// Reaches the histogram of a detector to run its low-tail trim on chosen bins.
class BGapHistProbe {
public:
    struct Trimmed {
        int bins, floor0, count0, top;
    };
    // Bin 0 holds 100 values, bins 1.. the given counts; bin b's floor is 10 b.
    static Trimmed trim(int bins, const std::vector<int>& counts)
    {
        BGapHist h(Wvfm(10, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL), TestOptions{});
        h.m_nbins = bins;
        for (int b = 0; b <= BGapHist::kBins; ++b) {
            h.m_floor[b] = 10 * b;
            h.m_count[b] = b == 0 ? 100 : b <= static_cast<int>(counts.size()) ? counts[b - 1] : 0;
        }
        h.trimLowBins();
        return {h.m_nbins, h.m_floor[0], h.m_count[0], h.m_floor[h.m_nbins - 1]};
    }
};
} // namespace qkcore

namespace {

// A read of bands from firstBand to lastBand on a noisy, offset baseline, not yet bounded.
Wvfm read(int scans, int firstBand, int lastBand, double spacing = 12.0)
{
    qksynth::SynthParams p;
    p.scans = scans;
    p.firstBand = firstBand;
    p.lastBand = lastBand;
    p.spacing = spacing;
    p.sigma = spacing / 5;
    p.noise = 5;
    p.baseline = 50;
    Wvfm w = qksynth::toWvfm(qksynth::makeTrace(p));
    w.bgni(1);
    w.endi(w.rows());
    return w;
}

TestOptions options(std::uint32_t bits)
{
    TestOptions o;
    o.bits = bits;
    return o;
}

} // namespace

TEST(BgnEnd, FindsTheBandsWithEitherMethod)
{
    struct Case {
        const char* name;
        std::uint32_t bits;
        int first, last;
    };
    const Case cases[] = {
        {"histogram, early start", 0, 400, 5200},
        {"histogram, late start", 0, 800, 5200},
        {"lane blocks, early start", 1, 400, 5200},
        {"lane blocks, late start", 1, 800, 5200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wvfm w = read(6000, c.first, c.last);
        ASSERT_EQ(w.bgnEnd(options(c.bits)), 1);
        EXPECT_NEAR(w.bgni(), c.first, 20);
        EXPECT_NEAR(w.endi(), c.last, 250);
        EXPECT_EQ(w.obgni(), w.bgni());
        int a = 0, b = 0;
        w.resol(a, b);
        EXPECT_EQ(b, (w.bgni() + w.endi() + 1) / 2);
    }
}

TEST(BgnEnd, LowTailOfTheHistogramIsCutEvenWhereTenBinsRemain)
{
    // The first bin from bin 1 at which the counts reach 5 % becomes bin 0; the count of bins
    // drops by as many places but keeps at least ten, which then reach above the old top.
    struct Case {
        int bins;
        std::vector<int> counts;
        int cut, binsAfter;
    } cases[] = {
        {20, {1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 3, 17},
        {12, {1, 1, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 3, 10},
        {10, {10, 10, 10, 10, 10, 10, 10, 10, 10}, 1, 10},
    };
    for (const Case& c : cases) {
        const auto t = BGapHistProbe::trim(c.bins, c.counts);
        EXPECT_EQ(t.bins, c.binsAfter) << c.bins;
        EXPECT_EQ(t.floor0, 10 * c.cut) << c.bins;
        EXPECT_EQ(t.count0, c.counts[static_cast<std::size_t>(c.cut - 1)]) << c.bins;
        EXPECT_EQ(t.top, 10 * (c.cut + c.binsAfter - 1)) << c.bins;
    }
}

TEST(BgnEnd, GivenBoundsShortReadsAndTinyTraces)
{
    Wvfm given = read(4000, 400, 3800);
    given.bgni(100);
    given.endi(3000);
    ASSERT_EQ(given.bgnEnd(options(0)), 1);
    EXPECT_EQ(given.obgni(), 100);
    EXPECT_EQ(given.oendi(), 3000);
    int a = 0, b = 0;
    given.resol(a, b);
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 1550);

    // 1500 rows of bands from 400: the end is carried to 2049 rows after the begin.
    Wvfm shortRead = read(6000, 400, 1900);
    ASSERT_EQ(shortRead.bgnEnd(options(0)), 1);
    EXPECT_EQ(shortRead.endi(), shortRead.bgni() + 2049);
    Wvfm clipped = read(2200, 400, 1900);
    ASSERT_EQ(clipped.bgnEnd(options(0)), 1);
    EXPECT_EQ(clipped.endi(), 2200);

    // Under one 200-row block nothing is searched, and nothing found.
    for (std::uint32_t bits : {0u, 1u}) {
        Wvfm tiny = read(150, 20, 140);
        EXPECT_EQ(tiny.bgnEnd(options(bits)), 0);
        EXPECT_EQ(tiny.status(), Wvfm::STS_BOGUS_BGN_OR_END);
    }
}

TEST(DecimateP, WideSpacingIsDecimatedForTheRightSources)
{
    struct Case {
        const char* name;
        double spacing;
        Wvfm::DATASRC ds;
        int factor;
    };
    const Case cases[] = {
        {"close bands", 18.0, Wvfm::QVTX, 0},
        {"wide bands", 28.0, Wvfm::QVTX, 2},
        {"wider bands", 40.0, Wvfm::DAr3, 3},
        {"wide bands, other source", 28.0, Wvfm::VAd4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wvfm w = read(8000, 300, 7700, c.spacing);
        w.ds(c.ds);
        w.bgni(300);
        w.endi(7800);
        // Samples far beyond the integer range, ahead of the measured stretch.
        w.sc_la_set(1, 1, 3e20);
        w.sc_la_set(2, 1, 1e20);
        const Wvfm before = w;
        EXPECT_EQ(w.decimateP(1), c.factor > 0 ? 1 : 0);
        int first = 0, last = 0, peaks = 0;
        w.ispec().measRange(first, last, peaks);
        EXPECT_EQ(first, 300 + 375 * 2 / 2 * 1); // len 7501: w = 375, not doubled
        EXPECT_EQ(last, 300 + 2 * 375);
        EXPECT_GT(w.ispec().putativePks(), 0);
        EXPECT_GT(w.peakSpacing(), 0);
        if (c.factor == 0) {
            EXPECT_EQ(w.ispec().action(), ObsInpSpec::RC_NO_CHANGE);
            EXPECT_EQ(w.rows(), 8000);
            continue;
        }
        const int f = c.factor;
        EXPECT_EQ(w.ispec().action(), ObsInpSpec::RC_DECIMATE);
        EXPECT_EQ(w.ispec().changedBy(), f);
        EXPECT_EQ(w.rows(), 7800 / f);
        EXPECT_EQ(w.bgni(), 300 / f);
        // Each new sample is the integer mean of the truncated samples it replaces.
        for (int k : {1, 500, w.rows()}) {
            long long sum = 0;
            for (int r = 1 + (k - 1) * f; r <= k * f; ++r)
                sum += static_cast<long long>(before.sc_la(r, 2));
            EXPECT_EQ(w.sc_la(k, 2), static_cast<double>(sum / f)) << k;
        }
        EXPECT_NEAR(w.sc_la(1, 1), (4e20 + before.sc_la(3, 1) * (f - 2)) / f, 1e6);

        // resize undoes it: f times the rows, the lanes back near their old values.
        w.resize();
        EXPECT_EQ(w.rows(), 7800 / f * f);
        EXPECT_EQ(w.endi(), w.rows());
        EXPECT_NEAR(w.sc_la(1001, 2), before.sc_la(1001, 2), 0.2 * before.sc_la(1001, 2) + 60);
    }
}

TEST(Resize, NoChangeLeavesTheWaveformAlone)
{
    Wvfm w = read(3000, 300, 2800);
    w.ispec().rateChgAction(ObsInpSpec::RC_NO_CHANGE, 0);
    const Wvfm before = w;
    w.resize();
    EXPECT_EQ(w.rows(), 3000);
    EXPECT_EQ(w.sc_la(1234, 3), before.sc_la(1234, 3));
    EXPECT_EQ(w.envv(500), 0.0);
}

TEST(Interpolate, ByTwoFromTheBeginIndex)
{
    Wvfm w(10, 4, "ACTG", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int r = 1; r <= 10; ++r) {
        for (int lane = 1; lane <= 4; ++lane)
            w.sc_la_set(r, lane, 10.0 * r + lane * 0.3);
        w.setCurr(r, static_cast<float>(r));
    }
    w.smplRate(Wvfm::INTERP_BY_2);
    ASSERT_EQ(w.interpolate(true), 1);
    EXPECT_EQ(w.ispec().action(), ObsInpSpec::RC_INTERPOLATE);
    EXPECT_EQ(w.ispec().changedBy(), 2);
    // Windows at 1, 3, 5 and 7 give samples at 1, 1.5, ..., 8.5, then the window's last row.
    ASSERT_EQ(w.rows(), 17);
    for (int out = 1; out <= 16; ++out) {
        const double at = 1 + (out - 1) / 2.0;
        EXPECT_EQ(w.sc_la(out, 1), std::floor(10 * at + 0.3)) << out;
        EXPECT_NEAR(w.getCurr(out), at, 1e-5) << out;
    }
    EXPECT_EQ(w.sc_la(17, 2), std::floor(100.6));
    EXPECT_EQ(w.bgni(), 1);
    EXPECT_EQ(w.endi(), 17);

    // Rows before the new begin are 0; by 3 when the mark says so.
    Wvfm late(30, 4, "ACTG", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int r = 1; r <= 30; ++r)
        late.sc_la_set(r, 1, 5.0);
    late.bgni(4);
    late.smplRate(Wvfm::INTERP_BY_3);
    ASSERT_EQ(late.interpolate(true), 1);
    EXPECT_EQ(late.bgni(), 10);
    EXPECT_EQ(late.sc_la(9, 1), 0.0);
    EXPECT_EQ(late.sc_la(10, 1), 5.0);
}

TEST(SmoothingAndZeros, ThreePointsFromUnsmoothedValues)
{
    numkit::DVector x(3);
    x[2] = 4;
    smooth(x, 3);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(x[2], 2.0);
    EXPECT_EQ(x[3], 0.0);

    Wvfm w(4, 4, "ACTG", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    const double lane[] = {0, 4, 8, 0};
    for (int r = 1; r <= 4; ++r)
        w.sc_la_set(r, 1, lane[r - 1]);
    w.prbevington();
    EXPECT_EQ(w.sc_la(1, 1), 0.0);
    EXPECT_EQ(w.sc_la(2, 1), 4.0); // (0 + 8) / 4 + 4 / 2, from the unsmoothed neighbours
    EXPECT_EQ(w.sc_la(3, 1), 5.0);
    EXPECT_EQ(w.sc_la(4, 1), 0.0);

    w.bgni(2);
    w.endi(3);
    w.noZeros();
    EXPECT_EQ(w.sc_la(2, 2), 2.220446049250313e-16);
    EXPECT_EQ(w.sc_la(1, 2), 0.0);
    EXPECT_EQ(w.sc_la(4, 2), 0.0);
}

TEST(MobilityTable, SegmentsAndReference)
{
    struct Case {
        int n, records;
        int lastBegin, lastEnd;
    };
    const Case cases[] = {{2400, 6, 1901, 2400}, {2775, 7, 2401, 2775}, {4000, 8, 3151, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const Wvfm w = read(c.n, 1, c.n);
        const std::vector<MobCtrlTbl> t = buildMobilityTable(w.pwvfm(), c.n);
        ASSERT_EQ(static_cast<int>(t.size()), c.records);
        EXPECT_EQ(t[0].begin, 1);
        EXPECT_EQ(t[0].end, 150);
        EXPECT_EQ(t[2].begin, 401);
        EXPECT_EQ(t.back().begin, c.lastBegin);
        EXPECT_EQ(t.back().end, c.lastEnd);
    }
    EXPECT_TRUE(buildMobilityTable(read(2399, 1, 2399).pwvfm(), 2399).empty());
}

TEST(MobilityTable, ALaggingLaneIsFound)
{
    // Lane 3 runs 6 rows late from row 1000 on: from there the table holds the other lanes 6 rows
    // back against it.
    Wvfm w = read(3000, 1, 3000);
    numkit::DMatrix rows = w.pwvfm();
    for (int r = 3000; r > 1000 + 6; --r)
        rows[r][3] = rows[r - 6][3];
    const std::vector<MobCtrlTbl> t = buildMobilityTable(rows, 3000);
    ASSERT_EQ(t.size(), 7u);
    auto against3 = [](const MobCtrlTbl& m, int lane) { return m.shift[lane] - m.shift[2]; };
    for (int lane : {0, 1, 3})
        EXPECT_NEAR(against3(t.back(), lane) - against3(t.front(), lane), 6, 1) << lane;
}

TEST(MobilityTable, ApplyDelaysLanesBySegmentIncrements)
{
    numkit::DMatrix rows(300, 4);
    for (int r = 1; r <= 300; ++r)
        for (int lane = 1; lane <= 4; ++lane)
            rows[r][lane] = r;
    // Row 101 of lane 2 lies below a tenth of the largest value over rows 101-131, so the move
    // starts right there.
    rows[101][2] = 1;
    std::vector<MobCtrlTbl> table(2);
    table[0].begin = 1, table[0].end = 100;
    table[1].begin = 101, table[1].end = 300;
    table[0].shift[0] = table[0].shift[1] = table[0].shift[2] = table[0].shift[3] = 3; // no increment
    table[1].shift[0] = table[1].shift[2] = table[1].shift[3] = 3;
    table[1].shift[1] = 8;
    applyMobilityTable(rows, 300, table);
    EXPECT_EQ(rows[100][2], 100.0);
    for (int r = 101; r <= 105; ++r)
        EXPECT_EQ(rows[r][2], 0.0) << r;
    EXPECT_EQ(rows[106][2], 1.0);
    EXPECT_EQ(rows[300][2], 295.0);
    EXPECT_EQ(rows[300][1], 300.0);
}

TEST(Preproc, PreparesASyntheticRead)
{
    Wvfm w = read(6000, 500, 5900);
    w.smplRate(Wvfm::INTERP_NONE);
    w.annotate(1);
    TestOptions opt; // 35: lane blocks, smoothing, mobility table
    ASSERT_EQ(w.preproc(opt), 1) << w.errmsg();
    EXPECT_NEAR(w.bgni(), 501, 20);
    EXPECT_NEAR(w.endi(), 5890, 250);
    int rawBgn = 0, rawEnd = 0;
    w.getRawBgnEndPts(rawBgn, rawEnd);
    EXPECT_EQ(rawBgn + 1, w.bgni());
    EXPECT_GT(w.peakSpacing(), 8);
    EXPECT_TRUE(opt.has(32));
    EXPECT_GT(w.getAnnotation()->getMobTblLen(), 0);
    for (int r = w.bgni(); r <= w.endi(); ++r)
        for (int lane = 1; lane <= 4; ++lane)
            ASSERT_NE(w.sc_la(r, lane), 0.0) << r << "," << lane;

    // Too short for a table: the option is dropped.
    Wvfm shortRead = read(2400, 200, 2300);
    shortRead.smplRate(Wvfm::INTERP_NONE);
    TestOptions o2;
    ASSERT_EQ(shortRead.preproc(o2), 1) << shortRead.errmsg();
    EXPECT_FALSE(o2.has(32));

    // A flat trace has no read.
    Wvfm flat(3000, 4, "ACTG", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    TestOptions o3;
    EXPECT_EQ(flat.preproc(o3), 0);
    EXPECT_NE(flat.status(), Wvfm::STS_INITD);
}

TEST(RawRateCnvrt, ConvertsWithoutSeparation)
{
    // Wide bands are decimated; close bands at the interpolating mark are interpolated unrounded.
    Wvfm wide = read(8000, 300, 7700, 28.0);
    wide.rawRateCnvrt(TestOptions());
    EXPECT_EQ(wide.ispec().action(), ObsInpSpec::RC_DECIMATE);
    EXPECT_LT(wide.rows(), 4100);

    Wvfm close = read(3000, 300, 2800, 6.0);
    close.smplRate(Wvfm::INTERP_BY_2);
    close.rawRateCnvrt(TestOptions());
    ASSERT_EQ(close.ispec().action(), ObsInpSpec::RC_INTERPOLATE);
    EXPECT_GT(close.rows(), 5000);
    bool fractional = false;
    for (int r = close.bgni(); r < close.bgni() + 100 && !fractional; ++r)
        fractional = close.sc_la(r, 1) != std::floor(close.sc_la(r, 1));
    EXPECT_TRUE(fractional);

    // No read found: nothing converted.
    Wvfm tiny = read(150, 20, 140, 6.0);
    tiny.smplRate(Wvfm::INTERP_BY_2);
    tiny.rawRateCnvrt(TestOptions());
    EXPECT_EQ(tiny.rows(), 150);
    EXPECT_EQ(tiny.status(), Wvfm::STS_BOGUS_BGN_OR_END);
}
