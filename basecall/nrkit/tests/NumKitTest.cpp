// Tests of the numerical kit against values computed once with numpy 1.24 and scipy 1.10.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <numkit/Fft.h>
#include <numkit/GaussJordan.h>
#include <numkit/Lu.h>
#include <numkit/Matrix.h>
#include <numkit/SavGol.h>
#include <numkit/Spline.h>
#include <numkit/Vector.h>

using namespace numkit;

// Checks the numerical kit through its public calls, comparing results with fixed reference values
// or with an expected failure result. Every test builds its own inputs, so none depends on the
// order of running. Reference tables are ordinary 0-based arrays, and the loops shift them by one
// into the kit's 1-based vectors and matrices. The linear solvers and the transform overwrite
// their arguments, so results are read back from the arrays passed in.
TEST(NumKitContainers, OneBasedIndexingAndDeepCopy)
{
    DMatrix m(3, 2);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j)
            m[i][j] = 10 * i + j;
    // The copy must be made before m changes: c[3][2] then still holds 10 * 3 + 2 = 32, where
    // shared storage would show 0.
    DMatrix c = m;
    m[3][2] = 0;
    EXPECT_EQ(c[3][2], 32);
    EXPECT_EQ(c(1, 1), 11);
    EXPECT_EQ(c[2][1], 21);
    DVector v(0, 4);
    EXPECT_EQ(v.size(), 5);
    v[4] = 7;
    EXPECT_EQ(v.data()[4], 7);
    DVector bad;
    EXPECT_FALSE(bad.tryResize(1, -5));
    EXPECT_TRUE(bad.empty());
}

TEST(NumKitContainersDeathTest, HugeAllocationEndsWithExitCode1)
{
    // The statement runs in a child process, so its exit does not end the test program, and the
    // text is matched against the child's stderr. With a 64-bit long the request is 2^61 - 1
    // doubles, just under 2^64 bytes, which no allocation can satisfy.
    EXPECT_EXIT(
        {
            DVector v(1, std::numeric_limits<long>::max() / 4);
            (void)v;
        },
        testing::ExitedWithCode(1), "numkit run-time error");
}

TEST(NumKitFft, MatchesNumpyInBothDirections)
{
    const double re[8] = {1, 2, 0, -1, 3, 0.5, 2, -2};
    const double im[8] = {0, 1, 0, 0, -1, 2, 0, 1};
    // numpy.fft.fft (exponent -) and numpy.fft.ifft * 8 (exponent +) of the points above.
    const double fwdRe[8] = {5.5, -3.060660171779821, 4, -3.767766952966369,
                             6.5, -0.939339828220179, 0, -0.232233047033631};
    const double fwdIm[8] = {3,  1.232233047033631, -6.5, -2.767766952966369,
                             -5, 4.767766952966369, 4.5,  0.767766952966369};
    for (int sign : {-1, 1}) {
        SCOPED_TRACE(sign);
        DVector d(16);
        for (int i = 0; i < 8; ++i) {
            d[2 * i + 1] = re[i];
            d[2 * i + 2] = im[i];
        }
        ASSERT_TRUE(fft(d, 8, sign));
        for (int k = 0; k < 8; ++k) {
            // One table serves both directions, since changing the exponent's sign sends bin k to
            // bin -k modulo 8: for sign 1, k = 1 is compared with entry 7 and k = 0 with entry 0.
            // Neither direction is divided by 8.
            const int src = sign < 0 ? k : (8 - k) % 8;
            EXPECT_NEAR(d[2 * k + 1], fwdRe[src], 1e-12);
            EXPECT_NEAR(d[2 * k + 2], fwdIm[src], 1e-12);
        }
    }
    // Twelve elements do hold six complex points, so the first refusal is due to 6 not being a
    // power of two; eight points would need 16 elements.
    DVector d(12);
    EXPECT_FALSE(fft(d, 6, 1));
    EXPECT_FALSE(fft(d, 8, 1)); // too short for 8 points
}

TEST(NumKitSpline, MatchesScipyCubicSpline)
{
    DVector x(5), y(5), y2(5);
    const double xs[5] = {0, 1, 2.5, 4, 5}, ys[5] = {1, 3, 2, -1, 0.5};
    for (int i = 0; i < 5; ++i) {
        x[i + 1] = xs[i];
        y[i + 1] = ys[i];
    }
    struct Case {
        double yp1, ypn, expect[3];
    } cases[] = {
        // scipy CubicSpline(bc_type='natural') and bc_type=((1, 2.0), (1, -1.0)) at 0.5, 3.3, 4.9.
        {kNaturalEnd, kNaturalEnd, {2.165073529411765, -0.026051416122004, 0.271479411764706}},
        {2.0, -1.0, {2.085763888888889, -0.289353086419753, 0.547675}},
    };
    const double at[3] = {0.5, 3.3, 4.9};
    for (const auto& c : cases) {
        // y2 has to be refilled for each pair of end conditions, because splint evaluates the
        // curve from it.
        spline(x, y, 5, c.yp1, c.ypn, y2);
        for (int k = 0; k < 3; ++k) {
            double v = 0;
            ASSERT_TRUE(splint(x, y, y2, 5, at[k], v));
            EXPECT_NEAR(v, c.expect[k], 1e-12);
        }
    }
}

TEST(NumKitGaussJordan, InvertsAndSolvesLikeNumpy)
{
    DMatrix a(3, 3), b(3, 1);
    const double av[3][3] = {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i + 1][j + 1] = av[i][j];
    b[1][1] = 4;
    b[2][1] = 5;
    b[3][1] = 6;
    // On success a holds its inverse and b the solution. Row 3 gives x1 = 6 directly, and row 1
    // then reads 2 * 6 + 15 - 23 = 4.
    ASSERT_EQ(gaussJordan(a, 3, b, 1), GjResult::Ok);
    // numpy.linalg.inv and numpy.linalg.solve.
    const double inv[3][3] = {{0, 0, 1}, {-2, 1, 3}, {3, -1, -5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a[i + 1][j + 1], inv[i][j], 1e-12);
    EXPECT_NEAR(b[1][1], 6, 1e-12);
    EXPECT_NEAR(b[2][1], 15, 1e-12);
    EXPECT_NEAR(b[3][1], -23, 1e-12);
}

TEST(NumKitGaussJordan, ReportsItsTwoSingularCasesApart)
{
    FMatrix a(2, 2), b(2, 1);
    a[1][1] = 1;
    a[1][2] = 2;
    a[2][1] = 2;
    a[2][2] = 4; // rank 1: the second pivot is zero
    EXPECT_EQ(gaussJordan(a, 2, b, 1), GjResult::ZeroPivot);
    FMatrix z(3, 3), zb(3, 1);
    EXPECT_EQ(gaussJordan(z, 3, zb, 1), GjResult::ZeroPivot);
    FMatrix n(2, 2), nb(2, 1);
    n.fill(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(gaussJordan(n, 2, nb, 1), GjResult::PivotTwice);
}

TEST(NumKitGaussJordan, RepeatedRatioRecordsAreSingularDespiteRounding)
{
    // A ratio table whose first two records are equal has rank 3. In float arithmetic the
    // elimination of the second record by the first leaves rounding residue (x - (x / p) p != 0)
    // unless cancellation is recognised; that residue must not become a pivot of an "inverse" with
    // entries near 1e8.
    const float tables[][4][4] = {
        {{1, 0.05f, 0.05f, 0.1f}, {1, 0.05f, 0.05f, 0.1f}, {0.2f, 0.1f, 1, 0.3f}, {0.1f, 0.05f, 0.3f, 1}},
        {{1, 0.05f, 0.1f, 0.15f}, {1, 0.05f, 0.1f, 0.15f}, {0.2f, 0.1f, 1, 0.3f}, {0.1f, 0.05f, 0.3f, 1}},
        {{0.35f, 1, 0.2f, 0.1f}, {0.2f, 0.1f, 1, 0.3f}, {0.35f, 1, 0.2f, 0.1f}, {0.1f, 0.05f, 0.3f, 1}},
    };
    for (const auto& t : tables) {
        FMatrix a(4, 4), b(4, 1);
        for (int i = 1; i <= 4; ++i) {
            b[i][1] = 1;
            for (int j = 1; j <= 4; ++j)
                a[i][j] = t[i - 1][j - 1];
        }
        EXPECT_EQ(gaussJordan(a, 4, b, 1), GjResult::ZeroPivot);
    }
    // A scaled copy of a row is just as dependent.
    DMatrix d(3, 3), db(3, 1);
    // The second row is three times the first, but values such as 0.3 and 0.9 have no exact binary
    // form, so elimination can leave a tiny remainder here too.
    const double rows[3][3] = {{0.3, 0.7, 0.11}, {0.9, 2.1, 0.33}, {1, 0.2, 0.5}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            d[i][j] = rows[i - 1][j - 1];
    EXPECT_EQ(gaussJordan(d, 3, db, 1), GjResult::ZeroPivot);
}

TEST(NumKitLu, SolvesAndRejectsSingular)
{
    DMatrix a(3, 3);
    const double av[3][3] = {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i + 1][j + 1] = av[i][j];
    IVector indx(3);
    double d = 0;
    // The factors replace a and indx records the row exchanges, so luSolve needs both as this call
    // left them. It then overwrites b with the solution.
    ASSERT_TRUE(luDecompose(a, 3, indx, d));
    DVector b(3);
    b[1] = 4;
    b[2] = 5;
    b[3] = 6;
    luSolve(a, 3, indx, b);
    EXPECT_NEAR(b[1], 6, 1e-12);
    EXPECT_NEAR(b[2], 15, 1e-12);
    EXPECT_NEAR(b[3], -23, 1e-12);
    DMatrix s(2, 2);
    s[1][1] = 1;
    s[1][2] = 2;
    s[2][1] = 2;
    s[2][2] = 4;
    EXPECT_FALSE(luDecompose(s, 2, indx, d));
}

TEST(NumKitSavGol, MatchesScipySavgolCoeffs)
{
    // scipy.signal.savgol_coeffs(9, 4): symmetric, offsets -4..4.
    const double sym[9] = {0.034965034965036, -0.128205128205132, 0.069930069930072,
                           0.314685314685324, 0.417249417249429,  0.314685314685324,
                           0.069930069930072, -0.128205128205132, 0.034965034965036};
    // Sixteen slots hold nine weights: offsets 0 to -4 sit at 1 to 5, offsets 1 to 4 at 16 down to
    // 13, and 6 to 12 stay zero.
    DVector c(16);
    ASSERT_EQ(savgolCoefficients(c, 16, 4, 4, 0, 4), 0);
    for (int k = -4; k <= 4; ++k) {
        const int at = k <= 0 ? 1 - k : 16 + 1 - k;
        EXPECT_NEAR(c[at], sym[k + 4], 1e-12) << k;
    }
    EXPECT_EQ(c[6], 0.0); // outside the window
    // savgol_coeffs(7, 2, pos=2, use='dot'): offsets -2..4.
    const double asym[7] = {0.071428571428571, 0.214285714285714, 0.285714285714285, 0.285714285714285,
                            0.214285714285714, 0.071428571428571, -0.142857142857143};
    // An uneven window exposes a mirrored layout, which the symmetric weights above cannot.
    // Offsets -2 to 0 sit at 3 down to 1 and offsets 1 to 4 at 8 down to 5, leaving only slot 4
    // unused.
    DVector c2(8);
    ASSERT_EQ(savgolCoefficients(c2, 8, 2, 4, 0, 2), 0);
    for (int k = -2; k <= 4; ++k) {
        const int at = k <= 0 ? 1 - k : 8 + 1 - k;
        EXPECT_NEAR(c2[at], asym[k + 2], 1e-12) << k;
    }
    EXPECT_EQ(savgolCoefficients(c2, 4, 2, 4, 0, 2), 1);
    // Order 3 is refused because a quadratic fit has no such term.
    EXPECT_EQ(savgolCoefficients(c2, 8, 2, 4, 3, 2), 1);
}
