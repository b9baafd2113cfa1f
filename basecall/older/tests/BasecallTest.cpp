// BasecallTest.cpp -- basecall's read start and end on whole waveforms, its preprocessing by data
// source, and its separation-matrix estimate.
#include <older/CalcSST.h>
#include <qkcore/TestOptions.h>
#include <qkcore/Wvfm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    // The start is recorded, not taken; the end becomes the last row worked on.
    EXPECT_EQ(w.bgni(), 1);
    EXPECT_EQ(w.endi(), w.oendi());
    int start = 0, point = 0;
    w.refPair(start, point);
    EXPECT_EQ(start, w.obgni());
    EXPECT_EQ(point, (6 * w.obgni() + 4 * w.oendi()) / 10);
}

TEST(Basecall, PreprocessingGoesOnFromTheReadFound)
{
    // The search only records the read; preprocessing narrows its rows to it (and then moves
    // each end in by one row).
    Wvfm w = bandedRead(7000, 1000, 6000);
    TestOptions opt;
    ASSERT_EQ(w.preproc(opt), 1) << w.status();
    EXPECT_GE(w.obgni(), 990);
    EXPECT_EQ(w.bgni(), w.obgni() + 1);
    EXPECT_EQ(w.endi(), w.oendi() - 1);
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

// Bands with cross-talk into the other lanes, each lane with its own asymmetric shape, so that the
// smoothing weights, the dye's lane and the product y.z^T all change the result. The expected
// matrix is worked out here in doubles from the estimate's definition.
TEST(Basecall, SeparationMatrixOfBandsWithCrossTalk)
{
    Wvfm w = bandedRead(800, 120, 680);
    w.bgni(100);
    w.endi(700);
    ASSERT_EQ(w.bgnEnd(TestOptions{}), 1);
    ASSERT_EQ(w.sstBgn(), 220);
    ASSERT_EQ(w.sstEnd(), 460);
    for (int i = 200; i <= 480; ++i)
        for (int lane = 1; lane <= 4; ++lane)
            w.sc_la_set(i, lane, 0.0);
    const double own[5] = {2, 6, 10, 5, 1}; // the dye's lane, rows p-2..p+2
    const double other[5] = {1, 4, 5, 6, 2}; // the lanes it leaks into
    const double weights[5] = {1.0 / 16, 1.0 / 4, 3.0 / 8, 1.0 / 4, 1.0 / 16};
    using Vec = std::array<double, 4>;
    std::vector<Vec> xs;
    int band = 0;
    for (int p = 230; p <= 450; p += 20, ++band) {
        const int dye = band % 4;
        const double h = 100.0 + 37.0 * band;
        Vec x{};
        for (int lane = 0; lane < 4; ++lane) {
            const double leak = lane == dye ? 1.0 : 0.05 + 0.06 * ((lane + 3 * dye + band) % 5);
            const double* shape = lane == dye ? own : other;
            for (int k = 0; k < 5; ++k) {
                w.sc_la_set(p + k - 2, lane + 1, h * leak * shape[k]);
                x[static_cast<std::size_t>(lane)] += weights[k] * h * leak * shape[k];
            }
        }
        xs.push_back(x);
    }
    // G = sum x.x^T, inverted by elimination with partial pivoting.
    double a[4][8] = {};
    for (const Vec& x : xs)
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c)
                a[r][c] += x[r] * x[c];
    for (int r = 0; r < 4; ++r)
        a[r][4 + r] = 1.0;
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        std::swap(a[c], a[pivot]);
        const double d = a[c][c];
        for (double& v : a[c])
            v /= d;
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                const double f = a[r][c];
                for (int k = 0; k < 8; ++k)
                    a[r][k] -= f * a[c][k];
            }
    }
    double sum[4][4] = {};
    for (const Vec& x : xs) {
        Vec y{};
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c)
                y[r] += a[r][4 + c] * x[c];
        const auto dye = static_cast<std::size_t>(std::max_element(y.begin(), y.end()) - y.begin());
        for (std::size_t r = 0; r < 4; ++r)
            sum[r][dye] += y[r] * x[dye];
    }
    const double quarter = (sum[0][0] + sum[1][1] + sum[2][2] + sum[3][3]) / 4;

    const CalcSST estimate(w);
    ASSERT_EQ(estimate.status(), 1);
    double offDiagonal = 0;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            const double expected = sum[r - 1][c - 1] / quarter;
            EXPECT_NEAR(estimate.m(r, c), expected, 1e-4 + 1e-4 * std::fabs(expected)) << r << c;
            if (r != c)
                offDiagonal += std::fabs(expected);
        }
    // The case is no identity in disguise.
    EXPECT_GT(offDiagonal, 0.05);
}
