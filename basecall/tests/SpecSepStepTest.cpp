// Tests of the spectral-separation step: guards, baseline subtraction, estimation and separation,
// annotation, level normalisation and the power spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <qkcore/TraceSteps.h>
#include <qkcore/Wvfm.h>
#include <qksynth/SynthTrace.h>

using namespace qkcore;

// Runs the separation step and its parts on small hand-made waveforms and on synthetic traces
// whose pure dyes are known. A trace is turned into a Wvfm, options or a given matrix are set, and
// specSep then works on that object in place, leaving a status and, if annotation was switched on
// beforehand, a record of its stages. Waveform rows and lanes count from 1, while the synthetic
// arrays count from 0, so comparisons shift the index by one.
TEST(SpecSepStep, UnusableReadIsCorrupt)
{
    struct Case {
        const char* name;
        int rows, bgn, end;
    } cases[] = {{"begin 0", 100, 0, 50},
                 {"end before begin", 100, 60, 50},
                 {"end past rows", 100, 1, 150},
                 {"no rows", 0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wvfm w(c.rows, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
        w.bgni(c.bgn);
        w.endi(c.end);
        EXPECT_EQ(w.specSep(TestOptions{}), 0);
        EXPECT_EQ(w.status(), Wvfm::STS_CORRUPT);
    }
}

TEST(SpecSepStep, GivenMatrixSkipsEstimation)
{
    // Too few bands to estimate a matrix: with the matrix given the step still succeeds.
    qksynth::SynthParams p;
    // Twenty bands are too few for estimation, as the second waveform, made from the same trace
    // without a matrix, shows by its status.
    p.scans = 600;
    p.maxBands = 20;
    const auto t = qksynth::makeTrace(p);
    Wvfm w = qksynth::toWvfm(t);
    const double id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    w.ssm(id, 0);
    EXPECT_EQ(w.specSep(TestOptions{}), 1);
    EXPECT_EQ(w.status(), Wvfm::STS_INITD);
    Wvfm d = qksynth::toWvfm(t);
    EXPECT_EQ(d.specSep(TestOptions{}), 0);
    EXPECT_EQ(d.status(), Wvfm::STS_SST_FEWPEAKS);
}

TEST(SpecSepStep, BaselineRemovedAndBandsKept)
{
    qksynth::SynthParams p;
    p.baseline = 300;
    p.baselineDrift = 80;
    p.noise = 2;
    p.spacing = 30;
    // Without cross-talk each lane holds one dye, so bands can be compared with the pure signal
    // although only the baseline step runs.
    for (int d = 0; d < 4; ++d)
        for (int c = 0; c < 4; ++c)
            p.crossTalk[d][c] = d == c ? 1.0 : 0.0;
    const auto t = qksynth::makeTrace(p);
    Wvfm w = qksynth::toWvfm(t);
    w.bestBaseline_();
    // Midway between bands (6 sigma from both) the residue is small; at band centres the band
    // height survives.
    double worstGap = 0, worstBand = 1e9;
    // The first and last bands are left out, so each band checked has a neighbour on both sides.
    // Writing k + 1 < size also avoids the unsigned wrap of size - 1 on an empty list.
    for (std::size_t k = 1; k + 1 < t.positions.size(); ++k) {
        const int mid = static_cast<int>(t.positions[k] + 15);
        for (int c = 1; c <= 4; ++c)
            worstGap = std::max(worstGap, w.sc_la(mid, c));
        const int at = static_cast<int>(t.positions[k]);
        const int dye = static_cast<int>(std::string("ACGT").find(t.sequence[k]));
        worstBand = std::min(worstBand, w.sc_la(at, dye + 1) / t.pure[at - 1][dye]);
    }
    EXPECT_LT(worstGap, 40.0);
    EXPECT_GT(worstBand, 0.85);
}

TEST(SpecSepStep, AllZeroLaneKeepsZero)
{
    Wvfm w(400, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    // Only lane 2 receives a signal, 50 to 56; lane 1 stays at zero and must come out as exactly
    // zero.
    for (int i = 1; i <= 400; ++i)
        w.sc_la_set(i, 2, 50 + (i % 7));
    w.bestBaseline_();
    for (int i = 1; i <= 400; ++i)
        EXPECT_EQ(w.sc_la(i, 1), 0);
}

TEST(SpecSepStep, EstimatesSeparatesAndAnnotates)
{
    qksynth::SynthParams p;
    p.scans = 3000;
    p.baseline = 150;
    p.noise = 2;
    p.seed = 5;
    const auto t = qksynth::makeTrace(p);
    Wvfm w = qksynth::toWvfm(t);
    // Annotation has to be on before the step runs, because the stages are recorded while it
    // works.
    w.annotate(1);
    ASSERT_EQ(w.specSep(TestOptions{}), 1) << w.errmsg();
    // The separated lanes follow the pure dyes (outlier damping lowers only the tallest bands).
    for (int dye = 0; dye < 4; ++dye) {
        // Correlation ignores scale and offset, so the lanes need to match the dyes in shape, not
        // in height.
        std::vector<double> sep, pure;
        for (int i = 1; i <= w.rows(); ++i) {
            sep.push_back(w.sc_la(i, dye + 1));
            pure.push_back(t.pure[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(dye)]);
        }
        EXPECT_GT(qksynth::correlation(sep, pure), 0.95) << dye;
    }
    EXPECT_GT(w.ispec().ratiosUsed(), 0);
    const Annotate* a = w.getAnnotation();
    ASSERT_NE(a, nullptr);
    EXPECT_GE(a->getSpecSepDepth(), 1);
    for (auto id : {Annotate::TR_BASELINE, Annotate::TR_SPECSEP, Annotate::TR_ATTENUATED})
        EXPECT_NE(a->getTrace(id), nullptr);
    int bins = 0;
    EXPECT_NE(a->getPsd1(bins), nullptr);
    EXPECT_NE(a->getPsd2(bins), nullptr);
    EXPECT_EQ(a->getWZlen(), 6);
    EXPECT_STREQ(a->getWZOrdr(), "ACGT");
    float q = 0, lanes[4];
    a->getSpecSepQual(q, lanes);
    EXPECT_LT(q, 1.0f);
    EXPECT_GT(a->getFwhmGapBpLen(), 100);
}

TEST(SpecSepStep, LevelNormalisationBringsLanesToTarget)
{
    qksynth::SynthParams p;
    p.scans = 3000;
    p.noise = 1;
    const auto t = qksynth::makeTrace(p);
    Wvfm plain = qksynth::toWvfm(t);
    Wvfm norm = qksynth::toWvfm(t);
    // The two runs differ only in bit 64, which turns on level normalisation, so the plain run
    // supplies the values from which the expected scales are worked out.
    ASSERT_EQ(plain.specSep(TestOptions{0}), 1);
    ASSERT_EQ(norm.specSep(TestOptions{64}), 1);
    // Rows 1001..2001 of the read, grouped by their largest lane: the 75th percentile of each group
    // becomes 0.6.
    std::vector<double> top[5];
    for (int r = 1001; r <= 2001; ++r) {
        int lane = 1;
        for (int c = 2; c <= 4; ++c)
            if (plain.sc_la(r, c) > plain.sc_la(r, lane))
                lane = c;
        top[lane].push_back(plain.sc_la(r, lane));
    }
    for (int lane = 1; lane <= 4; ++lane) {
        auto v = top[lane];
        ASSERT_GE(v.size(), 2u);
        std::sort(v.begin(), v.end());
        // The index is rounded down: of 10 values it is 750 / 100 = 7, the eighth smallest. The
        // cast to float matters, as its rounding can shift the scale by more than the 1e-9
        // tolerance allows.
        const double scale = 0.6 / static_cast<float>(v[v.size() * 75 / 100]);
        EXPECT_NEAR(norm.sc_la(1500, lane), plain.sc_la(1500, lane) * scale, 1e-9) << lane;
    }
}

TEST(SpecSepStep, PowerSpectrumPeaksAtTheToneAndShortReadsGiveZeros)
{
    Wvfm w(2048, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    const double pi = std::acos(-1.0);
    for (int i = 1; i <= 2048; ++i)
        for (int c = 1; c <= 4; ++c)
            w.sc_la_set(i, c, 100 * std::sin(2 * pi * i / 16.0) + 1000);
    numkit::DMatrix out;
    w.psd(out, 256);
    // The search starts at bin 3 because the offset of 1000 puts its power at frequency 0, in bin
    // 1, and may leak into bin 2. It ends at 129 = 256 / 2 + 1, the highest frequency.
    int best = 3;
    for (int k = 3; k <= 129; ++k)
        if (out[2][k] > out[2][best])
            best = k;
    EXPECT_EQ(best, 17); // 256 / 16 cycles per window, bin 1 being frequency 0
    // A read of 200 rows cannot fill one window of 256. The matrix still holds the first spectrum,
    // so zeros in its first and last elements show that it was overwritten.
    w.endi(200);
    w.psd(out, 256);
    EXPECT_EQ(out[1][1], 0.0);
    EXPECT_EQ(out[4][256], 0.0);
}

TEST(SpecSepStep, BaselineSmoothingKeepsAConstant)
{
    // The vector is indexed from 1 to 300, the same bounds that are passed to the smoothing, and
    // the ends must keep the constant as well.
    numkit::DVector b(1, 300);
    b.fill(42.0);
    ASSERT_EQ(bslAdjust(b, 1, 300), 0);
    for (int i = 1; i <= 300; ++i)
        EXPECT_NEAR(b[i], 42.0, 1e-9);
}

TEST(SpecSepStep, NoiseAndExtremeTracesEndWithAStatus)
{
    // Garbage in: every route may fail, but the step must finish with a status and stay in bounds.
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        qksynth::SynthRandom rnd(seed);
        Wvfm w(2500, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
        for (int i = 1; i <= 2500; ++i)
            for (int c = 1; c <= 4; ++c) {
                // Seed 1 gives plain noise with a deviation of 100, seed 2 the same kind at
                // extreme size, and seed 3 leaves one lane all zero.
                double v = 100 * rnd.normal();
                if (seed == 2)
                    v *= 1e12;
                if (seed == 3 && c == 2)
                    v = 0;
                w.sc_la_set(i, c, v);
            }
        w.annotate(1);
        const int ok = w.specSep(TestOptions{64});
        // Success is allowed too; only a failure is checked further, and it must have replaced the
        // initial status with one that tells the cause.
        if (!ok) {
            EXPECT_NE(w.status(), Wvfm::STS_INITD) << w.errmsg();
        }
    }
}
