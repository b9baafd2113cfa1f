// Tests of the base caller's numeric helpers: complex values, fits, rate conversion, the random
// generator and the product information.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <qkcore/AboutQK.h>
#include <qkcore/ClassicRand.h>
#include <qkcore/Complex.h>
#include <qkcore/Fits.h>
#include <qkcore/LMConvert.h>

using namespace qkcore;

// Smith's method divides through by the larger part of the divisor, so there is one branch for
// each order of |re| and |im|. 3+4i takes the branch with the larger imaginary part, 4+3i the
// other.
TEST(Complex, SmithDivisionAndZeroDivisor)
{
    // (1+2i)(3-4i) / 25 = (11+2i) / 25, hence 0.44 and 0.08.
    const Complex q = Complex(1, 2) / Complex(3, 4);
    EXPECT_DOUBLE_EQ(q.real(), 0.44);
    EXPECT_DOUBLE_EQ(q.imag(), 0.08);
    const Complex q2 = Complex(1, 2) / Complex(4, 3); // other branch: |re| >= |im|
    EXPECT_NEAR(q2.real(), 0.4, 1e-15);
    EXPECT_NEAR(q2.imag(), 0.2, 1e-15);
    // A zero divisor gives exactly zero instead of an infinity or NaN.
    EXPECT_EQ(Complex(1, 2) / Complex(0, 0), Complex(0, 0));
}

// ln, exp and reciprocate overwrite the object they are called on, so each check reads the same
// variable back.
TEST(Complex, TranscendentalInPlace)
{
    Complex z(-1, 0);
    z.ln();
    EXPECT_DOUBLE_EQ(z.real(), 0.0);
    EXPECT_DOUBLE_EQ(z.imag(), std::numbers::pi);
    Complex e(0, std::numbers::pi);
    e.exp();
    EXPECT_DOUBLE_EQ(e.real(), -1.0);
    // The double nearest to pi is not pi itself, so its sine is about 1e-16 and the imaginary part
    // needs a tolerance.
    EXPECT_NEAR(e.imag(), 0.0, 1e-15);
    Complex r(3, 4);
    r.reciprocate();
    EXPECT_DOUBLE_EQ(r.real(), 0.12);
    EXPECT_DOUBLE_EQ(r.imag(), -0.16);
    Complex c(1, 2);
    // The chained cmul must act on c itself, not on a copy: (1, 2) becomes (1, -2), then (2, -4).
    c.conj().cmul(2);
    EXPECT_EQ(c, Complex(2, -4));
}

TEST(Complex, InterleavedArrayOperations)
{
    // Number k has its real part at index 2k-1 and its imaginary part at 2k; the count passed is
    // of complex numbers, not doubles. The first product is (1+2i)(3+4i) = -5+10i, the second i *
    // 2i = -2.
    numkit::DVector a(4), b(4), c(4);
    a[1] = 1, a[2] = 2, a[3] = 0, a[4] = 1;
    b[1] = 3, b[2] = 4, b[3] = 0, b[4] = 2;
    dCMul(a, b, c, 2);
    EXPECT_EQ(c[1], -5);
    EXPECT_EQ(c[2], 10);
    EXPECT_EQ(c[3], -2);
    EXPECT_EQ(c[4], 0);
    dCRecip(b, 1);
    EXPECT_DOUBLE_EQ(b[1], 0.12);
    EXPECT_DOUBLE_EQ(b[2], -0.16);
}

TEST(Fits, LineThroughExactPoints)
{
    numkit::FVector x(3), y(3);
    for (int i = 1; i <= 3; ++i)
        x[i] = static_cast<float>(i), y[i] = 2.0f * static_cast<float>(i);
    // The 9s make a coefficient that linreg fails to write show up as an error.
    float coef[3] = {9, 9, 9}, r2 = 0;
    ASSERT_EQ(linreg(x, y, 3, coef, &r2), 1);
    EXPECT_NEAR(coef[0], 0, 1e-5);
    EXPECT_NEAR(coef[1], 2, 1e-5);
    EXPECT_NEAR(coef[2], 0, 1e-5);
    EXPECT_NEAR(r2, 1, 1e-6);
    EXPECT_EQ(linreg(x, y, 1, coef), 0);
    EXPECT_EQ(coef[0], 0);
    numkit::IVector xi(3), yi(3);
    xi[1] = xi[2] = xi[3] = 5; // vertical: singular normal equations
    // With x = 5 three times, n * sum(x^2) - sum(x)^2 = 3 * 75 - 15^2 = 0, whatever y holds.
    EXPECT_EQ(ilinreg(xi, yi, 3, coef), 0);
}

TEST(Fits, ParabolaAgainstNumpyAndConstantSeries)
{
    numkit::IVector x(6), y(6);
    const int xs[6] = {1, 2, 3, 4, 5, 7}, ys[6] = {3, 5, 11, 17, 29, 51};
    for (int i = 0; i < 6; ++i)
        x[i + 1] = xs[i], y[i + 1] = ys[i];
    float c[4];
    ASSERT_EQ(iquadratic(x, y, 6, c), 1);
    // numpy.polyfit(x, y, 2) and its residual sum of squares / (n - 3).
    EXPECT_NEAR(c[0], 1.08571429, 1e-3);
    EXPECT_NEAR(c[1], 0.36190476, 1e-3);
    EXPECT_NEAR(c[2], 0.97619048, 1e-4);
    EXPECT_NEAR(c[3], 1.75555556, 1e-3);
    // A constant series must come back exactly, without rounding residue, hence EXPECT_EQ.
    for (int i = 1; i <= 6; ++i)
        y[i] = 7;
    ASSERT_EQ(iquadratic(x, y, 6, c), 1);
    EXPECT_EQ(c[0], 7);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[3], 0);
    // Three points leave n - 3 = 0 degrees of freedom for the residual variance, so the fit is
    // refused; the four points below are the fewest that leave one.
    EXPECT_EQ(iquadratic(x, y, 3, c), 0);
    numkit::DVector dx(4), dy(4);
    for (int i = 1; i <= 4; ++i)
        dx[i] = i, dy[i] = i * i;
    ASSERT_EQ(dquadratic(dx, dy, 4, c), 1);
    EXPECT_NEAR(c[2], 1, 1e-6);
}

TEST(Fits, CorrelationCoefficient)
{
    const float a[3] = {1, 2, 3}, b[3] = {3, 2, 1}, k[3] = {4, 4, 4};
    EXPECT_DOUBLE_EQ(corrcoef(a, b, 3), -1.0);
    // A constant series has zero variance; the result is 0 rather than 0/0. A single point, below,
    // gives 0 too.
    EXPECT_EQ(corrcoef(a, k, 3), 0.0);
    const float p[4] = {1, 2, 3.5f, 4}, q[4] = {2, 1, 5, 7};
    EXPECT_NEAR(corrcoef(p, q, 4), 0.8901098901098901, 1e-7); // numpy.corrcoef
    EXPECT_EQ(corrcoef(a, b, 1), 0.0);
}

TEST(Fits, PolfitAgainstNumpy)
{
    numkit::FVector x(6), y(6), s(6), coef(3);
    const float ys[6] = {2.1f, 3.9f, 9.2f, 15.8f, 26.1f, 35.9f};
    for (int i = 1; i <= 6; ++i)
        x[i] = static_cast<float>(i), y[i] = ys[i - 1], s[i] = 1;
    float chi = -1;
    // Six points, three terms. polfit returns 0 on success and 1 on refusal, the reverse of linreg
    // and iquadratic.
    ASSERT_EQ(polfit(x, y, s, 6, 3, PF_NONE, coef, chi), 0);
    // numpy.polyfit(x, y, 2) lowest term first; residual sum of squares / 3.
    EXPECT_NEAR(coef[1], 1.28, 1e-3);
    EXPECT_NEAR(coef[2], -0.58, 1e-3);
    EXPECT_NEAR(coef[3], 1.07142857, 1e-4);
    EXPECT_NEAR(chi, 0.51695238, 1e-3);
    // Statistical weights 1/y: numpy.polyfit with w = sqrt(1/y).
    ASSERT_EQ(polfit(x, y, s, 6, 3, PF_STATISTICAL, coef, chi), 0);
    EXPECT_NEAR(coef[1], 2.12081115, 1e-3);
    EXPECT_NEAR(coef[2], -1.29099417, 1e-3);
    EXPECT_NEAR(coef[3], 1.1788827, 1e-4);
    EXPECT_NEAR(chi, 0.0358951, 1e-4);
    // The marker shows that a refused fit leaves chi untouched. Points must outnumber terms: 3 for
    // 3 and 1 for 1 are both refused.
    chi = -1;
    EXPECT_EQ(polfit(x, y, s, 3, 3, PF_NONE, coef, chi), 1);
    EXPECT_EQ(chi, -1);
    EXPECT_EQ(polfit(x, y, s, 1, 1, PF_NONE, coef, chi), 1);
}

// Output i reads the input at position i * m / l, interpolating linearly. For 3/2, output 1 lies
// at 2/3 and gives 6.67; output 8 lies at 5.33, past the last sample, and holds 50.
TEST(LMConvert, TablesAndOutputs)
{
    struct Case {
        int l, m;
        std::vector<float> expect;
    } cases[] = {
        {2, 1, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 50}}, // no sample after the end: held
        {1, 2, {0, 20, 40}},
        {3, 2, {0, 6.6666665f, 13.333333f, 20, 26.666666f, 33.333332f, 40, 46.666668f, 50}},
    };
    std::vector<float> x;
    for (int i = 0; i < 6; ++i)
        x.push_back(10.0f * static_cast<float>(i));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.l * 10 + c.m);
        LMConvert lm(x, 6, c.l, c.m);
        ASSERT_EQ(lm.nout(), static_cast<int>(c.expect.size()));
        for (int i = 0; i < lm.nout(); ++i)
            EXPECT_FLOAT_EQ(lm.output(i), c.expect[i]) << i;
    }
    // npts not a multiple of M: outputs past the complete blocks stay 0.
    LMConvert odd(x, 5, 1, 2);
    // 5 * 1 / 2 rounds down to 2 outputs; output 1 reads input sample 2, which is 20.
    ASSERT_EQ(odd.nout(), 2);
    EXPECT_EQ(odd.output(1), 20);
    LMConvert copy = odd;
    EXPECT_EQ(copy.output(1), 20);
    // A zero factor yields an object without outputs.
    LMConvert bad(x, 6, 0, 2);
    EXPECT_EQ(bad.nout(), 0);
}

TEST(LMConvert, DebugPrintsWeightTable)
{
    const float x[3] = {0, 3, 6};
    LMConvert lm(std::span<const float>(x), 2, 3, 2);
    testing::internal::CaptureStdout();
    lm.debug();
    const std::string out = testing::internal::GetCapturedStdout();
    // For 3/2 the three phases lie at 0, 2/3 and 4/3: the whole parts are the increments 0, 0, 1,
    // and a fraction f gives the weights 1-f and f. Two weights for each of three phases make the
    // 6 coefficients.
    EXPECT_NE(out.find("\tm_inc:\n\t   0\n\t   0\n\t   1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\tm_coef:\n\t  1.00 0.00\n\t  0.33 0.67\n\t  0.67 0.33\n"), std::string::npos);
    EXPECT_NE(out.find("\tm_ncoef=  6\n"), std::string::npos);
}

TEST(ClassicRand, ReproducesTheClassicSequence)
{
    // The sequence of the classic C library generator seeded with 1.
    ClassicRand r(1);
    const int expect[] = {41, 18467, 6334, 26500, 19169, 15724};
    for (int v : expect)
        EXPECT_EQ(r.rand(), v);
    r.srand(0);
    EXPECT_EQ(r.rand(), 38);
    // Two generators with the same seed run in step, which shows that drand48 uses up exactly one
    // rand() per call and that objects share no state. Dividing by 32767 makes 1.0 a possible
    // result, so the upper bound is inclusive.
    ClassicRand a, b;
    a.srand(0);
    b.srand(0);
    for (int i = 0; i < 100; ++i) {
        const double d = a.drand48();
        EXPECT_GE(d, 0.0);
        EXPECT_LE(d, 1.0);
        EXPECT_EQ(d, b.rand() / 32767.0);
    }
}

TEST(AboutQK, ProcedureTableAndVersion)
{
    AboutQK about;
    EXPECT_STREQ(about.procedureName(0), "Base &Calling");
    EXPECT_STREQ(about.procedureName(2), "Set Read Start And End Scanlines");
    EXPECT_STREQ(about.procedureName(3), "Illegal Procedure Index");
    EXPECT_STREQ(about.procedureName(-1), "Illegal Procedure Index");
    EXPECT_EQ(about.numProcedures(), 3);
    // The f suffix matters: the double 3.0008 differs from the float value and would not compare
    // equal.
    EXPECT_EQ(about.productVersion(), 3.0008f);
    EXPECT_EQ(static_cast<int>(about.productVersion()), 3);
}
