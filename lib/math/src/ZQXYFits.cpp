// ZQXYFits.cpp -- least-squares power-series and Legendre fits of a point table.
#include <math/ZQXY.h>
#include <math/LegPol.h>
#include <math/ZQdbTensor.h>

#include <cmath>
#include <vector>

namespace {

/// coef[0..d] = A^-1 b; the inversion's outcome is not looked at (a singular matrix has printed
/// its message already).
void solveNormalEquations(const ZQdbMatrix& A, const ZQdbVector& b, int d, double* coef)
{
    ZQdbMatrix inverse;
    inverse.beInverseOf(A);
    ZQdbVector solution;
    solution.beProductOf(inverse, b);
    for (int k = 0; k <= d; ++k)
        coef[k] = solution(k);
}

void accumulate(ZQdbMatrix& A, ZQdbVector& b, const std::vector<double>& phi, double y)
{
    const int n = static_cast<int>(phi.size());
    for (int i = 0; i < n; ++i) {
        b(i) += y * phi[i];
        for (int j = 0; j < n; ++j)
            A(i, j) += phi[i] * phi[j];
    }
}

} // namespace

double ZQXY::polynomialFit(int d, double* coef, int npts) const
{
    if (d < 0)
        return 0.0;
    ZQdbMatrix A(0, d, 0, d);
    ZQdbVector b(0, d);
    A = 0.0;
    b = 0.0;
    std::vector<double> phi(static_cast<std::size_t>(d) + 1);
    for (int i = 0; i < npts; ++i) {
        phi[0] = 1.0;
        for (int k = 1; k <= d; ++k)
            phi[k] = phi[k - 1] * m_x[i];
        accumulate(A, b, phi, m_y[i]);
    }
    solveNormalEquations(A, b, d, coef);

    double squares = 0.0;
    for (int i = 0; i < npts; ++i) {
        double fit = 0.0;
        double power = 1.0;
        for (int k = 0; k <= d; ++k) {
            fit += power * coef[k];
            power *= m_x[i];
        }
        const double r = fit - m_y[i];
        squares += r * r;
    }
    return std::sqrt(squares / npts);
}

double ZQXY::LegendreFit(int d, double* coef, double u0, double u1, bool wantResidual) const
{
    if (d < 0)
        return 0.0;
    if (m_n == 0) {
        for (int k = 0; k <= d; ++k)
            coef[k] = 0.0;
        return 0.0;
    }
    const double s = (u1 - u0) / (m_x[m_n - 1] - m_x[0]);
    const double c = u0 - s * m_x[0];
    ZQdbMatrix A(0, d, 0, d);
    ZQdbVector b(0, d);
    A = 0.0;
    b = 0.0;
    std::vector<double> phi(static_cast<std::size_t>(d) + 1);
    for (int i = 0; i < m_n; ++i) {
        const double t = s * m_x[i] + c;
        for (int k = 0; k <= d; ++k)
            phi[k] = LegPol(k, t);
        accumulate(A, b, phi, m_y[i]);
    }
    solveNormalEquations(A, b, d, coef);

    if (!wantResidual)
        return 0.0;
    double squares = 0.0;
    for (int i = 0; i < m_n; ++i) {
        const double r = LegendrePredict(i, d, coef) - m_y[i];
        squares += r * r;
    }
    return std::sqrt(squares / m_n);
}

double ZQXY::LegendrePredict(int i, int d, const double* coef) const
{
    if (d < 0)
        return 0.0;
    const double t = (2.0 / (m_x[m_n - 1] - m_x[0])) * (m_x[i] - m_x[0]) - 1.0;
    double sum = 0.0;
    for (int k = 0; k <= d; ++k)
        sum += LegPol(k, t) * coef[k];
    return sum;
}
