// Numerical kit: LU decomposition with partial pivoting and the matching forward/back substitution.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include <numkit/Matrix.h>
#include <numkit/Vector.h>

namespace numkit {

/// Replaces a (1..n x 1..n) by the LU decomposition of a row permutation of itself: the unit lower
/// factor below the diagonal, the upper factor on and above it. At step k row k was exchanged with
/// row indx[k] (>= k); d is +1 or -1 by the parity of the exchanges. Returns false for a singular
/// matrix (an all-zero row, or no non-zero pivot left in a column), leaving a partly decomposed.
template <class T>
bool luDecompose(Matrix<T>& a, int n, Vector<int>& indx, T& d)
{
    // Pivots are chosen by their size relative to the largest entry of their row, so that a row
    // given in larger units does not win every choice.
    std::vector<T> rowWeight(static_cast<std::size_t>(n) + 1, T(0));
    for (int r = 1; r <= n; ++r) {
        T largest = T(0);
        for (int c = 1; c <= n; ++c)
            largest = std::max(largest, T(std::fabs(a[r][c])));
        if (largest == T(0))
            return false;
        rowWeight[static_cast<std::size_t>(r)] = T(1) / largest;
    }

    d = T(1);
    for (int k = 1; k <= n; ++k) {
        int best = k;
        T bestMerit = T(-1);
        for (int r = k; r <= n; ++r) {
            const T merit = std::fabs(a[r][k]) * rowWeight[static_cast<std::size_t>(r)];
            if (merit > bestMerit) {
                bestMerit = merit;
                best = r;
            }
        }
        indx[k] = best;
        if (best != k) {
            for (int c = 1; c <= n; ++c)
                std::swap(a[best][c], a[k][c]);
            std::swap(rowWeight[static_cast<std::size_t>(best)], rowWeight[static_cast<std::size_t>(k)]);
            d = -d;
        }
        const T pivot = a[k][k];
        if (pivot == T(0))
            return false;
        // Right-looking step: the multipliers of column k go below the diagonal, and the trailing
        // block receives the rank-one update that eliminates column k from it.
        const T* upper = a[k];
        for (int r = k + 1; r <= n; ++r) {
            T* row = a[r];
            const T multiplier = row[k] / pivot;
            row[k] = multiplier;
            if (multiplier == T(0))
                continue;
            for (int c = k + 1; c <= n; ++c)
                row[c] -= multiplier * upper[c];
        }
    }
    return true;
}

/// Solves A x = b with the output of luDecompose; b[1..n] is replaced by x.
template <class T>
void luSolve(const Matrix<T>& a, int n, const Vector<int>& indx, Vector<T>& b)
{
    // Apply the row exchanges in the order they were made.
    for (int k = 1; k <= n; ++k) {
        if (indx[k] != k)
            std::swap(b[k], b[indx[k]]);
    }
    // L y = P b, L with unit diagonal.
    for (int r = 2; r <= n; ++r) {
        const T* row = a[r];
        T acc = b[r];
        for (int c = 1; c < r; ++c)
            acc -= row[c] * b[c];
        b[r] = acc;
    }
    // U x = y.
    for (int r = n; r >= 1; --r) {
        const T* row = a[r];
        T acc = b[r];
        for (int c = r + 1; c <= n; ++c)
            acc -= row[c] * b[c];
        b[r] = acc / row[r];
    }
}

} // namespace numkit
