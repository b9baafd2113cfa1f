// Tests of the annotation record: defaults, tables, deep copy and the two measurements.
#include <gtest/gtest.h>

#include <cmath>

#include <qkcore/Annotate.h>

using namespace qkcore;

TEST(Annotate, FreshRecordDefaults)
{
    Annotate a;
    float q = 0, lanes[4] = {};
    a.getSpecSepQual(q, lanes);
    EXPECT_FLOAT_EQ(q, 9.9f);
    EXPECT_FLOAT_EQ(lanes[3], 9.9f);
    EXPECT_EQ(a.getPsdSz(), 256);
    int n = 0;
    EXPECT_EQ(a.getPsd1(n), nullptr);
    EXPECT_EQ(n, 129);
    EXPECT_EQ(a.getCurrent(), nullptr);
    EXPECT_EQ(a.getTrace(Annotate::TR_BASELINE), nullptr);
}

TEST(Annotate, ScanLineCountsIgnoreOutOfRangeStages)
{
    Annotate a;
    a.setNScnl(static_cast<Annotate::TAxisChg>(8), 5);
    a.setNScnl(Annotate::TAX_QUALCAL, 77);
    int n = 9;
    a.getNScnl(static_cast<Annotate::TAxisChg>(-1), n);
    EXPECT_EQ(n, 0);
    a.getNScnl(Annotate::TAX_QUALCAL, n);
    EXPECT_EQ(n, 77);
}

TEST(Annotate, CurrentFixTableGrowsAndCopiesDeep)
{
    Annotate a;
    for (int i = 0; i < 10; ++i)
        a.recordCurrFix(i, i + 5, 3, 4);
    EXPECT_EQ(a.currFixCapacity(), 10);
    a.recordCurrFix(100, 200, 30, 40);
    EXPECT_EQ(a.currFixCapacity(), 20);
    EXPECT_EQ(a.getNumCurrFix(), 11);
    Annotate b = a;
    a.release();
    long bg = 0, en = 0;
    int nl = 0, ol = 0;
    b.getCurrFix(10, bg, en, nl, ol);
    EXPECT_EQ(bg, 100);
    EXPECT_EQ(ol, 40);
    nl = -7;
    b.getCurrFix(11, bg, en, nl, ol); // out of range: untouched
    EXPECT_EQ(nl, -7);
}

TEST(Annotate, TracesSurviveUnchangedDimensionAndCopy)
{
    Annotate a;
    a.setMtrxDim(5, 4);
    numkit::DMatrix m(5, 4);
    m[3][2] = 42;
    a.setTraces(Annotate::TR_SPECSEP, m);
    a.setMtrxDim(5, 4);
    ASSERT_NE(a.getTrace(Annotate::TR_SPECSEP), nullptr);
    EXPECT_EQ((*a.getTrace(Annotate::TR_SPECSEP))[3][2], 42);
    numkit::FVector c(5);
    c[5] = 1.5f;
    a.setCurrent(c);
    a.setWZlen(2);
    a.setWZData(1, 501, 1000, 1, 2, 3, 4, 5, 6, 7, 8);
    a.setWZData(2, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9); // outside the table: ignored
    const MobCtrlTbl mob[2] = {{1, 100, {0, 1, 2, 3}}, {101, 200, {1, 1, 1, 1}}};
    a.setMobTbl(mob, 2);
    Annotate b;
    b = a;
    a.release();
    EXPECT_EQ((*b.getTrace(Annotate::TR_SPECSEP))[3][2], 42);
    EXPECT_FLOAT_EQ((*b.getCurrent())[5], 1.5f);
    int v[10] = {};
    b.getWZData(1, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    EXPECT_EQ(v[0], 501);
    EXPECT_EQ(v[9], 8);
    MobCtrlTbl e;
    b.getMobTblEntry(1, e);
    EXPECT_EQ(e.begin, 101);
    EXPECT_EQ(b.getMobTblLen(), 2);
}

namespace {
// Rows where each lane dominates in turn, with a fixed cross-talk of 0.1 into the next lane.
numkit::DMatrix crossTalkTrace(int rows, int silentLane)
{
    numkit::DMatrix t(rows, 4);
    for (int r = 1; r <= rows; ++r) {
        int lane = (r - 1) % 4 + 1;
        if (lane == silentLane)
            lane = lane % 4 + 1;
        const double h = 100.0 + r;
        t[r][lane] = h;
        t[r][lane % 4 + 1] += 0.1 * h;
    }
    return t;
}
} // namespace

TEST(Annotate, QualifySstMeasuresCrossTalk)
{
    Annotate a;
    a.qualifySST(crossTalkTrace(400, 0), 1, 400);
    float q = 0, lanes[4] = {};
    a.getSpecSepQual(q, lanes);
    // Pattern rows e_i + 0.1 e_(i+1): each overlaps two others by 0.1, so s(i) = 0.02.
    EXPECT_NEAR(lanes[0], std::sqrt(0.02), 1e-6);
    EXPECT_NEAR(q, std::sqrt(0.08), 1e-6);
    Annotate b;
    b.qualifySST(crossTalkTrace(400, 3), 1, 400); // lane 3 never the largest
    b.getSpecSepQual(q, lanes);
    EXPECT_FLOAT_EQ(q, 9.99f);
    EXPECT_FLOAT_EQ(lanes[2], 9.9f);
}

TEST(Annotate, MeasRawResFindsWidthAndSpacing)
{
    // Gaussian peaks every 20 scan lines, sigma 2, in rotating lanes.
    const int rows = 600;
    numkit::DMatrix t(rows, 4);
    for (int c = 20; c < rows; c += 20)
        for (int r = 1; r <= rows; ++r) {
            const double d = r - c;
            t[r][(c / 20) % 4 + 1] += 1000.0 * std::exp(-d * d / 8.0);
        }
    Annotate a;
    a.measRawRes(t, 1, rows);
    ASSERT_GT(a.getFwhmGapBpLen(), 20);
    float fwhm = 0;
    int gap = 0, pos = 0;
    a.getFwhmGapBp(10, fwhm, gap, pos);
    EXPECT_EQ(gap, 20);
    EXPECT_EQ(pos % 20, 0);
    // Half maximum of a Gaussian with sigma 2 lies 2.35 lines out: 2 + 2 + 2 counted rows.
    EXPECT_NEAR(fwhm, 6.0f, 0.01f);
    Annotate shortRead;
    shortRead.measRawRes(t, 1, 150); // too short for the threshold window
    EXPECT_EQ(shortRead.getFwhmGapBpLen(), 0);
}
