// Tests of the segment reader's record and of level normalisation: burst removal, ranks, the
// lane-share measurement and the damping of a weak lane.
#include <gtest/gtest.h>

#include <string>

#include <qkcore/ClassicRand.h>
#include <qkcore/SegRead.h>
#include <qkcore/TraceSteps.h>
#include <qkcore/Wvfm.h>
#include <qksynth/SynthTrace.h>

using namespace qkcore;

namespace {

// A 2048-row segment of bands (with cross-talk, a small baseline and noise, so that the lanes'
// product varies) whose T bands make every k-th base.
Wvfm segment(int everyT)
{
    qksynth::SynthParams p;
    p.scans = 2048;
    p.firstBand = 20;
    p.lastBand = 2030;
    p.spacing = 12;
    p.sigma = 2.0;
    p.baseline = 10;
    p.noise = 1;
    for (int k = 0; k < 200; ++k)
        p.sequence += k % everyT == everyT - 1 ? 'T' : "ACG"[k % 3];
    return qksynth::toWvfm(qksynth::makeTrace(p));
}

} // namespace

TEST(SegRead, RecordConstructionAndCopies)
{
    SegRead r(1900, 1);
    EXPECT_EQ(r.status(), 1);
    EXPECT_EQ(r.iS1(), 1900);
    EXPECT_EQ(r.wvfm(), nullptr);
    ASSERT_NE(r.zvm(), nullptr);
    int fbw = 0;
    r.fbwlut(0, fbw);
    EXPECT_EQ(fbw, 175);
    r.fbwlut(40, fbw);
    EXPECT_EQ(fbw, 34);
    r.fbwlut(12, fbw);
    EXPECT_EQ(fbw, 93);

    r.wvfm(segment(4));
    r.nsv() = ShftVect(1, 2, 3, 0);
    r.bandStats().init(3);
    const SegRead copy(r);
    r.wvfm(Wvfm());
    EXPECT_EQ(copy.wvfm()->rows(), 2048);
    EXPECT_EQ(copy.nsv().s(3), 3);
    EXPECT_EQ(copy.bandStats().len(), 3);
    EXPECT_EQ(copy.zvm()->bwlut(12), 93);

    testing::internal::CaptureStderr();
    const SegRead unused;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SegRead.cpp:17\n");
    EXPECT_EQ(unused.status(), 0);
    EXPECT_EQ(unused.zvm(), nullptr);
}

TEST(LevelNormalisation, RanksAndSums)
{
    numkit::DVector x(4);
    x[1] = 5, x[2] = 1, x[3] = 5, x[4] = 3;
    ASSERT_EQ(rankordr(x, 4), 1);
    EXPECT_EQ(x[1], 3.5);
    EXPECT_EQ(x[2], 1.0);
    EXPECT_EQ(x[3], 3.5);
    EXPECT_EQ(x[4], 2.0);
    EXPECT_EQ(sumi2j(4, 2), 9);
    EXPECT_EQ(sumi2j(3, 3), 3);
    double mean = 0, sd = 0;
    stats(x, 4, mean, sd);
    EXPECT_DOUBLE_EQ(mean, 2.5);
}

TEST(LevelNormalisation, BurstOnAllLanesIsZeroed)
{
    Wvfm w = segment(4);
    for (int c = 1; c <= 4; ++c)
        w.sc_la_set(500, c, 50000.0);
    ASSERT_EQ(w.unstop(), 1);
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(w.sc_la(474, c) == 0.0 && w.sc_la(526, c) == 0.0, false);
        for (int r = 475; r <= 525; ++r)
            ASSERT_EQ(w.sc_la(r, c), 0.0) << r;
    }
    // A trace without bursts is left alone; a constant one cannot be judged.
    Wvfm clean = segment(4);
    const Wvfm before = clean;
    EXPECT_EQ(clean.unstop(), 1);
    EXPECT_EQ(clean.sc_la(500, 2), before.sc_la(500, 2));
    Wvfm flat(100, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    EXPECT_EQ(flat.unstop(), 0);
}

TEST(LevelNormalisation, WeakLaneIsDampedOnlyBelowFifteenPercent)
{
    struct Case {
        const char* name;
        int everyT;
        bool damped;
    };
    const Case cases[] = {{"T one base in five", 5, false}, {"T one base in ten", 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Wvfm full = segment(c.everyT);
        Wvfm seg = full;
        SegRead reader(1, 0);
        ClassicRand rng(0);
        TestOptions t; // keeps the given shift vector
        ASSERT_EQ(reader.xtranorm(seg, full, 2048, 1, t, rng), 1);
        const Zvm& z = *reader.zvm();
        EXPECT_EQ(z.minLane(), 4);
        EXPECT_NEAR(z.minShare(), 1.0 / c.everyT, 0.05);
        // T is the weakest lane: rank 1, so a damped lane is halved.
        EXPECT_EQ(z.laneRef(4), 1.0);
        const double factor = c.damped ? 0.5 : 1.0;
        for (int r : {100, 1000, 2000})
            EXPECT_EQ(seg.sc_la(r, 4), full.sc_la(r, 4) * factor) << r;
        EXPECT_EQ(seg.sc_la(1000, 1), full.sc_la(1000, 1));
    }
}

TEST(LevelNormalisation, ShiftSearchAndSkippedMeasurement)
{
    // Random bases, already separated into their dyes' lanes, whose dyes run 0, 2, 4 and 6 lines
    // late.
    qksynth::SynthParams p;
    p.scans = 2048;
    p.firstBand = 20;
    p.baseline = 10;
    p.noise = 1;
    for (int d = 0; d < 4; ++d) {
        p.dyeOffset[d] = 2.0 * d;
        for (int c = 0; c < 4; ++c)
            p.crossTalk[d][c] = d == c ? 1.0 : 0.0;
    }
    const Wvfm full = qksynth::toWvfm(qksynth::makeTrace(p));
    // Bit 32 clear: the shift vector is searched; with bit 64 set nothing is measured or damped.
    Wvfm seg = full;
    SegRead reader(1, 0);
    reader.nsv() = ShftVect(0, 8, 0, 8);
    ClassicRand rng(0);
    TestOptions t;
    t.bits = 64;
    ASSERT_EQ(reader.xtranorm(seg, full, 2048, 1, t, rng), 1);
    for (int k = 2; k <= 4; ++k)
        EXPECT_NEAR(reader.nsv().s(k) - reader.nsv().s(1), -2 * (k - 1), 1) << k;
    EXPECT_EQ(reader.zvm()->minShare(), 1.0);
    EXPECT_EQ(reader.zvm()->minLane(), 0);
    EXPECT_EQ(seg.sc_la(1000, 4), full.sc_la(1000, 4));
    // Without bit 1 of the mode only the damping runs, on what the model holds.
    Wvfm again = full;
    TestOptions keep;
    ASSERT_EQ(reader.xtranorm(again, full, 2048, 0, keep, rng), 1);
    EXPECT_EQ(again.sc_la(1000, 4), full.sc_la(1000, 4));
}

TEST(LevelNormalisation, ShareIsTakenOverOneLineMoreThanCounted)
{
    // Lines 1..20 are counted; T carries the envelope on 3 of them. 3 / 21 lies below the damping
    // threshold where 3 / 20 would not.
    Wvfm full(100, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    int others = 0;
    for (int r = 1; r <= 100; ++r) {
        const int top = r <= 20 && r % 6 == 0 ? 4 : 1 + others++ % 3;
        for (int c = 1; c <= 4; ++c)
            full.sc_la_set(r, c, 10.0 + r % 7 + (c == top ? 100.0 : 0.0));
    }
    full.bgni(1);
    full.endi(100);
    Wvfm seg = full;
    SegRead reader(1, 0);
    ClassicRand rng(0);
    ASSERT_EQ(reader.xtranorm(seg, full, 20, 1, TestOptions(), rng), 1);
    EXPECT_EQ(reader.zvm()->minLane(), 4);
    EXPECT_DOUBLE_EQ(reader.zvm()->minShare(), 3.0 / 21.0);
    EXPECT_LT(seg.sc_la(50, 4), full.sc_la(50, 4));
}
