// Base caller: least-squares fits by their normal equations, solved with the kit's Gauss-Jordan.
#include <qkcore/Fits.h>

#include <cmath>

#include <numkit/GaussJordan.h>
#include <numkit/Matrix.h>

namespace qkcore {
namespace {

// Fits lines, parabolas and polynomials by summing powers of x into normal equations, which
// gaussJordan solves in place, leaving the coefficients in b. The named functions choose the
// element and sum types for two shared templates, while polfit builds its own weighted system and
// corrcoef needs no solver. The fits read their vectors from index 1 to n, but corrcoef reads its
// spans from 0. Return codes differ: the line and parabola fits give 1 for success and leave zeros
// in coef on failure, whereas polfit gives 0 for success.
template <class X, class Y>
int lineFit(const X& x, const Y& y, int n, std::span<float, 3> coef, float* r2)
{
    coef[0] = coef[1] = coef[2] = 0.0f;
    if (n < 2)
        return 0;
    float sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (int i = 1; i <= n; ++i) {
        const float xi = static_cast<float>(x[i]), yi = static_cast<float>(y[i]);
        sx += xi;
        sxx += xi * xi;
        sy += yi;
        sxy += xi * yi;
    }
    const float mean = sy / static_cast<float>(n);
    numkit::FMatrix a(2, 2), b(2, 1);
    // For the points (1,3), (2,5), (3,7) the system is 3a + 6b = 15 and 6a + 14b = 34, so the
    // intercept is 1 and the slope 2.
    a[1][1] = static_cast<float>(n);
    a[1][2] = a[2][1] = sx;
    a[2][2] = sxx;
    b[1][1] = sy;
    b[2][1] = sxy;
    // A singular system (all x equal) is answered as a failed fit rather than a made-up line.
    if (numkit::gaussJordan(a, 2, b, 1) != numkit::GjResult::Ok)
        return 0;
    coef[0] = b[1][1];
    coef[1] = b[2][1];
    double total = 0, explained = 0, residual = 0;
    for (int i = 1; i <= n; ++i) {
        const double yi = static_cast<double>(y[i]);
        const double f = coef[0] + coef[1] * static_cast<double>(x[i]);
        total += (yi - mean) * (yi - mean);
        explained += (f - mean) * (f - mean);
        residual += (yi - f) * (yi - f);
    }
    // Two points leave no freedom for a residual variance, so coef[2] stays 0 and the division by
    // zero is avoided.
    if (n > 2)
        coef[2] = static_cast<float>(residual / (n - 2));
    if (r2)
        *r2 = static_cast<float>(explained / total);
    return 1;
}

// Puts the constant, linear and square terms in coef[0] to coef[2] and the residual variance in
// coef[3]. At least four points are needed because that variance divides by n - 3. Sum sets the
// precision of the powers of x and of the solve.
template <class Sum, class X, class Y>
int parabolaFit(const X& x, const Y& y, int n, std::span<float, 4> coef)
{
    coef[0] = coef[1] = coef[2] = coef[3] = 0.0f;
    if (n < 4)
        return 0;
    Sum s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    float sy = 0, sxy = 0, sxxy = 0;
    for (int i = 1; i <= n; ++i) {
        const Sum xi = static_cast<Sum>(x[i]);
        const float yi = static_cast<float>(y[i]), xf = static_cast<float>(x[i]);
        s1 += xi;
        s2 += xi * xi;
        s3 += xi * xi * xi;
        s4 += xi * xi * xi * xi;
        sy += yi;
        sxy += xf * yi;
        sxxy += xf * xf * yi;
    }
    const float mean = sy / static_cast<float>(n);
    double var = 0;
    for (int i = 1; i <= n; ++i) {
        const double d = static_cast<double>(y[i]) - mean;
        var += d * d;
    }
    var /= (n - 1);
    // Constant y is answered directly with a flat curve, since the system below is divided by this
    // variance.
    if (var == 0.0) {
        coef[0] = mean;
        return 1;
    }
    numkit::Matrix<Sum> a(3, 3), b(3, 1);
    // Both sides are divided by the same v, which changes the scale of the system but not its
    // solution.
    const Sum v = static_cast<Sum>(var);
    a[1][1] = static_cast<Sum>(n) / v;
    a[1][2] = a[2][1] = s1 / v;
    a[1][3] = a[2][2] = a[3][1] = s2 / v;
    a[2][3] = a[3][2] = s3 / v;
    a[3][3] = s4 / v;
    b[1][1] = static_cast<Sum>(sy) / v;
    b[2][1] = static_cast<Sum>(sxy) / v;
    b[3][1] = static_cast<Sum>(sxxy) / v;
    if (numkit::gaussJordan(a, 3, b, 1) != numkit::GjResult::Ok)
        return 0;
    coef[0] = static_cast<float>(b[1][1]);
    coef[1] = static_cast<float>(b[2][1]);
    coef[2] = static_cast<float>(b[3][1]);
    double res = 0;
    for (int i = 1; i <= n; ++i) {
        const double xi = static_cast<double>(x[i]);
        const double f = coef[0] + coef[1] * xi + coef[2] * xi * xi;
        res += (f - static_cast<double>(y[i])) * (f - static_cast<double>(y[i]));
    }
    coef[3] = static_cast<float>(res / (n - 3));
    return 1;
}

} // namespace

int ilinreg(const numkit::IVector& x, const numkit::IVector& y, int n, std::span<float, 3> coef, float* r2)
{
    return lineFit(x, y, n, coef, r2);
}

int linreg(const numkit::FVector& x, const numkit::FVector& y, int n, std::span<float, 3> coef, float* r2)
{
    return lineFit(x, y, n, coef, r2);
}

int iquadratic(const numkit::IVector& x, const numkit::IVector& y, int n, std::span<float, 4> coef)
{
    return parabolaFit<float>(x, y, n, coef);
}

int dquadratic(const numkit::DVector& x, const numkit::DVector& y, int n, std::span<float, 4> coef)
{
    const int ok = parabolaFit<double>(x, y, n, coef);
    // An infinite or NaN residual variance is replaced by a large finite number, so callers can
    // still compare it.
    if (ok && !std::isfinite(coef[3]))
        coef[3] = 1000000.0f;
    return ok;
}

double corrcoef(std::span<const float> x, std::span<const float> y, int n)
{
    // Testing n < 2 first keeps a negative n from turning into a huge unsigned size in the casts.
    if (n < 2 || static_cast<std::size_t>(n) > x.size() || static_cast<std::size_t>(n) > y.size())
        return 0.0;
    float mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= static_cast<float>(n);
    my /= static_cast<float>(n);
    double sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = static_cast<double>(x[i]) - mx, dy = static_cast<double>(y[i]) - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    const double vx = sxx / (n - 1), vy = syy / (n - 1);
    // A flat series has no defined correlation and would divide by zero, so it is answered as 0.
    if (vx == 0.0 || vy == 0.0)
        return 0.0;
    return (sxy / (n - 1)) / std::sqrt(vx * vy);
}

int polfit(const numkit::FVector& x, const numkit::FVector& y, const numkit::FVector& sigma, int n,
           int nterms, PFWGHT mode, numkit::FVector& coef, float& chisqr)
{
    if (n < 2 || nterms < 1)
        return 1;
    // sumx[j] holds the weighted sum of x to the power j - 1. Three terms need powers 0 to 4,
    // hence 5 sums.
    const int nmax = 2 * nterms - 1;
    std::vector<double> sumx(static_cast<std::size_t>(nmax) + 1, 0.0);
    std::vector<double> sumy(static_cast<std::size_t>(nterms) + 1, 0.0);
    double chisq = 0;
    for (int i = 1; i <= n; ++i) {
        const double xi = x[i], yi = y[i];
        double w = 1.0;
        // Statistical weights are 1/|y|, with 1 for y = 0 to avoid dividing by zero.
        if (mode == PF_STATISTICAL)
            w = yi > 0 ? 1.0 / yi : (yi < 0 ? -1.0 / yi : 1.0);
        else if (mode == PF_INSTRUMENTAL)
            w = 1.0 / (static_cast<double>(sigma[i]) * sigma[i]);
        double xt = w;
        for (int j = 1; j <= nmax; ++j) {
            sumx[j] += xt;
            xt *= xi;
        }
        double yt = yi * w;
        for (int k = 1; k <= nterms; ++k) {
            sumy[k] += yt;
            yt *= xi;
        }
        chisq += w * yi * yi;
    }
    numkit::FMatrix a(nterms, nterms), b(nterms, 1);
    for (int j = 1; j <= nterms; ++j) {
        for (int k = 1; k <= nterms; ++k)
            a[j][k] = static_cast<float>(sumx[j + k - 1]);
        b[j][1] = static_cast<float>(sumy[j]);
    }
    if (numkit::gaussJordan(a, nterms, b, 1) != numkit::GjResult::Ok)
        return 1;
    for (int k = 1; k <= nterms; ++k)
        coef[k] = b[k][1];
    // Expands the weighted sum of (y - f) squared into the sums already held, so the data need not
    // be read again.
    for (int j = 1; j <= nterms; ++j) {
        chisq -= 2.0 * coef[j] * sumy[j];
        for (int k = 1; k <= nterms; ++k)
            chisq += static_cast<double>(coef[j]) * coef[k] * sumx[j + k - 1];
    }
    const int freeDeg = n - nterms;
    // With as many terms as points there is no reduced chi-square: coef is already filled, but
    // chisqr is left untouched and 1 is returned.
    if (freeDeg == 0)
        return 1;
    chisqr = static_cast<float>(chisq / freeDeg);
    return 0;
}

} // namespace qkcore
