// ZQXYFits.cpp -- least-squares power-series and Legendre fits of a point table.
#include <math/ZQXY.h>
#include <math/LegPol.h>
#include <math/ZQdbTensor.h>

#include <algorithm>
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
    // coef must have room for d + 1 values.
    for (int k = 0; k <= d; ++k)
        coef[k] = solution(k);
}

/// The normal equations' sums, kept in plain arrays while the points are added: only the upper
/// triangle is summed (phi[i] phi[j] is the same product either way round, added in the same
/// order), and the matrix is filled once at the end.
class NormalSums {
public:
    explicit NormalSums(int d)
        : n(d + 1), a(static_cast<std::size_t>(n) * n, 0.0), b(static_cast<std::size_t>(n), 0.0)
    { }
    void add(const std::vector<double>& phi, double y)
    {
        for (int i = 0; i < n; ++i) {
            b[static_cast<std::size_t>(i)] += y * phi[static_cast<std::size_t>(i)];
            double* row = a.data() + static_cast<std::size_t>(i) * n;
            for (int j = i; j < n; ++j)
                row[j] += phi[static_cast<std::size_t>(i)] * phi[static_cast<std::size_t>(j)];
        }
    }
    /// add(phi, y) count times: each sum takes the same term count times in a row, so the
    /// products are formed once.
    void addRepeated(const std::vector<double>& phi, double y, int count)
    {
        for (int i = 0; i < n; ++i) {
            const double by = y * phi[static_cast<std::size_t>(i)];
            double& bi = b[static_cast<std::size_t>(i)];
            // Adding by count times, rather than adding count * by once, keeps the rounding
            // identical to count calls of add.
            for (int k = 0; k < count; ++k)
                bi += by;
            double* row = a.data() + static_cast<std::size_t>(i) * n;
            for (int j = i; j < n; ++j) {
                const double pp = phi[static_cast<std::size_t>(i)] * phi[static_cast<std::size_t>(j)];
                for (int k = 0; k < count; ++k)
                    row[j] += pp;
            }
        }
    }
    void into(ZQdbMatrix& A, ZQdbVector& B) const
    {
        for (int i = 0; i < n; ++i) {
            B(i) = b[static_cast<std::size_t>(i)];
            // The lower triangle was never summed, so each entry is read from its mirror above the
            // diagonal: A(2, 0) comes from row 0, column 2.
            for (int j = 0; j < n; ++j)
                A(i, j) = a[static_cast<std::size_t>(std::min(i, j)) * n + std::max(i, j)];
        }
    }

private:
    // Must stay declared before a and b, because members are initialized in declaration order and
    // both sizes are computed from n.
    int n;
    std::vector<double> a;
    std::vector<double> b;
};

/// A power-series fit of degree D with its normal sums held in locals (the upper triangle packed,
/// then the right-hand side): each point's terms are formed once and added count(i) times in a
/// row, so every sum takes the same terms in the same order as the general sums would. The
/// residual pass is skipped (0 returned) for callers that never read it.
template <int D, class Count>
double powerFit(const std::vector<double>& xs, const std::vector<double>& ys, int points, Count count,
                double* coef, bool wantResidual)
{
    constexpr int N = D + 1;
    // Upper triangle plus right-hand side: for D = 2, N is 3 and M is 6 + 3 = 9.
    constexpr int M = N * (N + 1) / 2 + N;
    double sums[M] = {};
    long npts = 0;
    for (int i = 0; i < points; ++i) {
        const int c = count(i);
        if (c < 1)
            continue;
        double phi[N];
        phi[0] = 1.0;
        for (int k = 1; k < N; ++k)
            phi[k] = phi[k - 1] * xs[static_cast<std::size_t>(i)];
        double terms[M];
        int m = 0;
        // The packing order is row by row from the diagonal, then the right-hand side. For D = 1
        // that is A00, A01, A11, b0, b1, and the unpacking below relies on it.
        for (int r = 0; r < N; ++r)
            for (int j = r; j < N; ++j)
                terms[m++] = phi[r] * phi[j];
        for (int r = 0; r < N; ++r)
            terms[m++] = ys[static_cast<std::size_t>(i)] * phi[r];
        // The whole set of terms is added c times instead of being scaled by c, so the rounding
        // matches a table that really holds the point c times.
        for (int k = 0; k < c; ++k)
            for (int s = 0; s < M; ++s)
                sums[s] += terms[s];
        // Counts repeats, not table points, because the mean square below is taken over the
        // repeated observations.
        npts += c;
    }
    ZQdbMatrix A(0, D, 0, D);
    ZQdbVector b(0, D);
    int m = 0;
    // Unpacks in the order the terms were packed and fills both triangles. m is left at the first
    // right-hand side entry, where the next loop goes on.
    for (int r = 0; r < N; ++r)
        for (int j = r; j < N; ++j, ++m)
            A(r, j) = A(j, r) = sums[m];
    for (int r = 0; r < N; ++r)
        b(r) = sums[m++];
    solveNormalEquations(A, b, D, coef);
    // coef is already filled here; only the second pass over the points is saved.
    if (!wantResidual)
        return 0.0;

    double squares = 0.0;
    for (int i = 0; i < points; ++i) {
        const int c = count(i);
        if (c < 1)
            continue;
        double fit = 0.0;
        double power = 1.0;
        for (int k = 0; k < N; ++k) {
            fit += power * coef[k];
            power *= xs[static_cast<std::size_t>(i)];
        }
        const double r = fit - ys[static_cast<std::size_t>(i)];
        const double rr = r * r;
        for (int k = 0; k < c; ++k)
            squares += rr;
    }
    // Root mean square over the repeats. With D = 0, y values 0 and 3 and counts 2 and 1, the
    // coefficient is 3 / 3 = 1, squares is 1 + 1 + 4 = 6 and the result is sqrt(6 / 3).
    return std::sqrt(squares / static_cast<double>(npts));
}

/// Degrees 0 to 3, the ones the trend fits use, go through powerFit; false for the others.
template <class Count>
bool lowDegreeFit(int d, const std::vector<double>& xs, const std::vector<double>& ys, int points,
                  Count count, double* coef, bool wantResidual, double& rms)
{
    // powerFit needs its degree at compile time to size its local arrays, so the run-time degree
    // is mapped to one instantiation per case.
    switch (d) {
    case 0:
        rms = powerFit<0>(xs, ys, points, count, coef, wantResidual);
        return true;
    case 1:
        rms = powerFit<1>(xs, ys, points, count, coef, wantResidual);
        return true;
    case 2:
        rms = powerFit<2>(xs, ys, points, count, coef, wantResidual);
        return true;
    case 3:
        rms = powerFit<3>(xs, ys, points, count, coef, wantResidual);
        return true;
    default:
        // coef and rms are untouched here, so the caller can go on with the general sums.
        return false;
    }
}

// Counts every point once, which lets the plain fit share powerFit with the repeated one.
struct Once {
    int operator()(int) const { return 1; }
};

struct Repeats {
    // A view, not a copy: the caller's counts must outlive the fit. Entry i belongs to table point
    // i.
    std::span<const int> counts;
    int operator()(int i) const { return counts[static_cast<std::size_t>(i)]; }
};

} // namespace

// Fits the first npts table points, so npts must not exceed the table size. The d + 1 coefficients
// go to coef, constant term first, and the root mean square residual is returned.
double ZQXY::polynomialFit(int d, double* coef, int npts) const
{
    if (d < 0)
        return 0.0;
    // Degrees 0 to 3 end here; higher ones build the same normal equations through NormalSums.
    if (double rms = 0.0; lowDegreeFit(d, m_x, m_y, npts, Once{}, coef, true, rms))
        return rms;
    ZQdbMatrix A(0, d, 0, d);
    ZQdbVector b(0, d);
    A = 0.0;
    b = 0.0;
    std::vector<double> phi(static_cast<std::size_t>(d) + 1);
    NormalSums sums(d);
    for (int i = 0; i < npts; ++i) {
        phi[0] = 1.0;
        for (int k = 1; k <= d; ++k)
            phi[k] = phi[k - 1] * m_x[i];
        sums.add(phi, m_y[i]);
    }
    sums.into(A, b);
    solveNormalEquations(A, b, d, coef);

    // The residuals need the finished coefficients, hence a second pass over the same points.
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

double ZQXY::polynomialFit(int d, double* coef, std::span<const int> repeats) const
{
    return polynomialFit(d, coef, repeats, true);
}

// Fits the table as if point i occurred repeats[i] times, without expanding it. The length of
// repeats sets how many points are read, so it must not exceed the table size.
double ZQXY::polynomialFit(int d, double* coef, std::span<const int> repeats, bool wantResidual) const
{
    if (d < 0)
        return 0.0;
    if (double rms = 0.0; lowDegreeFit(d, m_x, m_y, static_cast<int>(repeats.size()), Repeats{repeats}, coef,
                                       wantResidual, rms))
        return rms;
    ZQdbMatrix A(0, d, 0, d);
    ZQdbVector b(0, d);
    A = 0.0;
    b = 0.0;
    std::vector<double> phi(static_cast<std::size_t>(d) + 1);
    NormalSums sums(d);
    const int points = static_cast<int>(repeats.size());
    long npts = 0;
    for (int i = 0; i < points; ++i) {
        const int count = repeats[static_cast<std::size_t>(i)];
        // A count of zero or less leaves the point out; the residual pass has to skip the same
        // points to agree with npts.
        if (count < 1)
            continue;
        phi[0] = 1.0;
        for (int k = 1; k <= d; ++k)
            phi[k] = phi[k - 1] * m_x[i];
        // Gives the same sums as calling add count times, but forms each product once.
        sums.addRepeated(phi, m_y[i], count);
        npts += count;
    }
    sums.into(A, b);
    solveNormalEquations(A, b, d, coef);
    if (!wantResidual)
        return 0.0;

    double squares = 0.0;
    for (int i = 0; i < points; ++i) {
        const int count = repeats[static_cast<std::size_t>(i)];
        if (count < 1)
            continue;
        double fit = 0.0;
        double power = 1.0;
        for (int k = 0; k <= d; ++k) {
            fit += power * coef[k];
            power *= m_x[i];
        }
        const double r = fit - m_y[i];
        // The square is formed once and added count times, matching how the sums treat repeats.
        const double rr = r * r;
        for (int k = 0; k < count; ++k)
            squares += rr;
    }
    return std::sqrt(squares / static_cast<double>(npts));
}

// Fits Legendre coefficients over the whole table after mapping x linearly, so that the first x
// lands on u0 and the last on u1.
double ZQXY::LegendreFit(int d, double* coef, double u0, double u1, bool wantResidual) const
{
    if (d < 0)
        return 0.0;
    // Must come before the mapping, which reads the first and last x. An empty table yields zero
    // coefficients.
    if (m_n == 0) {
        for (int k = 0; k <= d; ++k)
            coef[k] = 0.0;
        return 0.0;
    }
    // The first and last x must differ, as their distance is the divisor. For x from 10 to 20 with
    // u0 = -1 and u1 = 1, s is 0.2 and c is -3, so x = 15 maps to 0.
    const double s = (u1 - u0) / (m_x[m_n - 1] - m_x[0]);
    const double c = u0 - s * m_x[0];
    ZQdbMatrix A(0, d, 0, d);
    ZQdbVector b(0, d);
    A = 0.0;
    b = 0.0;
    std::vector<double> phi(static_cast<std::size_t>(d) + 1);
    NormalSums sums(d);
    for (int i = 0; i < m_n; ++i) {
        const double t = s * m_x[i] + c;
        // Fills phi with the values for degrees 0 to d at t, which then take the place the powers
        // of x have in the other fits.
        LegPol(d, t, phi.data());
        sums.add(phi, m_y[i]);
    }
    sums.into(A, b);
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
    // Maps the table's first x to -1 and its last to 1: over 10 to 20, x = 15 gives 0.2 * 5 - 1 =
    // 0.
    const double t = (2.0 / (m_x[m_n - 1] - m_x[0])) * (m_x[i] - m_x[0]) - 1.0;
    double sum = 0.0;
    for (int k = 0; k <= d; ++k)
        sum += LegPol(k, t) * coef[k];
    return sum;
}
