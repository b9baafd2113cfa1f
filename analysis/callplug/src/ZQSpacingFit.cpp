// ZQSpacingFit.cpp -- the spacing fit and the resampling of the stretches between moved blocks.
#include <callplug/ZQSpacingFit.h>

#include <math/LegPol.h>
#include <math/ZQXY.h>

#include <cmath>
#include <vector>

namespace callplug {

void resampleGap(const double* src, int p, double* dst, int q)
{
    if (q <= 0 || p < 1)
        return;
    if (p == q) {
        for (int i = 0; i < q; ++i)
            dst[i] = src[i];
        return;
    }
    // The last two samples before the gap, the gap and the first sample after it, at x = -2 .. p.
    ZQXY xy(p + 3);
    for (int j = 0; j < p + 3; ++j) {
        xy.x(j) = j - 2;
        xy.y(j) = src[j - 2];
    }
    for (int i = 0; i < q; ++i) {
        const double x = static_cast<double>(i + 1) * (p + 1) / (q + 1) - 1;
        int f = static_cast<int>(std::ceil(x) + 1.0001) - 1;
        if (f + 4 > p + 3)
            f = p - 1;
        double y = 0.0, dy = 0.0;
        xy.polynomInterpolat(x, y, dy, f, 4);
        dst[i] = y;
    }
}

bool ZQSpacingFit::setUpCurve()
{
    lowOrder = degree <= 3 ? static_cast<unsigned short>(degree - 1) : 3;
    std::vector<double> ridge(static_cast<std::size_t>(degree) + 1, 0.0);
    for (int j = lowOrder + 1; j <= degree; ++j)
        ridge[static_cast<std::size_t>(j)] = 0.0010001;
    if (!ZQcurveFit::setUpCurve(ridge.data()))
        return false;
    std::vector<double> J(static_cast<std::size_t>(degree) + 1);
    integratedLegPol(degree, -1.0, J.data());
    integralAtStart = 0.0;
    for (int j = lowOrder + 1; j <= degree; ++j)
        integralAtStart += coefficients(j) * J[static_cast<std::size_t>(j)];
    return true;
}

bool ZQSpacingFit::highOrdersAreStrong() const
{
    const int d = degree, m = lowOrder;
    if (d <= m + 1)
        return false;
    const int j1 = d == m + 2 ? d : d - 1;
    double s1 = 0.0, s2 = 0.0;
    for (int j = m + 1; j <= j1 - 1; ++j)
        s1 += coefficients(j) * coefficients(j);
    for (int j = j1; j <= d; ++j)
        s2 += coefficients(j) * coefficients(j);
    s1 /= j1 - 1 - m;
    s2 /= d - j1 + 1;
    return s2 / s1 >= 1.75001;
}

double ZQSpacingFit::predictShift(double x) const
{
    if (!(xMin < x && x < xMax))
        return 0.0;
    std::vector<double> J(static_cast<std::size_t>(degree) + 1);
    integratedLegPol(degree, getNormalizedLocatn(x), J.data());
    double sum = 0.0;
    for (int j = lowOrder + 1; j <= degree; ++j)
        sum += coefficients(j) * J[static_cast<std::size_t>(j)];
    return sum - integralAtStart;
}

} // namespace callplug
