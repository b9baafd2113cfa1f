// Tests of the waveform: construction, copying, envelope, sorting, appending, status texts, print.
#include <gtest/gtest.h>

#include <qkcore/Wvfm.h>

using namespace qkcore;

namespace {
// Each sample is 10 * row + lane, so 72 is row 7, lane 2. Lane 4 is the highest in each row, which
// makes the unshifted envelope 10 * row + 4.
Wvfm filled(int rows)
{
    Wvfm w(rows, 4, "acgt", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= 4; ++j)
            w.sc_la_set(i, j, 10.0 * i + j);
        w.setCurr(i, static_cast<float>(i));
    }
    return w;
}
} // namespace

TEST(Wvfm, ConstructionDefaults)
{
    Wvfm e;
    EXPECT_EQ(e.status(), Wvfm::STS_NO_SIZE);
    EXPECT_EQ(e.smplRate(), Wvfm::INTERP_BY_2);
    EXPECT_EQ(e.getCurr(3), 0.0f);
    EXPECT_EQ(e.getAnnotation(), nullptr);
    // Seven columns are asked for and four are made; the seven lane letters are cut to five and
    // put in upper case.
    Wvfm w(5, 7, "acgtxyz", Wvfm::QVTX, Wvfm::MIN_XBANDING);
    EXPECT_EQ(w.status(), Wvfm::STS_INITD);
    EXPECT_EQ(w.cols(), 4);
    EXPECT_EQ(w.bgni(), 1);
    EXPECT_EQ(w.endi(), 5);
    EXPECT_STREQ(w.lnordr(), "ACGTX");
    EXPECT_EQ(w.sc_la(5, 4), 0.0);
    // The matrix starts as the identity, four values to a row: element 5 is row 2, column 2, and
    // element 4 is row 2, column 1.
    EXPECT_EQ(w.ssm()[5], 1.0);
    EXPECT_EQ(w.ssm()[4], 0.0);
    w.annotate(1);
    EXPECT_NE(w.getAnnotation(), nullptr);
}

TEST(Wvfm, CopyResetsReadIndicesAndIsDeep)
{
    Wvfm w = filled(1000);
    w.bgni(100);
    w.endi(900);
    w.envelope(ShftVect());
    Wvfm c;
    c = w;
    EXPECT_EQ(c.bgni(), 1);
    EXPECT_EQ(c.endi(), 1000);
    // Changing the source after the copy must not reach c, which still holds 10 * 7 + 2.
    w.sc_la_set(7, 2, -1);
    EXPECT_EQ(c.sc_la(7, 2), 72);
    EXPECT_EQ(c.getCurr(1000), 1000.0f);
    EXPECT_STREQ(c.lnordr(), "ACGT");
    EXPECT_EQ(c.envv(10), 104);
}

TEST(Wvfm, EnvelopeBuzzAndCrossBand)
{
    struct Case {
        double v[4];
        double env, xbnd;
        float buzz;
        int lane;
    } cases[] = {
        {{3, 5, 1, 3}, 5, 5.0 / 3.0, 1.0f, 2},
        {{4, 0, 1, 4}, 4, 1.0, 0.5f, 4}, // equal top two: later sorted lane is highest
        {{9, 0, 0, 0}, 9, 2.0, 0.0f, 1}, // no second: ratio clamped to 2
        {{0.05, 0, 0, 0}, 0.05, 2.0, 0.0f, 1},
    };
    for (const auto& c : cases) {
        // Only row 2 gets values. In the first case the highest is 5 in lane 2 and the next is 3,
        // so the cross-band ratio is 5/3.
        Wvfm w(3, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
        for (int j = 1; j <= 4; ++j)
            w.sc_la_set(2, j, c.v[j - 1]);
        w.envelope(ShftVect());
        EXPECT_FLOAT_EQ(static_cast<float>(w.envv(2)), static_cast<float>(c.env));
        EXPECT_NEAR(w.xbnd(2), c.xbnd, 1e-6);
        EXPECT_FLOAT_EQ(w.buzz(2), c.buzz);
        EXPECT_EQ(w.envi(2), c.lane);
    }
}

TEST(Wvfm, EnvelopeWithShiftsLeavesLeadingRowsZero)
{
    Wvfm w = filled(10);
    // Row r reads each lane at r minus its shift. Lane 2, shifted by 2, would need rows -1 and 0
    // for the first two rows, so those stay zero.
    w.envelope(ShftVect(0, 2, 1, 0));
    EXPECT_EQ(w.envv(2), 0);
    EXPECT_EQ(w.envi(1), 0);
    // Row 3 reads lane 1 at 3, lane 2 at 1, lane 3 at 2, lane 4 at 3: 31, 12, 23, 34.
    EXPECT_EQ(w.envv(3), 34);
    EXPECT_EQ(w.envi(3), 4);
    // A negative shift must not read past the last row.
    w.envelope(ShftVect(-2, 0, 0, 0));
    EXPECT_EQ(w.envv(10), 0);
    // Lane 1 is read at row 10 and gives 101, above the 84 of lane 4 at row 8. Row 8 is the last
    // row for which this shift stays inside the data.
    EXPECT_EQ(w.envv(8), 101); // lane 1 read two rows later
    // sumEnvLite() takes its own shifts, so the envelope just computed with -2 has no effect on
    // the sum.
    EXPECT_DOUBLE_EQ(w.sumEnvLite(ShftVect(), 1, 3), 14 + 24 + 34);
}

TEST(Wvfm, SortAndAppend)
{
    Wvfm w(6, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int i = 1; i <= 6; ++i)
        w.sc_la_set(i, 1, 7 - i);
    w.sort();
    EXPECT_EQ(w.sc_la(1, 1), 1);
    EXPECT_EQ(w.sc_la(6, 1), 6);
    Wvfm a = filled(5), b = filled(8);
    // This limits what append() takes from b: its rows 4 to 6 follow three rows of a, giving six
    // rows although b has eight.
    b.endi(6);
    a.append(b, 3, 4); // a's rows 1..3, then b's rows 4..6
    EXPECT_EQ(a.rows(), 6);
    EXPECT_EQ(a.bgni(), 1);
    EXPECT_EQ(a.endi(), 6);
    EXPECT_EQ(a.sc_la(3, 1), 31);
    EXPECT_EQ(a.sc_la(4, 1), 41);
    EXPECT_EQ(a.sc_la(6, 4), 64);
    EXPECT_EQ(a.getCurr(6), 6.0f);
    // envelope() was not called on a or b, so this value shows that append() computes the envelope
    // itself.
    EXPECT_EQ(a.envv(6), 64);
}

TEST(Wvfm, StatusNamesAndCodes)
{
    Wvfm w;
    struct Case {
        Wvfm::Status s;
        const char* name;
        int major, minor;
        const char* text;
    } cases[] = {
        {Wvfm::STS_INITD, "STS_INITD", 0, 0, "No problem(s)"},
        {Wvfm::STS_IFILE_UN, "STS_IFILE_UN", 6, 5, "Archaic class access (circa 1996)"},
        {Wvfm::STS_SST_BADMTRX, "STS_SST_BADMTRX", 4, 5,
         "Spec separation matrix has a diagonal element below 0.7"},
        {static_cast<Wvfm::Status>(20), "STS_UNKNOWN!", -1, -1, "Unknown class status"},
    };
    for (const auto& c : cases) {
        w.status(c.s);
        // The starting zeros are overwritten even for the unknown status 20, which reports -1 for
        // both codes.
        int major = 0, minor = 0;
        const char* text = nullptr;
        w.majorMinorCode(major, minor, text);
        EXPECT_STREQ(w.errmsg(), c.name);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(Wvfm, DebugPrintsHeaderMatrixAndRows)
{
    Wvfm w = filled(5);
    testing::internal::CaptureStdout();
    w.debug("after load");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("  after load\n\trows=5 cols=4 bgni=1 endi=5 method=MAX_INTEGRAL\n"
                       "datasrc: [QVTX]\nlnordr:  [ACGT]\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("specsep: Calculated? Yes\n   1.000000  0.000000  0.000000  0.000000 \n"),
              std::string::npos);
    EXPECT_NE(out.find("   2  21.00  22.00  23.00  24.00   2.00\n"), std::string::npos);
    // An empty waveform has no samples to print, and debug() must say so without reading any.
    Wvfm e;
    testing::internal::CaptureStdout();
    e.debug();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("  pm = (null)\n"), std::string::npos);
}

TEST(Wvfm, DebugOfASquareWaveformPrintsColumnsWithTheCurrent)
{
    // With rows at most cols each printed line i takes rows 1 to 4 of column i; the current stays
    // the current of scan line i.
    Wvfm w = filled(4);
    testing::internal::CaptureStdout();
    w.debug();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("   2  12.00  22.00  32.00  42.00   2.00\n"), std::string::npos) << out;
}
