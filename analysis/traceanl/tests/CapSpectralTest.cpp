// CapSpectralTest.cpp -- capillaries over caller arrays, channel comparisons, cross-talk tables and the
// measured spectral separation against a numpy product.
#include <traceanl/ZQCap.h>
#include <traceanl/ZQSpecSepTable.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using traceanl::ZQCap;
using traceanl::ZQCrossTalkTable;
using traceanl::ZQSpecSepTable;

namespace {

// A capillary that exposes its protected operations to the tests.
class Cap : public ZQCap {
public:
    using ZQCap::getSecondDominantChnl;
    using ZQCap::specSep;
    using ZQCap::ZQCap;
    void setRange(int s, int e)
    {
        signalStartPnt = s;
        signalEndPnt = e;
    }
    void setRate(double r) { samplingRate = r; }
};

constexpr double kMix[4][4] = {
    {1.00, 0.25, 0.05, 0.02},
    {0.30, 1.00, 0.20, 0.04},
    {0.06, 0.35, 1.00, 0.25},
    {0.02, 0.05, 0.30, 1.00},
};

// Well-separated Gaussian bands, the dyes in turn, heights varying along the run, mixed by kMix.
Cap mixedCapillary(int scans)
{
    Cap cap(4, scans);
    for (int k = 0; k * 12 + 6 < scans; ++k) {
        const int dye = (k * 7 + k / 4) % 4;
        const double centre = k * 12 + 6;
        const double height = 300 + 200 * std::sin(k * 0.37);
        for (int i = std::max(0, k * 12); i < std::min(scans, k * 12 + 12); ++i) {
            const double g = height * std::exp(-(i - centre) * (i - centre) / (2 * 2.0 * 2.0));
            for (int j = 0; j < 4; ++j)
                cap.setValue(j, i, cap(j, i) + kMix[j][dye] * g);
        }
    }
    cap.setRange(0, scans - 1);
    cap.setRate(3.0);
    return cap;
}

TEST(ZQCapSpectral, CallerArraysAreWorkedOnInPlace)
{
    std::vector<double> a = {0, 0, 6, 0, 0}, b = {1, 1, 1, 1, 1};
    double* data[] = {a.data(), b.data()};
    {
        ZQCap cap(2, 5, data, 3.0);
        EXPECT_EQ(cap.getSignalEndPnt(), 4);
        EXPECT_EQ(cap.getPnterToTrace(1)->getSampleRate(), 3.0);
        cap.smoothing(4);
        double norms[2];
        cap.normalizeL1(norms);
        EXPECT_DOUBLE_EQ(norms[1], 0.001);
    }
    EXPECT_GT(a[1], 0);
    EXPECT_DOUBLE_EQ(b[3], 1000);

    ZQCap copy(2, 3);
    copy.setValue(1, 2, 7);
    ZQCap assigned;
    assigned = copy;
    EXPECT_EQ(assigned.getNumTraces(), 2);
    EXPECT_EQ(assigned(1, 2), 7);
    assigned.setValue(1, 2, 8);
    EXPECT_EQ(copy(1, 2), 7);
}

TEST(ZQCapSpectral, FourChannelsScaleAsEachWouldAlone)
{
    // The four dyes' sums are taken in one walk when they share a range; every channel must end as
    // it would scaled on its own, bit for bit, and so must one whose range differs (or ends at 0).
    for (const int variant : {0, 1, 2}) {
        SCOPED_TRACE(variant);
        std::vector<std::vector<double>> rows(4, std::vector<double>(40));
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 40; ++i)
                rows[c][i] = std::sin(0.37 * i * (c + 1)) * (10 + c) - 2.5;
        double* data[] = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data()};
        ZQCap cap(4, 40, data, 3.0);
        cap.setSignalStartPnt(5);
        cap.setSignalEndPnt(33);
        if (variant == 1)
            cap.getPnterToTrace(2)->setSignalStartPnt(7);
        if (variant == 2) {
            for (int c = 0; c < 4; ++c)
                cap.getPnterToTrace(c)->setSignalStartPnt(0);
            cap.getPnterToTrace(1)->setSignalEndPnt(0); // norm1 then sums the whole array
        }
        std::vector<traceanl::ZQTrace> alone;
        for (int c = 0; c < 4; ++c)
            alone.push_back(*cap.getPnterToTrace(c));
        double norms[4];
        cap.normalizeL1(norms);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(norms[c], alone[c].normalizeL1()) << c;
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ((*cap.getPnterToTrace(c))[i], alone[c][i]) << c << " " << i;
        }
    }
}

TEST(ZQCapSpectral, ChannelComparisons)
{
    Cap cap(4, 2);
    const double v[] = {5, 5, 3, 1};
    for (int c = 0; c < 4; ++c)
        cap.setValue(c, 1, v[c]);
    EXPECT_EQ(cap.getDominantTraceCode(1), 0);
    EXPECT_EQ(cap.getSecondDominantChnl(1, 0, 0.0), 1);
    EXPECT_EQ(cap.getSecondDominantChnl(1, 0, 5.0), -1);
    EXPECT_EQ(cap.getSecondDominantChnl(1, 3, 0.0), 0); // a tie goes to the earlier channel
    // A runner-up must be above 0 whatever the floor, and a NaN floor admits none.
    Cap below(4, 1);
    const double negative[] = {2, -1, -3, -0.5};
    for (int c = 0; c < 4; ++c)
        below.setValue(c, 0, negative[c]);
    EXPECT_EQ(below.getSecondDominantChnl(0, 0, -5.0), -1);
    EXPECT_EQ(below.getSecondDominantChnl(0, 3, -5.0), 0);
    EXPECT_EQ(cap.getSecondDominantChnl(1, 0, std::nan("")), -1);
    EXPECT_EQ(cap.minIntensity(1), 1);
    EXPECT_EQ(Cap(1, 2).getDominantTraceCode(0), 0);
    EXPECT_EQ(cap.mostProbableRatioOf(2, 2, 0.0), 1.0);
    EXPECT_EQ(cap.mostProbableRatioOf(0, 3, 0.95), 0.0); // channel 3 never positive in 0..0
    const double later[] = {2, std::nan(""), 1, 3}; // a NaN never dominates nor blocks a later channel
    for (int c = 0; c < 4; ++c)
        cap.setValue(c, 0, later[c]);
    EXPECT_EQ(cap.getDominantTraceCode(0), 3);

    // All scans at once give each scan's answer: ties to the lower channel, NaNs in any place.
    const double nan = std::nan("");
    const double rows[4][8] = {{1, 4, 2, 2, nan, 0, 7, 1},
                               {1, 3, 2, 5, 1, nan, 7, 2},
                               {0, 4, 3, 5, 2, 1, nan, 3},
                               {1, 1, 3, 5, 3, 2, 8, nan}};
    for (int channels : {4, 3}) {
        SCOPED_TRACE(channels);
        Cap many(channels, 8);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 8; ++i)
                many.setValue(c, i, rows[c][i]);
        std::vector<int> codes(6, -1);
        many.dominantTraceCodes(1, 6, codes.data());
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(codes[static_cast<std::size_t>(i - 1)], many.getDominantTraceCode(i)) << i;
        if (channels == 4) {
            EXPECT_EQ(codes, (std::vector<int>{0, 2, 1, 0, 3, 3}));
        }
    }
}

TEST(ZQCapSpectral, CrossTalkTables)
{
    Cap lacking(3, 50);
    lacking.setRange(0, 49);
    for (int i = 0; i < 50; ++i) {
        lacking.setValue(0, i, i % 2 ? 10 : 1);
        lacking.setValue(1, i, i % 2 ? 1 : 10);
        lacking.setValue(2, i, 0.5); // never the largest
    }
    ZQCrossTalkTable x(3);
    EXPECT_EQ(x.measureFrom(lacking), 0);

    Cap shortCap(4, 99);
    shortCap.setRange(0, 98);
    EXPECT_EQ(ZQCrossTalkTable().measureFrom1(shortCap), -1.0);

    // The thresholds take the high maxima of the second half's ends too: there a plain wave holds no
    // maximum high above its mean, so a capillary whose only such maximum sits at the range end
    // (or at the half's first scan) is measured, one without any is not.
    for (const int spikeAt : {-1, 599, 300}) {
        SCOPED_TRACE(spikeAt);
        Cap edges = mixedCapillary(601);
        for (int i = 300; i <= 600; ++i)
            for (int j = 0; j < 4; ++j)
                edges.setValue(j, i, 1.0 + 0.5 * std::sin(i * 0.9 + j));
        if (spikeAt >= 0)
            for (int j = 0; j < 4; ++j)
                edges.setValue(j, spikeAt, 300.0);
        edges.setRange(0, 599);
        const double largest = ZQCrossTalkTable().measureFrom1(edges);
        if (spikeAt < 0)
            EXPECT_EQ(largest, -1.0);
        else
            EXPECT_GE(largest, 0.0);
    }

    const Cap mixed = mixedCapillary(1200);
    ZQCrossTalkTable measured;
    ASSERT_EQ(measured.measureFrom(mixed), 1);
    for (int j = 0; j < 4; ++j)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(measured(j, c), kMix[j][c] / kMix[c][c], 0.03) << j << "," << c;

    ZQSpecSepTable d(2);
    d(0, 0) = 1;
    d(0, 1) = 0.4;
    d(1, 0) = 0.2;
    d(1, 1) = 1;
    d.damping(0.5);
    EXPECT_DOUBLE_EQ(d(0, 1), 0.2);
    EXPECT_DOUBLE_EQ(d(1, 0), 0.1);
    EXPECT_EQ(d(1, 1), 1);

    ZQSpecSepTable diag(3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            diag(i, j) = 0.0;
    diag(0, 0) = 2;
    diag(1, 1) = 0.5;
    diag(2, 2) = 7;
    ASSERT_EQ(diag.normalizeXTalkMatrix(), 1);
    EXPECT_TRUE(diag.isIdentity());
    ZQSpecSepTable singular(2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            singular(i, j) = 1.0;
    EXPECT_EQ(singular.normalizeXTalkMatrix(), 0);
    EXPECT_EQ(singular(0, 1), 1.0);

    testkit::TempRoot root;
    ASSERT_EQ(d.output((root / "m.txt").c_str()), 1);
    EXPECT_EQ(testkit::readFile(root / "m.txt"), "1.000000 0.200000 \n0.100000 1.000000 \n");
}

TEST(ZQCapSpectral, MeasuredSeparationUndoesTheMixing)
{
    ASSERT_TRUE(testkit::haveTool("/usr/bin/python3"));
    for (int useSetup1 : {0, 1}) {
        SCOPED_TRACE(useSetup1 ? "setup1" : "setup");
        Cap cap = mixedCapillary(3000);
        const double tolerance = 0.025000001;
        const double accept = 4.0000001;
        float rows[4][4];
        float* out[4] = {rows[0], rows[1], rows[2], rows[3]};
        ASSERT_EQ(cap.specSep(tolerance, nullptr, out, accept, useSetup1), 1);

        // The separation times the mixing, by numpy: its largest off-diagonal element relative
        // to its diagonal must be within what the measurement accepted.
        std::ostringstream t, m;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                t << rows[i][j] << (i == 3 && j == 3 ? "" : ",");
                m << kMix[i][j] << (i == 3 && j == 3 ? "" : ",");
            }
        std::string answer;
        const std::string script = "import numpy as n; p = n.array([" + t.str() +
                                   "]).reshape(4, 4) @ n.array([" + m.str() +
                                   "]).reshape(4, 4); d = n.diag(p); print(max(abs(p[i, j] / d[j]) for i in "
                                   "range(4) for j in range(4) if i != j))";
        ASSERT_EQ(testkit::runTool("/usr/bin/python3 -c '" + script + "'", &answer), 0) << answer;
        EXPECT_LT(std::stod(answer), tolerance * accept) << answer;

        // The capillary itself was separated: a pure band of dye 2 leaves little in the others.
        const int band = 2 * 12 + 6; // k = 2 is dye (14 + 0) % 4 = 2
        EXPECT_LT(std::fabs(cap(0, band)), 0.1 * cap(2, band));
        EXPECT_LT(std::fabs(cap(1, band)), 0.1 * cap(2, band));
    }
}

// Dyes that leak next to nothing (0.2 % into every other channel), the dyes in turn, every dye with
// the same heights, so every channel has the same L1 scale.
Cap pureCapillary(int scans)
{
    Cap cap(4, scans);
    for (int k = 0; k * 12 + 12 <= scans; ++k) {
        const double centre = k * 12 + 6;
        const double height = 200 + 150 * std::sin((k / 4) * 0.9);
        for (int i = k * 12; i < k * 12 + 12; ++i)
            for (int j = 0; j < 4; ++j)
                cap.setValue(j, i,
                             (j == k % 4 ? 1.0 : 0.002) * height *
                                 std::exp(-(i - centre) * (i - centre) / (2 * 2.0 * 2.0)));
    }
    cap.setRange(0, scans - 1);
    cap.setRate(3.0);
    return cap;
}

// A capillary already nearly free of cross-talk: the plain search still takes its first step and ends
// with that step's matrix; the smoothed one stops before any step and keeps the table it was
// handed, normalised.
TEST(ZQCapSpectral, SeparationOfAnAlreadySeparatedCapillary)
{
    const Cap pure = pureCapillary(480);
    ZQCrossTalkTable x;
    ASSERT_EQ(x.measureFrom(pure), 1);
    ASSERT_GE(ZQCrossTalkTable().measureFrom1(pure), 0.0);
    ASSERT_LT(ZQCrossTalkTable().measureFrom1(pure), 0.025);

    ZQSpecSepTable plain; // handed in empty: a stop before the first step would leave nothing to take
    EXPECT_EQ(plain.setup(pure, 0, 479, 0.025, 4.0), 1);
    ASSERT_EQ(plain.getNumElements(), 16);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) // the one damped step undoes a little of the leak
            if (i != j) {
                EXPECT_LT(plain(i, j), 0.0) << i << "," << j;
                EXPECT_GT(plain(i, j), -0.02) << i << "," << j;
            }

    ZQSpecSepTable handed(4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            handed(i, j) = i == j ? 1.0 : 0.1 * (i + 1) - 0.03 * j;
    ZQSpecSepTable expected = handed;
    ASSERT_EQ(expected.normalizeXTalkMatrix(), 1);
    ZQSpecSepTable smoothed = handed;
    EXPECT_EQ(smoothed.setup1(pure, 0, 479, 0.025, 4.0, 1.0), 1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(smoothed(i, j), expected(i, j), 1e-12) << i << "," << j;

    ZQSpecSepTable empty;
    EXPECT_EQ(empty.setup1(pure, 0, 479, 0.025, 4.0, 1.0), 0);
    EXPECT_EQ(empty.getNumElements(), 0);
}

TEST(ZQCapSpectral, MostStrikingChannelAndFailedMeasurements)
{
    Cap cap = mixedCapillary(600);
    int used[4] = {0, 0, 0, 0};
    const int first = cap.getMostStrikingChnl(used);
    EXPECT_GE(first, 0);
    EXPECT_EQ(used[first], 1);
    int allUsed[4] = {1, 1, 1, 1};
    EXPECT_EQ(cap.getMostStrikingChnl(allUsed), -1);
    int twoFree[4] = {1, 0, 0, 1};
    std::vector<int> own = {7};
    EXPECT_EQ(cap.getMostStrikingChnl(twoFree, &own), 2); // fewer than three free: the highest one
    EXPECT_TRUE(own.empty());

    // The chosen channel's scans handed back are those it dominates after the normalisation, and
    // the ratios over them equal those over a capillary holding just those scans.
    Cap fresh = mixedCapillary(600);
    int freeUsed[4] = {0, 1, 0, 0};
    const int chosen = fresh.getMostStrikingChnl(freeUsed, &own);
    ASSERT_GE(chosen, 0);
    std::vector<int> walked;
    for (int i = 0; i < 600; ++i)
        if (fresh.getDominantTraceCode(i) == chosen)
            walked.push_back(i);
    EXPECT_EQ(own, walked);
    ASSERT_FALSE(own.empty());
    Cap copied(4, static_cast<int>(own.size()));
    copied.setRange(0, static_cast<int>(own.size()) - 1);
    for (std::size_t q = 0; q < own.size(); ++q)
        for (int j = 0; j < 4; ++j)
            copied.setValue(j, static_cast<int>(q), fresh(j, own[q]));
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(fresh.mostProbableRatioOver(own, j, chosen, 0.95),
                  copied.mostProbableRatioOf(j, chosen, 0.95))
            << j;

    // Any other number of channels takes the general comparison: a fifth channel of zeros, marked
    // used, changes no length, leader, runner-up or score, so the choice and its scans are the
    // four dyes' own.
    Cap five(5, 600);
    five.setRange(0, 599);
    const Cap four = mixedCapillary(600);
    for (int i = 0; i < 600; ++i)
        for (int j = 0; j < 4; ++j)
            five.setValue(j, i, four(j, i));
    int fiveUsed[5] = {0, 1, 0, 0, 1};
    std::vector<int> fiveOwn;
    EXPECT_EQ(five.getMostStrikingChnl(fiveUsed, &fiveOwn), chosen);
    EXPECT_EQ(fiveOwn, own);

    // A capillary where one dye never shows: the measurement fails and nothing changes.
    Cap flat(4, 400);
    flat.setRange(0, 399);
    for (int i = 0; i < 400; ++i)
        flat.setValue(0, i, 1 + i % 3);
    float rows[4][4] = {};
    float* out[4] = {rows[0], rows[1], rows[2], rows[3]};
    EXPECT_EQ(flat.specSep(0.025, nullptr, out, 4.0, 0), 0);
    EXPECT_EQ(flat(0, 5), 3);
    EXPECT_EQ(rows[0][0], 0.0f);
}

} // namespace
