// Tests of the band records, their splice and scaling, and the spacing model's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <qkcore/BandStat.h>
#include <qkcore/Zvm.h>

using namespace qkcore;

namespace {

// Records numbered 1..n at positions base + 10 k, spanning 4 lines either side.
BandStatArray numbered(int n, int base, char call)
{
    BandStatArray a;
    // A gtest ASSERT returns without a value, so it only compiles in a void function; this helper
    // returns an array and has to use EXPECT.
    EXPECT_EQ(a.init(n), n);
    for (int k = 0; k < n; ++k) {
        // Record numbers count from 1 while array indexes count from 0.
        a.ntnr(k, k + 1);
        a.posn(k, base + 10 * k);
        a.bbgn(k, base + 10 * k - 4);
        a.bend(k, base + 10 * k + 4);
        a.call(k, call);
    }
    return a;
}

} // namespace

TEST(BandStat, DefaultsAndStadenScale)
{
    const BandStat b;
    EXPECT_EQ(b.call(), 'X');
    EXPECT_EQ(b.iubc(), '\0');
    EXPECT_EQ(b.qual(), 0.5f);
    EXPECT_EQ(b.xbnd(), 1.0f);
    EXPECT_EQ(b.buzz(), 1.0f);
    EXPECT_EQ(b.lgap(), 0.5f);
    EXPECT_EQ(b.sgap(), 0.5f);
    // With the 99 expected further down for a quality of 1.0, this pins two points of the scale:
    // 0.5 gives 50, yet 1.0 gives 99 and not 100.
    EXPECT_EQ(b.StadenQual(), 50.0f);
    // Filled with nonzero values, so the zero sum below can only come from gquad overwriting them.
    float q[4] = {9, 9, 9, 9};
    b.gquad(q);
    EXPECT_EQ(q[0] + q[1] + q[2] + q[3], 0.0f);

    BandStatArray a;
    ASSERT_EQ(a.init(2), 2);
    const float in[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    a.squad(1, in);
    a.qual(1, 1.0f);
    float out[4];
    a.quad(1, out);
    EXPECT_EQ(out[3], 0.4f);
    EXPECT_EQ(a.StadenQual(1), 99.0f);
    a.bbgn(1, 7);
    a.bend(1, 12);
    // Both end lines count: 12 - 7 + 1 = 6.
    EXPECT_EQ(a.band(1).awid(), 6);
    EXPECT_EQ(a.declen(), 1);
    EXPECT_EQ(a.init(-3), 0);
}

TEST(BandStatArray, AppendSplicesAndRenumbersTheFollowingSegment)
{
    BandStatArray a = numbered(12, 100, 'A');
    const BandStatArray o = numbered(10, 7, 'C');
    // The first 5 records of a stay, and o follows from its third record (j counts from 1, so
    // index 2): 5 + 8 = 13 records.
    ASSERT_EQ(a.append(o, 5, 3), 1);
    ASSERT_EQ(a.len(), 13);
    // The shift puts o's first copied record, at 27, on the position of the a record it replaces,
    // at 150, so everything copied moves by 123.
    const int d = 150 - 27; // record 5 of a, record 2 of o
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a.call(k), 'A');
        EXPECT_EQ(a.posn(k), 100 + 10 * k);
    }
    for (int k = 5; k < 13; ++k) {
        SCOPED_TRACE(k);
        const int from = k - 3; // o's record
        EXPECT_EQ(a.call(k), 'C');
        EXPECT_EQ(a.ntnr(k), k + 1);
        EXPECT_EQ(a.posn(k), o.posn(from) + d);
        EXPECT_EQ(a.bbgn(k), o.bbgn(from) + d);
        EXPECT_EQ(a.bend(k), o.bend(from) + d);
    }
    EXPECT_EQ(a.posn(5), 150);

    // Indexes outside either array (j < 1 would read o's record -1) leave the array as it was.
    for (const auto& [i, j] : {std::pair{-1, 1}, {13, 1}, {0, 0}, {0, 11}}) {
        SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
        EXPECT_EQ(a.append(o, i, j), 0);
        EXPECT_EQ(a.len(), 13);
        EXPECT_EQ(a.posn(12), o.posn(9) + d);
    }

    // Appending an array to itself reads the old records.
    BandStatArray s = numbered(4, 0, 'G');
    // Records 0 and 1 stay and all four old records follow, moved by 20 - 0 = 20. The last one, at
    // 30, therefore ends at 50.
    ASSERT_EQ(s.append(s, 2, 1), 1);
    ASSERT_EQ(s.len(), 6);
    EXPECT_EQ(s.posn(2), 20);
    EXPECT_EQ(s.posn(5), 50);
    EXPECT_EQ(s.ntnr(5), 6);
}

TEST(BandStatArray, ResamplingScalesPositionsAndTruncatesTowardZero)
{
    BandStatArray a;
    ASSERT_EQ(a.init(2), 2);
    a.posn(0, 7);
    a.bbgn(0, 5);
    a.bend(0, 9);
    a.posn(1, -3);
    // Halving gives 7 to 3, 5 to 2 and 9 to 4; -3 becomes -1, where rounding down would give -2.
    a.dnSmpl(2);
    EXPECT_EQ(a.posn(0), 3);
    EXPECT_EQ(a.bbgn(0), 2);
    EXPECT_EQ(a.bend(0), 4);
    EXPECT_EQ(a.posn(1), -1);
    // Scaling up does not bring back the lost remainder: 7 became 3 and now becomes 9.
    a.upSmpl(3);
    EXPECT_EQ(a.posn(0), 9);
    EXPECT_EQ(a.posn(1), -3);
    a.dnSmpl(0); // no factor: unchanged
    a.upSmpl(0);
    EXPECT_EQ(a.posn(0), 9);

    BandStatArray copy(a);
    // Emptying the source after copying shows that the copy holds its own records.
    a.init(0);
    EXPECT_EQ(copy.len(), 2);
    EXPECT_EQ(copy.posn(0), 9);
}

TEST(BandStatArray, DebugPrintsHeaderAndOneLinePerRecord)
{
    BandStatArray a = numbered(1, 30, 'T');
    a.hght(0, 0.25f);
    testing::internal::CaptureStdout();
    a.debug();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string header =
        " nt# bbgn bmid bend  hght  lowv xbnd buzz  shap  widt  lgap  sgap qual I snr seq\n";
    const std::string line =
        "   1   26   30   34  0.25  0.00 1.00 1.00  0.00  0.00  0.50  0.50 0.50 0 0.0 T\n";
    // The first line carries an address that changes from run to run, so it is cut off here and
    // only its fixed prefix is checked below.
    EXPECT_EQ(out.substr(out.find('\n') + 1), header + line);
    EXPECT_EQ(out.rfind("BandStatArray @ 0x", 0), 0u);
}

TEST(Zvm, BandwidthTableHoldsThePrintedRows)
{
    const int fluor[33] = {175, 175, 175, 175, 175, 175, 160, 140, 124, 112, 102, 93, 86, 80, 75, 70, 66,
                           62,  59,  56,  53,  51,  49,  47,  45,  43,  41,  40,  39, 37, 36, 35, 34};
    const int other[33] = {200, 200, 200, 200, 200, 195, 167, 146, 130, 117, 106, 97, 90, 84, 78, 73, 69,
                           65,  62,  58,  56,  53,  51,  49,  47,  45,  43,  42,  40, 39, 38, 37, 35};
    const Zvm f(1), o(0);
    for (int k = 1; k <= 33; ++k) {
        SCOPED_TRACE(k);
        // The table is read from index 1, the expected arrays from 0.
        EXPECT_EQ(f.bwlut(k), fluor[k - 1]);
        EXPECT_EQ(o.bwlut(k), other[k - 1]);
    }
    EXPECT_EQ(f.minShare(), 1.0);
    EXPECT_EQ(f.minLane(), 0);
    EXPECT_EQ(f.gaussBw(), 0);
    EXPECT_EQ(f.laneRef(4), 0.0);
    EXPECT_EQ(f.remune(), 1);
}

TEST(Zvm, LifterAndFrequencyTablesAreMirroredOverTheTransform)
{
    const Zvm z(0); // lifter rises from bin 13 to bin 23
    const numkit::DVector& L = z.lifter();
    const numkit::DVector& W = z.omega2();
    EXPECT_EQ(L[1], 0.0);
    EXPECT_EQ(L[12], 0.0);
    // Bins 13, 18 and 23 are the start, middle and end of the rise and may carry rounding error;
    // the flat parts either side must be exact.
    EXPECT_NEAR(L[13], 0.0, 1e-15);
    EXPECT_NEAR(L[18], 0.5, 1e-15);
    EXPECT_NEAR(L[23], 1.0, 1e-15);
    EXPECT_EQ(L[24], 1.0);
    EXPECT_EQ(L[1025], 1.0);
    // Bin k pairs with 2050 - k, so 2 matches 2048 and 1024 matches 1026. Bins 1 and 1025 have no
    // partner.
    for (int k = 2; k <= 1024; ++k)
        ASSERT_EQ(L[2050 - k], L[k]) << k;
    const double step = 2 * std::numbers::pi / 2048;
    EXPECT_EQ(W[1], 0.0);
    // Bin k holds the square of (k - 1) steps up to bin 1025, then the values fold back, so bin
    // 2048 equals bin 2.
    EXPECT_DOUBLE_EQ(W[2], step * step);
    EXPECT_DOUBLE_EQ(W[1024], std::pow(1023 * step, 2));
    EXPECT_DOUBLE_EQ(W[1025], std::pow(1024 * step, 2));
    EXPECT_DOUBLE_EQ(W[2048], step * step);

    // Built with the other table, whose entry 12 is 93, so reading 97 afterwards proves the
    // assignment replaced it.
    Zvm copy(1);
    copy = z;
    EXPECT_EQ(copy.bwlut(12), 97);
    EXPECT_EQ(copy.lifter()[18], L[18]);
}
