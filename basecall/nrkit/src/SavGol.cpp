// Numerical kit: Savitzky-Golay coefficients from the least-squares normal equations.
#include <numkit/SavGol.h>

#include <numkit/Lu.h>
#include <numkit/Matrix.h>

namespace numkit {

namespace {

/// Where the weight of a window offset goes in the wrap-around layout of c[1..np]: offset 0 at 1,
/// offsets to the left counting up from 2, offsets to the right counting down from np.
int wrapAroundIndex(int offset, int np)
{
    return offset <= 0 ? 1 - offset : np + 1 - offset;
}

} // namespace

int savgolCoefficients(DVector& c, int np, int nl, int nr, int ld, int m)
{
    if (nl < 0 || nr < 0 || ld < 0 || m < 0 || ld > m || np < nl + nr + 1 || m > nl + nr)
        return 1;

    // Design matrix of the polynomial fit over the window: one row per offset k = -nl..nr, one
    // column per power k^0..k^m (powers by repeated products: exact for these small integers).
    const int points = nl + nr + 1;
    const int terms = m + 1;
    DMatrix design(points, terms);
    for (int row = 1; row <= points; ++row) {
        const double offset = static_cast<double>(row - 1 - nl);
        double power = 1.0;
        for (int col = 1; col <= terms; ++col) {
            design[row][col] = power;
            power *= offset;
        }
    }

    // The fitted polynomial's coefficients are p = (A^T A)^-1 A^T y, so the filter giving its term
    // of order ld (the ld-th derivative over ld!) has the weights w = A z with (A^T A) z = e_ld.
    DMatrix normal(terms, terms);
    for (int i = 1; i <= terms; ++i)
        for (int j = 1; j <= terms; ++j) {
            double dot = 0.0;
            for (int row = 1; row <= points; ++row)
                dot += design[row][i] * design[row][j];
            normal[i][j] = dot;
        }
    IVector exchanges(terms);
    double parity = 0.0;
    if (!luDecompose(normal, terms, exchanges, parity))
        return 2;
    DVector z(terms);
    z[ld + 1] = 1.0;
    luSolve(normal, terms, exchanges, z);

    for (int i = 1; i <= np; ++i)
        c[i] = 0.0;
    for (int row = 1; row <= points; ++row) {
        double weight = 0.0;
        for (int col = 1; col <= terms; ++col)
            weight += design[row][col] * z[col];
        c[wrapAroundIndex(row - 1 - nl, np)] = weight;
    }
    return 0;
}

} // namespace numkit
