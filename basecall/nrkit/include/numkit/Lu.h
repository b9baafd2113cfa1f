// Numerical kit: LU decomposition with partial pivoting and the matching back substitution.
#pragma once

#include <cmath>
#include <vector>

#include <numkit/Matrix.h>
#include <numkit/Vector.h>

namespace numkit {

/// Replaces a (1..n x 1..n) by the LU decomposition of a row permutation of itself; indx[1..n]
/// records the permutation and d is +1 or -1 by the parity of the interchanges. Returns false for
/// a singular matrix (a zero column), leaving a partly decomposed.
template <class T>
bool luDecompose(Matrix<T>& a, int n, Vector<int>& indx, T& d) {
  std::vector<T> scale(static_cast<std::size_t>(n) + 1);
  d = T(1);
  for (int i = 1; i <= n; ++i) {
    T big = T(0);
    for (int j = 1; j <= n; ++j) big = std::max(big, T(std::fabs(a[i][j])));
    if (big == T(0)) return false;
    scale[i] = T(1) / big;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      T sum = a[i][j];
      for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    T big = T(0);
    int imax = j;
    for (int i = j; i <= n; ++i) {
      T sum = a[i][j];
      for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const T merit = scale[i] * std::fabs(sum);
      if (merit >= big) {
        big = merit;
        imax = i;
      }
    }
    if (j != imax) {
      for (int k = 1; k <= n; ++k) std::swap(a[imax][k], a[j][k]);
      d = -d;
      scale[imax] = scale[j];
    }
    indx[j] = imax;
    if (a[j][j] == T(0)) return false;
    if (j != n) {
      const T inv = T(1) / a[j][j];
      for (int i = j + 1; i <= n; ++i) a[i][j] *= inv;
    }
  }
  return true;
}

/// Solves A x = b with the output of luDecompose; b[1..n] is replaced by x.
template <class T>
void luSolve(const Matrix<T>& a, int n, const Vector<int>& indx, Vector<T>& b) {
  int firstNonZero = 0;
  for (int i = 1; i <= n; ++i) {
    const int ip = indx[i];
    T sum = b[ip];
    b[ip] = b[i];
    if (firstNonZero) {
      for (int j = firstNonZero; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != T(0)) {
      firstNonZero = i;
    }
    b[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    T sum = b[i];
    for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

}  // namespace numkit
