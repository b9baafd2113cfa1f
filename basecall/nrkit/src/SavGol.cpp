// Numerical kit: Savitzky-Golay coefficients from the least-squares normal equations.
#include <numkit/SavGol.h>

#include <cmath>

#include <numkit/Lu.h>
#include <numkit/Matrix.h>

namespace numkit {

int savgolCoefficients(DVector& c, int np, int nl, int nr, int ld, int m) {
  if (nl < 0 || nr < 0 || ld < 0 || m < 0 || ld > m || np < nl + nr + 1 || m > nl + nr) return 1;
  // Normal matrix of the polynomial fit over offsets -nl..nr: A(i, j) = sum k^(i+j), i, j = 0..m.
  const int dim = m + 1;
  DMatrix a(dim, dim);
  for (int i = 0; i <= m; ++i)
    for (int j = 0; j <= m; ++j) {
      double sum = 0.0;
      for (int k = -nl; k <= nr; ++k) sum += std::pow(static_cast<double>(k), i + j);
      a[i + 1][j + 1] = sum;
    }
  IVector indx(dim);
  double d = 0.0;
  if (!luDecompose(a, dim, indx, d)) return 2;
  // Row ld of the inverse normal matrix: the coefficient of offset k is sum_j inv(ld, j) k^j, the
  // filter that yields the fitted polynomial's term of order ld (the ld-th derivative over ld!).
  DVector e(dim);
  e[ld + 1] = 1.0;
  luSolve(a, dim, indx, e);
  for (int i = 1; i <= np; ++i) c[i] = 0.0;
  for (int k = -nl; k <= nr; ++k) {
    double sum = 0.0;
    for (int j = 0; j <= m; ++j) sum += e[j + 1] * std::pow(static_cast<double>(k), j);
    const int at = k <= 0 ? 1 - k : np + 1 - k;
    c[at] = sum;
  }
  return 0;
}

}  // namespace numkit
