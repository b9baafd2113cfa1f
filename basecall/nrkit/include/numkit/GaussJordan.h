// Numerical kit: Gauss-Jordan elimination with full pivoting, in place.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <numkit/Matrix.h>

namespace numkit {

enum class GjResult {
  Ok,
  PivotTwice,  ///< singular: no usable pivot was left, so a column would be pivoted twice
  ZeroPivot,   ///< singular: the largest remaining pivot is zero
};

/// Solves a x = b for the n x n matrix a (rows and columns 1..n) and the m right-hand sides in the
/// columns 1..m of b. On success a holds the inverse of a and b the solutions. On a singular
/// failure a and b hold partial results and must not be used.
/// Differences within this many units in the last place of their operands count as cancelled.
inline constexpr int kCancelUlps = 4;

template <class T>
GjResult gaussJordan(Matrix<T>& a, int n, Matrix<T>& b, int m) {
  std::vector<int> indxc(static_cast<std::size_t>(n) + 1), indxr(static_cast<std::size_t>(n) + 1);
  std::vector<int> ipiv(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    T big = T(0);
    int irow = 0, icol = 0;
    for (int j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        if (ipiv[k] == 0) {
          // ">=" so that an all-zero remainder still names a pivot (reported as a zero pivot);
          // only values that compare with nothing (not a number) leave no pivot at all.
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            irow = j;
            icol = k;
          }
        } else if (ipiv[k] > 1) {
          return GjResult::PivotTwice;
        }
      }
    }
    if (icol == 0) return GjResult::PivotTwice;
    ++ipiv[icol];
    if (irow != icol) {
      for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
      for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (a[icol][icol] == T(0)) return GjResult::ZeroPivot;
    const T pivinv = T(1) / a[icol][icol];
    a[icol][icol] = T(1);
    for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
    for (int l = 1; l <= m; ++l) b[icol][l] *= pivinv;
    for (int ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const T dum = a[ll][icol];
      a[ll][icol] = T(0);
      for (int l = 1; l <= n; ++l) {
        const T prod = a[icol][l] * dum;
        const T v = a[ll][l] - prod;
        // In a column not yet pivoted, a difference of a few units in the last place of its
        // operands is rounding residue (a row that depends on the pivot row cancels only up to
        // rounding): it is zero, so a dependent row ends in a zero pivot instead of becoming a
        // pivot of an inverse with enormous entries.
        if (ipiv[l] == 0 &&
            std::fabs(v) <= kCancelUlps * std::numeric_limits<T>::epsilon() *
                                 std::max(std::fabs(a[ll][l]), std::fabs(prod)))
          a[ll][l] = T(0);
        else
          a[ll][l] = v;
      }
      for (int l = 1; l <= m; ++l) b[ll][l] -= b[icol][l] * dum;
    }
  }
  // Undo the column interchanges of the inverse in reverse order.
  for (int l = n; l >= 1; --l) {
    if (indxr[l] != indxc[l])
      for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
  }
  return GjResult::Ok;
}

}  // namespace numkit
