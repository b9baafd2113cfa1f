// BasecallTest.cpp -- basecall's read start and end on whole waveforms, its preprocessing by data
// source, and its separation-matrix estimate.
#include <older/CalcSST.h>
#include <qkcore/TestOptions.h>
#include <qkcore/Wvfm.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qkcore;

namespace {

Wvfm constantTrace(int rows, Wvfm::DATASRC ds, double value)
{
    Wvfm w(rows, 4, "ACGT", ds, Wvfm::MAX_INTEGRAL);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= 4; ++j)
            w.sc_la_set(i, j, value);
    w.bgni(1);
    w.endi(rows);
    return w;
}

// Gaussian bands 12 rows apart from row `first` to row `last`, each in one lane (lanes in turn,
// heights varying a little), on a constant floor.
Wvfm bandedRead(int rows, int first, int last)
{
    Wvfm w = constantTrace(rows, Wvfm::QVTX, 20.0);
    int band = 0;
    for (int p = first; p <= last; p += 12, ++band) {
        const int lane = 1 + band % 4;
        const double height = 800.0 + 300.0 * ((band * 7) % 5) / 4.0;
        for (int k = -5; k <= 5; ++k)
            w.sc_la_set(p + k, lane, w.sc_la(p + k, lane) + height * std::exp(-k * k / (2.0 * 2.5 * 2.5)));
    }
    w.bgni(1);
    w.endi(rows);
    return w;
}

} // namespace

TEST(Basecall, GivenBoundsOnlyInsideTheTrace)
{
    // Bounds inside the trace are taken with their reference pair; an end at the last scan line
    // starts the search (qkprev would take it), which on an empty trace finds no envelope.
    Wvfm w(6000, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    w.bgni(100);
    w.endi(5000);
    ASSERT_EQ(w.bgnEnd(TestOptions{}), 1);
    int a = 0, b = 0;
    w.resol(a, b);
    EXPECT_EQ(w.obgni(), 100);
    EXPECT_EQ(w.oendi(), 5000);
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 2550);
    w.refPair(a, b);
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 2550);
    EXPECT_EQ(w.sstBgn(), 1080);
    EXPECT_EQ(w.sstEnd(), 3040);

    for (const int end : {6000, 100}) {
        Wvfm search(6000, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
        search.bgni(100);
        search.endi(end);
        EXPECT_EQ(search.bgnEnd(TestOptions{}), 0) << end;
        EXPECT_EQ(search.status(), Wvfm::STS_NO_PEAKS);
    }
}

TEST(Basecall, FindsTheReadOfABandedTrace)
{
    Wvfm w = bandedRead(7000, 1000, 6000);
    ASSERT_EQ(w.bgnEnd(TestOptions{}), 1) << w.status();
    EXPECT_GE(w.obgni(), 990);
    EXPECT_LE(w.obgni(), 1500);
    EXPECT_GE(w.oendi(), 5500);
    EXPECT_LE(w.oendi(), 6010);
    EXPECT_EQ(w.bgni(), w.obgni());
    EXPECT_EQ(w.endi(), w.oendi());
    int start = 0, point = 0;
    w.refPair(start, point);
    EXPECT_EQ(start, w.obgni());
    EXPECT_EQ(point, (6 * w.obgni() + 4 * w.oendi()) / 10);
}

TEST(Basecall, PreprocessingFollowsTheDataSource)
{
    // Only the instrument's own source looks for the read (an empty trace has none); the first
    // source is baselined here, where qkprev would look for the read too.
    TestOptions opt;
    Wvfm own = constantTrace(600, Wvfm::QVTX, 0.0);
    EXPECT_EQ(own.preproc(opt), 0);
    Wvfm first = constantTrace(120, Wvfm::ABI, 37.5);
    ASSERT_EQ(first.preproc(opt), 1);
    EXPECT_EQ(first.bgni(), 2);
    EXPECT_EQ(first.endi(), 119);
    EXPECT_EQ(first.sc_la(60, 3), 2.220446049250313e-16);
    Wvfm gray = constantTrace(120, Wvfm::DAr3, 63);
    gray.sc_la_set(50, 1, 255);
    ASSERT_EQ(gray.preproc(opt), 1);
    EXPECT_NEAR(gray.sc_la(60, 1), 0.20448620579893417, 1e-12);
}

TEST(Basecall, SeparationMatrixFromTheBandsOfTheRead)
{
    // Bands each in one lane (any lane gain) leave nothing to separate: the identity. The stretch
    // looked at runs from the reference start (given bounds 100 and 700: rows 220..460).
    Wvfm w = bandedRead(800, 120, 680);
    for (int i = 1; i <= 800; ++i)
        for (int lane = 1; lane <= 4; ++lane)
            w.sc_la_set(i, lane, (w.sc_la(i, lane) - 20.0) * lane);
    w.bgni(100);
    w.endi(700);
    ASSERT_EQ(w.bgnEnd(TestOptions{}), 1);
    ASSERT_EQ(w.sstBgn(), 220);
    ASSERT_EQ(w.sstEnd(), 460);
    // A band of all four lanes outside the stretch changes nothing.
    for (int lane = 1; lane <= 4; ++lane)
        w.sc_la_set(600, lane, 5000.0);
    const CalcSST identity(w);
    ASSERT_EQ(identity.status(), 1);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_NEAR(identity.m(r, c), r == c ? 1.0 : 0.0, 1e-5) << r << c;

    // Without bands of the fourth lane the lanes cannot be told apart.
    for (int i = 1; i <= 800; ++i)
        w.sc_la_set(i, 4, 0.0);
    EXPECT_EQ(CalcSST(w).status(), 0);
}
