// Tests of the mobility corrections: shift vectors and their differences, the shift-vector search
// against known dye offsets, and the mobility warp.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <tuple>

#include <qkcore/ClassicRand.h>
#include <qkcore/Mobility.h>
#include <qkcore/MobilityTable.h>
#include <qkcore/ShftVects.h>
#include <qkcore/Wvfm.h>
#include <qksynth/SynthTrace.h>

using namespace qkcore;

namespace {

// Clean bands whose dyes (lanes "ACGT") run 0, 2, 4 and 6 scan lines late.
Wvfm offsetRead(int scans)
{
    qksynth::SynthParams p;
    p.scans = scans;
    p.firstBand = 100;
    p.spacing = 12;
    p.sigma = 2.0;
    for (int d = 0; d < 4; ++d) {
        p.dyeOffset[d] = 2.0 * d;
        // Each dye in its own channel, so the offsets are the lanes' own.
        for (int c = 0; c < 4; ++c)
            p.crossTalk[d][c] = d == c ? 1.0 : 0.0;
    }
    return qksynth::toWvfm(qksynth::makeTrace(p));
}

} // namespace

TEST(ShftVect, DifferencesAndNeighbours)
{
    const ShftVect v(TriVect{4, -8, 0});
    EXPECT_EQ(std::make_tuple(v.s(1), v.s(2), v.s(3), v.s(4)), std::make_tuple(4, 0, 8, 8));
    const TriVect t = ShftVect(5, 3, 3, 0).trivec();
    EXPECT_EQ(std::make_tuple(t.t1, t.t2, t.t3), std::make_tuple(2, 0, 3));

    ClassicRand a(0), b(0);
    const ShftVect base(10, 10, 10, 10);
    for (int k = 0; k < 50; ++k) {
        const ShftVect n = base.ralt(a);
        EXPECT_EQ(n.minshft(), 0);
        EXPECT_LE(n.maxshft(), 4);
        const ShftVect again = base.ralt(b);
        EXPECT_EQ(std::make_tuple(n.s(1), n.s(2), n.s(3), n.s(4)),
                  std::make_tuple(again.s(1), again.s(2), again.s(3), again.s(4)));
    }
}

TEST(TriVects, StartTable)
{
    const TriVects& t = TriVects::table();
    ASSERT_EQ(t.len(), 157);
    EXPECT_EQ(std::make_tuple(t[0].t1, t[0].t2, t[0].t3), std::make_tuple(0, 0, 0));
    EXPECT_EQ(std::make_tuple(t[1].t1, t[1].t2, t[1].t3), std::make_tuple(-4, -4, -4));
    EXPECT_EQ(std::make_tuple(t[2].t1, t[2].t2, t[2].t3), std::make_tuple(-4, -4, 0));
    EXPECT_EQ(std::make_tuple(t[156].t1, t[156].t2, t[156].t3), std::make_tuple(24, 24, 24));
    std::set<std::tuple<short, short, short>> seen;
    for (int i = 0; i < 157; ++i)
        seen.insert({t[i].t1, t[i].t2, t[i].t3});
    EXPECT_EQ(seen.size(), 157u);
}

TEST(ShftVects, StartPopulationAroundASeed)
{
    // Seed (5, 3, 3, 0) has the differences (2, 0, 3); each start difference is added to them.
    const ShftVects pop(ShftVect(5, 3, 3, 0));
    ASSERT_EQ(pop.len(), 157);
    const auto shifts = [&](int k) {
        const ShftVect& v = pop.v[static_cast<std::size_t>(k)];
        return std::make_tuple(v.s(1), v.s(2), v.s(3), v.s(4));
    };
    EXPECT_EQ(shifts(0), std::make_tuple(5, 3, 3, 0));
    // (2, 0, 3) + (-4, -4, -4) = (-2, -4, -1): shifts (-7, -5, -1, 0), lifted to a minimum of 0.
    EXPECT_EQ(shifts(1), std::make_tuple(0, 2, 6, 7));
    // (2, 0, 3) + (24, 24, 24) = (26, 24, 27).
    EXPECT_EQ(shifts(156), std::make_tuple(77, 51, 27, 0));
    for (int k = 0; k < 157; ++k) {
        EXPECT_EQ(pop.c[static_cast<std::size_t>(k)].val, 0.0) << k;
        EXPECT_EQ(pop.c[static_cast<std::size_t>(k)].idx, k) << k;
    }
    EXPECT_EQ(std::make_tuple(pop.mni, pop.mxi, pop.loops_), std::make_tuple(0L, 156L, 0L));
}

TEST(Mcalign, UndoesKnownDyeOffsets)
{
    const Wvfm w = offsetRead(2000);
    for (const ShftVect& seed : {ShftVect(), ShftVect(0, 4, 0, 4)}) {
        ClassicRand rng(0);
        const ShftVect s = mcalign(w, seed, rng);
        // Lane k read s(k) lines early lines it up when s(k) + offset(k) is the same for all.
        for (int k = 2; k <= 4; ++k)
            EXPECT_NEAR(s.s(k) - s.s(1), -2 * (k - 1), 1) << k;
        ClassicRand again(0);
        const ShftVect t = mcalign(w, seed, again);
        EXPECT_EQ(std::make_tuple(s.s(1), s.s(2), s.s(3), s.s(4)),
                  std::make_tuple(t.s(1), t.s(2), t.s(3), t.s(4)));
    }
    // No envelope anywhere: the first round ends the search.
    Wvfm flat(2000, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    ClassicRand rng(0);
    const ShftVect s = mcalign(flat, ShftVect(), rng);
    EXPECT_EQ(s.minshft(), 0);
    // Traces shorter than the scored stretch are scored over what they have.
    Wvfm shortRead = offsetRead(400);
    (void)mcalign(shortRead, ShftVect(), rng);
}

TEST(MobilityTable, UndoesKnownDyeOffsets)
{
    const Wvfm w = offsetRead(3000);
    const std::vector<MobCtrlTbl> t = buildMobilityTable(w.pwvfm(), 3000);
    ASSERT_EQ(t.size(), 7u);
    // The table holds each lane back against the others by its dye's offset: the shifts read the
    // other way round from the shift vector's. The first segment (rows 1-150) holds only the first
    // few bands and is left out.
    for (std::size_t i = 1; i < t.size(); ++i)
        for (int k = 1; k < 4; ++k)
            EXPECT_NEAR(t[i].shift[k] - t[i].shift[0], -2 * k, 1) << t[i].begin << " lane " << k + 1;
}

TEST(MobilityTable, TiesGoToTheFirstTripleInSearchOrder)
{
    // Level lanes: every shift triple that scores as many rows adds the same tops in the same
    // order, so the scores tie exactly and the first such triple of the search must win. The
    // reference search (odd steps from -15 to 15) cannot leave all lanes in place; its first
    // triple with the smallest spread is (a, b, c) = (-1, 1, -1), which moves lanes 2 and 4 by
    // one line. The finer searches then find nothing better than no shift.
    const int n = 3000;
    for (const double level : {1.0, 0.1, 937.25}) {
        numkit::DMatrix read(n, 4);
        for (int r = 1; r <= n; ++r)
            for (int lane = 1; lane <= 4; ++lane)
                read[r][lane] = level;
        const std::vector<MobCtrlTbl> t = buildMobilityTable(read, n);
        ASSERT_EQ(t.size(), 7u);
        for (const MobCtrlTbl& s : t)
            EXPECT_EQ(std::make_tuple(s.shift[0], s.shift[1], s.shift[2], s.shift[3]),
                      std::make_tuple(0, 1, 0, 1))
                << level << " at " << s.begin;
    }
    // A sample that is not a number in one lane leaves the search to its row-order sums alone;
    // the table still covers the read.
    numkit::DMatrix read = offsetRead(3000).pwvfm();
    read[1700][2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(buildMobilityTable(read, 3000).size(), 7u);
}

TEST(Mobility, WarpIsRepeatableAndSparesTheTLane)
{
    auto run = [](numkit::IMatrix& shifts) {
        Wvfm w = offsetRead(1200);
        w.bgni(100);
        Mobility m(w, 750);
        EXPECT_FALSE(m.empty());
        EXPECT_EQ(m.scnl(), 750);
        EXPECT_EQ(m.tLane(), 3);
        EXPECT_LE(m.tablelen(), 10);
        ClassicRand rng(0);
        EXPECT_EQ(m.search(rng), 1);
        m.apply(&shifts);
        return w;
    };
    numkit::IMatrix s1(4, 750), s2(4, 750);
    const Wvfm a = run(s1), b = run(s2);
    const Wvfm original = offsetRead(1200);
    bool moved = false;
    for (int i = 1; i <= 750; ++i) {
        EXPECT_EQ(s1[4][i], 0) << i;
        EXPECT_EQ(s1[1][i], s2[1][i]);
        for (int c = 1; c <= 4; ++c)
            ASSERT_EQ(a.sc_la(99 + i, c), b.sc_la(99 + i, c));
        EXPECT_FLOAT_EQ(static_cast<float>(a.sc_la(99 + i, 4)),
                        static_cast<float>(original.sc_la(99 + i, 4)));
        moved = moved || s1[1][i] != 0 || s1[2][i] != 0 || s1[3][i] != 0;
    }
    EXPECT_TRUE(moved);
    // Outside the section nothing changes.
    EXPECT_EQ(a.sc_la(99, 1), original.sc_la(99, 1));
    EXPECT_EQ(a.sc_la(850, 2), original.sc_la(850, 2));
}

TEST(Mobility, EmptyObjectsDoNothing)
{
    Wvfm w = offsetRead(500);
    w.bgni(600); // past the trace
    Mobility m(w, 750);
    EXPECT_TRUE(m.empty());
    ClassicRand rng(0);
    EXPECT_EQ(m.search(rng), 0);
    const Wvfm before = w;
    m.apply();
    m.touchUp();
    EXPECT_EQ(w.sc_la(300, 1), before.sc_la(300, 1));
    testing::internal::CaptureStdout();
    m.debug(-1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("  m_tablelen=   0\n  m_scnl    =   0\n"), std::string::npos) << out;

    // Without "T" every lane may warp.
    Wvfm noT = offsetRead(900);
    noT.lnordr("ACGX");
    noT.bgni(50);
    EXPECT_EQ(Mobility(noT, 750).tLane(), -1);
}

TEST(Mobility, TouchUpKeepsTheTraceLength)
{
    Wvfm w = offsetRead(1200);
    w.bgni(1);
    Mobility m(w, 1200);
    const int rows = w.rows();
    m.touchUp();
    EXPECT_EQ(w.rows(), rows);
}

TEST(ShftVects, Printouts)
{
    ShftVects pop(1);
    pop.v[0] = ShftVect(1, 0, 2, 3);
    pop.c[0] = {12.5, 0};
    pop.loops_ = 4;
    testing::internal::CaptureStdout();
    pop.debug();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\tlen_ = 1\n\t0 ShftVect @ "), std::string::npos) << out;
    EXPECT_NE(out.find(":\ts_: [1,0,2,3]\nCriterion: val=  12.500 idx= 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\tmxi = 0  mni = 0  loops_=4\n"), std::string::npos) << out;
    testing::internal::CaptureStdout();
    TriVect{1, -2, 3}.debug();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TriVect: [1,-2,3]\n");
}
