// FitTest.cpp -- power-series polynomials, least-squares polynomial and Legendre fits and the
// running curve fit, checked against numpy.
#include <math/LegPol.h>
#include <math/ZQPolynomialRange.h>
#include <math/ZQXY.h>
#include <math/ZQcurveFit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

namespace {

// x_i = 0.5 i for i = 0..20, y_i = sin(x_i) + 0.05 x_i^2.
ZQXY sample()
{
    ZQXY t(21);
    for (int i = 0; i < 21; ++i) {
        t.x(i) = 0.5 * i;
        t.y(i) = std::sin(t.x(i)) + 0.05 * t.x(i) * t.x(i);
    }
    return t;
}

class CurveFit : public ZQcurveFit {
public:
    using ZQcurveFit::ZQcurveFit;
    int count() const { return numObservations; }
    double coefficient(int k) const { return coefficients(k); }
    double normalized(double x) const { return getNormalizedLocatn(x); }
    double normal(int i, int j) const { return normalMatrix(i, j); }
};

TEST(ZQPolynomialRange, ValueStopsAtTheMaxDegree)
{
    ZQPolynomialRange p;
    EXPECT_EQ(p.getPolynomialValue(2.0, 3), 0); // no coefficients yet
    p.initialize(2, -1, 1);
    p.setCoeff(0, 1);
    p.setCoeff(1, -2);
    p.setCoeff(2, 3);
    EXPECT_EQ(p.getMaxDegree(), 2);
    EXPECT_EQ(p.getPolynomialValue(2.0, 1), -3);
    EXPECT_EQ(p.getPolynomialValue(2.0, 9), 9); // x is not mapped by the range
    ZQPolynomialRange copy(p);
    copy.setCoeff(0, 100);
    EXPECT_EQ(p.getCoeff(0), 1);
}

TEST(ZQXY, PolynomialFitMatchesNumpy)
{
    // /usr/bin/python3 -c "import numpy as np; x=np.arange(21)*0.5; y=np.sin(x)+0.05*x**2;
    //     c=np.polyfit(x,y,3)[::-1]; print(c.tolist(), np.sqrt(np.mean((np.polyval(c[::-1],x)-y)**2)))"
    const ZQXY t = sample();
    double coef[4];
    const double rms = t.polynomialFit(3, coef, 21);
    const double expected[4] = {0.9752459766296407, -0.7101945980315384, 0.18840714366747238,
                                -0.007598671196497598};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(coef[k], expected[k], 1e-10);
    EXPECT_NEAR(rms, 0.6062657691740544, 1e-10);

    // Through d + 1 distinct points the fit is exact.
    ZQXY three(3);
    const double xs[3] = {-1, 0.5, 2}, ys[3] = {4, -1, 2.5};
    for (int i = 0; i < 3; ++i) {
        three.x(i) = xs[i];
        three.y(i) = ys[i];
    }
    double c2[3];
    EXPECT_NEAR(three.polynomialFit(2, c2, 3), 0.0, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c2[0] + c2[1] * xs[i] + c2[2] * xs[i] * xs[i], ys[i], 1e-12);
}

TEST(ZQXY, RepeatedPointsFitAsTheirCopiesBitForBit)
{
    // Counts of several sizes, a point left out (0) and one taken once: the sums must take the
    // same terms in the same order as the table of copies, so every result is equal, not near.
    const ZQXY t = sample();
    std::vector<int> repeats(21);
    for (int i = 0; i < 21; ++i)
        repeats[static_cast<std::size_t>(i)] = (i * 7) % 5 + (i % 3 == 0 ? 40 : 0);
    ZQXY copies(40 * 21 + 4 * 21);
    int n = 0;
    for (int i = 0; i < 21; ++i)
        for (int k = 0; k < repeats[static_cast<std::size_t>(i)]; ++k, ++n) {
            copies.x(n) = t.x(i);
            copies.y(n) = t.y(i);
        }
    // Degrees up to 3 sum in fixed-size locals, higher ones in the general sums: both forms.
    for (int d : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(d);
        double a[5], b[5], c[5];
        const double rmsCopies = copies.polynomialFit(d, a, n);
        const double rmsRepeated = t.polynomialFit(d, b, std::span<const int>(repeats));
        EXPECT_EQ(rmsRepeated, rmsCopies);
        // Without the residual pass the coefficients are the same.
        EXPECT_EQ(t.polynomialFit(d, c, std::span<const int>(repeats), false), 0);
        for (int k = 0; k <= d; ++k) {
            EXPECT_EQ(b[k], a[k]);
            EXPECT_EQ(c[k], a[k]);
        }
    }
}

TEST(ZQXY, LegendreFitMatchesNumpy)
{
    // /usr/bin/python3 -c "import numpy as np; from numpy.polynomial import legendre as L;
    //     x=np.arange(21)*0.5; y=np.sin(x)+0.05*x**2; t=2*x/10-1; c=L.legfit(t,y,4);
    //     print((c/np.sqrt((2*np.arange(5)+1)/2)).tolist(), np.sqrt(np.mean((L.legval(t,c)-y)**2)))"
    // numpy's coefficients belong to the standard polynomials; ours to the normalised ones with
    // 7-digit constants, hence the tolerance.
    const ZQXY t = sample();
    double coef[5];
    const double rms = t.LegendreFit(4, coef, -1, 1, true);
    const double expected[5] = {2.642248644355284, 2.000402052721619, 0.9933347001221655, -0.2030830300860122,
                                -0.6791286046532403};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(coef[k], expected[k], 1e-5);
    EXPECT_NEAR(rms, 0.22259404859568221, 1e-6);
    EXPECT_EQ(t.LegendreFit(4, coef, -1, 1, false), 0);

    // y = x fitted with x mapped onto [0, 2] is y = 5u; the residual is taken with x mapped onto
    // [-1, 1] whatever the fit's mapping was, where that series gives x - 5: an rms of 5.
    ZQXY line(11);
    for (int i = 0; i < 11; ++i)
        line.x(i) = line.y(i) = i;
    double c1[2];
    EXPECT_NEAR(line.LegendreFit(1, c1, 0, 2, true), 5.0, 1e-6);
    EXPECT_NEAR(line.LegendreFit(1, c1, -1, 1, true), 0.0, 1e-9);
    EXPECT_NEAR(line.LegendrePredict(7, 1, c1), 7.0, 1e-9);
    EXPECT_EQ(t.LegendrePredict(3, -1, coef), 0);

    const ZQXY empty;
    double none[2] = {7, 7};
    EXPECT_EQ(empty.LegendreFit(1, none, -1, 1, true), 0);
    EXPECT_EQ(none[0], 0);
}

TEST(ZQXY, SingularFitsReportAndGoOn)
{
    ZQXY same(3);
    for (int i = 0; i < 3; ++i) {
        same.x(i) = 1;
        same.y(i) = 2;
    }
    double coef[3];
    testing::internal::CaptureStdout();
    same.polynomialFit(2, coef, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ZQdbMatrix: singular matrix - 2\n");
}

TEST(ZQcurveFit, ObservationsInsideTheRangeOnly)
{
    CurveFit fit(2, 1.0, 3.0);
    EXPECT_DOUBLE_EQ(fit.normalized(1.0), -1);
    EXPECT_DOUBLE_EQ(fit.normalized(4.0), 2); // not clamped
    const double ridge[3] = {0, 0, 0};
    fit.addNewObservatn(1.0, 1);
    fit.addNewObservatn(3.0, 9);
    fit.addNewObservatn(std::nextafter(3.0, 4.0), 1e6);
    fit.addNewObservatn(std::nextafter(1.0, 0.0), 1e6);
    fit.addNewObservatn(std::nan(""), 1e6);
    EXPECT_EQ(fit.count(), 2);
    EXPECT_FALSE(fit.setUpCurve(ridge)); // as many observations as the degree
    fit.addNewObservatn(2.0, 4);
    ASSERT_TRUE(fit.setUpCurve(ridge));
    for (double x : {1.0, 1.5, 2.0, 2.7, 3.0}) // y = x^2 through three points
        EXPECT_NEAR(fit.getPredictn(x), x * x, 1e-9);

    CurveFit nothing(1, 0, 1);
    for (int i = 0; i < 5; ++i)
        nothing.addNewObservatn(0.5, 0);
    nothing.addNewObservatn(0.5, 0);
    const double r2[2] = {0, 0};
    EXPECT_TRUE(nothing.setUpCurve(r2));
}

TEST(ZQcurveFit, RidgeSolutionMatchesNumpy)
{
    // /usr/bin/python3 -c "import numpy as np; from scipy.special import eval_legendre;
    //     x=np.arange(21)*0.5; y=np.sin(x)+0.05*x**2; t=2*x/10-1; nrm=np.sqrt((2*np.arange(5)+1)/2);
    //     P=np.array([[eval_legendre(k,u)*nrm[k] for k in range(5)] for u in t]); A=P.T@P; b=P.T@y;
    //     m=np.trace(A)/5; print(np.linalg.solve(A+np.diag(m*np.array([0,0,0,0.01,0.1])),b).tolist())"
    const ZQXY t = sample();
    CurveFit fit(4, 0.0, 10.0);
    for (int i = 0; i < 21; ++i)
        fit.addNewObservatn(t.x(i), t.y(i));
    const double ridge[5] = {0, 0, 0, 0.01, 0.1};
    ASSERT_TRUE(fit.setUpCurve(ridge));
    const double expected[5] = {2.6348536462604946, 1.9999772912540636, 0.9761425543029022,
                                -0.20116529454180151, -0.6232117948627581};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(fit.coefficient(k), expected[k], 1e-5);
    // The solved matrix holds every sum of products in the observations' order, both triangles
    // alike, and the ridge on the diagonal.
    double sums[5][5] = {};
    for (int i = 0; i < 21; ++i) {
        double p[5];
        LegPol(4, 2.0 * (t.x(i) - 0.0) / (10.0 - 0.0) - 1.0, p);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                sums[r][c] += p[r] * p[c];
    }
    double trace = 0;
    for (int k = 0; k < 5; ++k)
        trace += sums[k][k];
    for (int k = 0; k < 5; ++k)
        sums[k][k] += trace / 5 * ridge[k];
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(fit.normal(r, c), sums[r][c]) << r << ", " << c;
    // ... and the prediction at x = 3.3 with those coefficients.
    EXPECT_NEAR(fit.getPredictn(3.3), 0.37131591196322145, 1e-5);

    // A second call regularises again, so the coefficients move.
    const double first = fit.coefficient(4);
    ASSERT_TRUE(fit.setUpCurve(ridge));
    EXPECT_GT(std::fabs(fit.coefficient(4) - first), 1e-3);
}

TEST(ZQcurveFit, NonPositiveMeanDiagonalKeepsTheOldCurve)
{
    CurveFit fit(0, 0, 1);
    const double ridge[1] = {0};
    EXPECT_FALSE(fit.setUpCurve(ridge));
    fit.addNewObservatn(0.5, 3);
    ASSERT_TRUE(fit.setUpCurve(ridge));
    EXPECT_NEAR(fit.getPredictn(0.9), 3, 1e-12);
}

} // namespace
