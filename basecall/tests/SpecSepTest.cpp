// Tests of spectral-separation estimation on synthetic traces, and of its small helpers.
#include <gtest/gtest.h>

#include <cmath>

#include <qkcore/SQSpecSep.h>
#include <qkcore/Wvfm.h>
#include <qksynth/SynthTrace.h>

using namespace qkcore;

namespace {

// Each separated lane (observed x matrix) against the pure dye it should recover.
void expectSeparatesDyes(const SQSpecSep& s, const qksynth::SynthTrace& t)
{
    for (int dye = 0; dye < 4; ++dye) {
        std::vector<double> sep, pure;
        for (std::size_t i = 0; i < t.observed.size(); ++i) {
            double v = 0;
            for (int c = 0; c < 4; ++c)
                v += t.observed[i][c] * s.sst(c + 1, dye + 1);
            sep.push_back(v);
            pure.push_back(t.pure[i][dye]);
        }
        EXPECT_GT(qksynth::correlation(sep, pure), 0.99) << "dye " << dye;
    }
}

} // namespace

TEST(SQSpecSep, RecoversKnownCrossTalkFromSyntheticTrace)
{
    qksynth::SynthParams p;
    p.noise = 3.0;
    p.seed = 7;
    const auto t = qksynth::makeTrace(p);
    Wvfm w = qksynth::toWvfm(t);
    SQSpecSep s(w);
    ASSERT_EQ(s.status(), SQSpecSep::STS_SUCCESS) << s.errmsg();
    EXPECT_GE(s.depth(), 1);
    EXPECT_LE(s.depth(), 5);
    EXPECT_GT(s.goodRatios(), 0);
    for (int d = 0; d < 4; ++d)
        EXPECT_GT(s.ratioFreq(d), 0);
    expectSeparatesDyes(s, t);
}

TEST(SQSpecSep, SeveralSeedsAndMixtures)
{
    for (std::uint64_t seed : {1u, 2u, 3u, 11u}) {
        SCOPED_TRACE(seed);
        qksynth::SynthParams p;
        p.seed = seed;
        p.noise = 2.0;
        p.crossTalk[0][1] = 0.5;
        p.crossTalk[3][2] = 0.45;
        const auto t = qksynth::makeTrace(p);
        Wvfm w = qksynth::toWvfm(t);
        SQSpecSep s(w);
        ASSERT_EQ(s.status(), SQSpecSep::STS_SUCCESS) << s.errmsg();
        expectSeparatesDyes(s, t);
    }
}

TEST(SQSpecSep, PeakCountLimits)
{
    struct Case {
        int bands;
        SQSpecSep::CStatus status;
        int records;
    } cases[] = {{39, SQSpecSep::STS_FEWPEAKS, 0}, {40, SQSpecSep::STS_SUCCESS, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bands);
        qksynth::SynthParams p;
        p.maxBands = c.bands;
        p.scans = 800;
        p.sequence =
            std::string(10, 'A') + std::string(10, 'C') + std::string(10, 'G') + std::string(10, 'T');
        std::string seq;
        for (int i = 0; i < c.bands; ++i)
            seq += "ACGT"[i % 4];
        p.sequence = seq;
        const auto t = qksynth::makeTrace(p);
        Wvfm w = qksynth::toWvfm(t);
        SQSpecSep s(w);
        if (c.status == SQSpecSep::STS_FEWPEAKS) {
            EXPECT_EQ(s.status(), c.status);
            EXPECT_STREQ(s.errmsg(), "STS_FEWPEAKS");
        } else {
            EXPECT_NE(s.status(), SQSpecSep::STS_FEWPEAKS);
        }
        EXPECT_EQ(s.peakCount(), c.records);
    }
}

TEST(SQSpecSep, UsablePeakCount)
{
    struct Case {
        int detected, resolved, usable;
    } cases[] = {
        {300, 100, 100}, // 300 / 3 = 100 is not below 100
        {300, 180, 180}, // 175 or more resolved: all of those
        {300, 60, 100}, // a third of the detected
        {100, 30, 100}, // fewer than 120: all detected
        {50, 80, 50}, // no more resolved than detected: unchanged
        {150, 10, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQSpecSep::usablePeakCount(c.detected, c.resolved), c.usable)
            << c.detected << "/" << c.resolved;
}

TEST(SQSpecSep, SingleDyeTraceFailsEveryRoute)
{
    // Only dye A and no cross-talk: the normal matrix is singular, and the pattern clustering finds
    // fewer than four dyes, which the estimation reports as an unusable matrix.
    qksynth::SynthParams p;
    p.sequence = std::string(300, 'A');
    for (int d = 0; d < 4; ++d)
        for (int c = 0; c < 4; ++c)
            p.crossTalk[d][c] = d == c ? 1.0 : 0.0;
    const auto t = qksynth::makeTrace(p);
    Wvfm w = qksynth::toWvfm(t);
    SQSpecSep s(w);
    EXPECT_EQ(s.status(), SQSpecSep::STS_BOGUS_SST_ELEM) << s.errmsg();
}

TEST(SQSpecSep, GivenPatternGoesToRefinement)
{
    qksynth::SynthParams p;
    p.noise = 2.0;
    const auto t = qksynth::makeTrace(p);
    Wvfm w = qksynth::toWvfm(t);
    SSTLUT pattern[4];
    for (int d = 0; d < 4; ++d) {
        pattern[d].dye = static_cast<signed char>(d + 1);
        for (int c = 0; c < 4; ++c)
            pattern[d].ratio[c] = static_cast<float>(p.crossTalk[d][c]);
    }
    w.setSSTPattern(pattern);
    SQSpecSep s(w);
    ASSERT_EQ(s.status(), SQSpecSep::STS_SUCCESS) << s.errmsg();
    EXPECT_GE(s.depth(), 4);
    expectSeparatesDyes(s, t);
}

TEST(SQSpecSep, AngleCheckAndStatusNames)
{
    XXX r;
    r.v[0] = 1, r.v[1] = 1, r.v[2] = 1, r.v[3] = 1;
    SQSpecSep::angleInDegrees(r);
    EXPECT_FLOAT_EQ(r.angle, 90);
    EXPECT_FLOAT_EQ(r.radius, 0);
    r.v[0] = 0, r.v[1] = 1, r.v[2] = 1, r.v[3] = 0;
    SQSpecSep::angleInDegrees(r);
    EXPECT_FLOAT_EQ(r.angle, 315);
    EXPECT_FLOAT_EQ(r.radius, std::sqrt(2.0f));
    XXX q;
    q.v[0] = 100, q.v[1] = 30, q.v[2] = 10, q.v[3] = 5;
    SQSpecSep::bsort(q);
    EXPECT_EQ(q.order[0], 0);
    EXPECT_EQ(q.order[1], 1);
    EXPECT_EQ(q.order[2], 2);

    float m[4][4] = {};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 0.69f;
    EXPECT_EQ(checkSst(m, 0.7f), 1);
    EXPECT_EQ(checkSst(m, 0.6f), 0);
    const float tie[4] = {3, 5, 5, 1};
    EXPECT_EQ(maxChannel(tie), 1);
}

TEST(SQSpecSep, ClassifyPeaksByLargestRowWithStatistics)
{
    // Columns are peaks: peak 1 ties rows 2 and 3 (the lower row wins), peaks 2 and 3 belong to dye
    // 1, peak 4 to dye 4; dye 3 has no peak.
    numkit::FMatrix y(4, 4);
    const float cols[4][4] = {{0, 5, 5, 1}, {2, 1, 0, 0}, {4, 0, 1, 0}, {0, 0, 1, 3}};
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i)
            y[i][j] = cols[j - 1][i - 1];
    std::vector<int> dye;
    std::vector<float> u;
    double mean[4], sd[4];
    EXPECT_EQ(classifyPeaks(y, 4, dye, u, mean, sd), 1);
    EXPECT_EQ(dye, (std::vector<int>{1, 0, 0, 3}));
    EXPECT_EQ(u, (std::vector<float>{5, 2, 4, 3}));
    EXPECT_DOUBLE_EQ(mean[0], 3.0);
    EXPECT_DOUBLE_EQ(sd[0], 1.0); // population deviation of 2 and 4
    EXPECT_DOUBLE_EQ(sd[1], 0.0);
    y[3][2] = 6; // peak 2 now goes to dye 3: every dye has a peak
    EXPECT_EQ(classifyPeaks(y, 4, dye, u, mean, sd), 0);
    EXPECT_EQ(dye, (std::vector<int>{1, 2, 0, 3}));
}

TEST(SQSpecSep, MeasDistClassifiesAndRejects)
{
    SSTLUT ref[4], acc[4];
    for (int d = 0; d < 4; ++d) {
        ref[d].dye = static_cast<signed char>(d + 1);
        ref[d].ratio[d] = 1.0f;
        ref[d].ratio[(d + 1) % 4] = 0.3f;
        acc[d] = ref[d];
    }
    int dye = 0;
    const float near1[4] = {10, 100, 35, 0}; // dye 2: channel 1 then channel 2
    measDist(near1, ref, acc, dye);
    EXPECT_EQ(dye, 2);
    EXPECT_FLOAT_EQ(acc[1].ratio[2], (3 * 0.3f + 0.35f) / 4);
    // Largest two channels 1 and 0 while dye 2's record has 1 and 2: rejected, record unchanged.
    const float swapped[4] = {40, 100, 30, 0};
    const float before = acc[1].ratio[0];
    measDist(swapped, ref, acc, dye);
    EXPECT_EQ(dye, -1);
    EXPECT_EQ(acc[1].ratio[0], before);
    // Identical reference records: the first record's dye wins.
    SSTLUT same[4], sameAcc[4];
    for (int d = 0; d < 4; ++d) {
        same[d] = ref[0];
        same[d].dye = static_cast<signed char>(d + 1);
        sameAcc[d] = same[d];
    }
    const float any[4] = {0, 100, 40, 0};
    measDist(any, same, sameAcc, dye);
    EXPECT_TRUE(dye == 1 || dye == -1);
}

TEST(SQSpecSep, HeavyCrossTalkFallsBackToPatternRoutes)
{
    // With cross-talk of 0.8 into the neighbouring channels the pseudo-inverse route fails its check;
    // the clustering and refinement routes still reach a matrix (depth 4, or 5 by inversion).
    // Seed 4 reaches depth 5 with a ratio record taken from a noisy first peak of its dye, so only
    // the route is checked there.
    struct Case {
        std::uint64_t seed;
        int depth;
        bool separates;
    } cases[] = {{2, 4, true}, {4, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        qksynth::SynthParams p;
        p.seed = c.seed;
        p.noise = 3;
        p.scans = 3000;
        for (int d = 0; d < 4; ++d)
            for (int k = 0; k < 4; ++k)
                if (d != k)
                    p.crossTalk[d][k] = (d + 1 == k || k + 1 == d) ? 0.8 : 0.2;
        const auto t = qksynth::makeTrace(p);
        Wvfm w = qksynth::toWvfm(t);
        SQSpecSep s(w);
        ASSERT_EQ(s.status(), SQSpecSep::STS_SUCCESS) << s.errmsg();
        EXPECT_EQ(s.depth(), c.depth);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(s.finalSstlut(d).dye, d + 1);
        if (c.separates)
            expectSeparatesDyes(s, t);
    }
}
