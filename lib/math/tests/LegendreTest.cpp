// LegendreTest.cpp -- normalised Legendre polynomials, antiderivatives, derivatives and their
// cross integrals.
#include <math/LegPol.h>
#include <math/ZQLegPolCross.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(LegPol, ClosedFormsAndRecurrenceAgreeWithScipy)
{
    for (double x : {-1.0, -0.3, 0.0, 0.8, 5.0})
        EXPECT_EQ(LegPol(0, x), 0.7071068);
    // P~n(1) = sqrt((2n + 1) / 2) to about seven digits; the rounding of the closed forms'
    // constants grows slowly through the recurrence.
    EXPECT_NEAR(LegPol(6, 1.0), 2.549510, 1e-6);
    for (int n = 0; n <= 20; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(LegPol(n, 1.0) / std::sqrt((2.0 * n + 1) / 2), 1.0, 2e-6);
    }
    // /usr/bin/python3 -c "from scipy.special import eval_legendre; import numpy as np;
    //     print([repr(eval_legendre(n,x)*np.sqrt((2*n+1)/2)) for n,x in ((6,0.3),(9,-0.7),(12,0.95))])"
    EXPECT_NEAR(LegPol(6, 0.3), 0.32934869792579424, 1e-6);
    EXPECT_NEAR(LegPol(9, -0.7), -0.8385450221529671, 1e-6);
    EXPECT_NEAR(LegPol(12, 0.95), -1.4223639419398986, 1e-6);
    EXPECT_TRUE(std::isfinite(LegPol(60, 0.5))); // the recurrence runs in linear time
}

TEST(LegPol, ArrayFormsMatchTheScalarForms)
{
    const int n = 14;
    std::vector<double> p(n + 1), ip(n + 1);
    for (double x : {-0.9, 0.1, 0.77}) {
        SCOPED_TRACE(x);
        LegPol(n, x, p.data());
        integratedLegPol(n, x, ip.data());
        for (int k = 0; k <= n; ++k) {
            EXPECT_EQ(p[k], LegPol(k, x));
            EXPECT_NEAR(ip[k], integratedLegPol(k, x), 1e-15);
        }
    }
    // The column form gives the same bits as the per-point form, below and above the closed forms.
    const std::vector<double> xs = {-0.9, 0.1, 0.77, 1.0, -1.0};
    for (const int m : {0, 1, 5, n}) {
        SCOPED_TRACE(m);
        std::vector<double> columns((m + 1) * xs.size());
        LegPolColumns(m, xs.data(), static_cast<int>(xs.size()), columns.data());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            LegPol(m, xs[i], p.data());
            for (int k = 0; k <= m; ++k)
                EXPECT_EQ(columns[k * xs.size() + i], p[k]) << "k " << k << " x " << xs[i];
        }
    }
    // A range of degrees gives the whole form's bits and writes nothing below it; 70 lies beyond
    // the degrees whose factors and roots are tabled.
    for (const int top : {3, 14, 70}) {
        std::vector<double> whole(top + 1);
        integratedLegPol(top, 0.37, whole.data());
        for (const int from : {-1, 0, 2, 4, 6, 9, top, top + 1}) {
            SCOPED_TRACE(testing::Message() << "top " << top << " from " << from);
            std::vector<double> part(top + 1, -7.0);
            integratedLegPol(from, top, 0.37, part.data());
            for (int k = 0; k <= top; ++k)
                EXPECT_EQ(part[k], k < from ? -7.0 : whole[k]) << k;
        }
    }
    double untouched = 3;
    LegPol(-1, 0.5, &untouched);
    integratedLegPol(-1, 0.5, &untouched);
    LegPolColumns(-1, xs.data(), 1, &untouched);
    EXPECT_EQ(untouched, 3);
}

TEST(LegPol, AntiderivativesAndDerivativesAreConsistent)
{
    const double h = 1e-5;
    for (int n = 0; n <= 12; ++n) {
        for (double x : {-0.8, -0.1, 0.45, 0.9}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " x " << x);
            const double tol = 1e-6 * (1 + std::fabs(LegPol(n, x)) + std::fabs(dLegPol_dx(n, x)));
            EXPECT_NEAR((integratedLegPol(n, x + h) - integratedLegPol(n, x - h)) / (2 * h), LegPol(n, x),
                        tol * 10);
            EXPECT_NEAR((LegPol(n, x + h) - LegPol(n, x - h)) / (2 * h), dLegPol_dx(n, x), tol * 10);
            EXPECT_NEAR((dLegPol_dx(n, x + h) - dLegPol_dx(n, x - h)) / (2 * h), d2LegPol_dx2(n, x),
                        tol * 1000);
        }
    }
    EXPECT_EQ(dLegPol_dx(0, 0.4), 0);
    EXPECT_EQ(d2LegPol_dx2(0, 0.4), 0);
    EXPECT_EQ(d2LegPol_dx2(1, 0.4), 0);
}

TEST(ZQLegPolCross, PolynomialsAreOrthonormalOnTheUnitInterval)
{
    for (int i = 0; i <= 8; ++i) {
        for (int j = i; j <= 8; ++j) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            ZQLegPolCross cross(0, i, j);
            EXPECT_NEAR(cross.RombergInteg(1e-10), i == j ? 1.0 : 0.0, 2e-6);
        }
    }
    // First derivatives: the integral of P~1' squared is 1.2247449^2 * 2.
    ZQLegPolCross d1(1, 1, 1);
    EXPECT_NEAR(d1.RombergInteg(1e-10), 2 * 1.2247449 * 1.2247449, 1e-9);
    ZQLegPolCross d2(2, 2, 2);
    EXPECT_NEAR(d2.RombergInteg(1e-10), 2 * 4.7434164 * 4.7434164, 1e-9);
    ZQLegPolCross copy;
    copy = d2;
    EXPECT_EQ(copy.function(0.3), d2.function(0.3));
    EXPECT_EQ(ZQLegPolCross(3, 1, 1).function(0.5), 0);
}

} // namespace
