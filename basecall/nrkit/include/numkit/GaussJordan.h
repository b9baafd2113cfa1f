// Numerical kit: Gauss-Jordan elimination with full pivoting, in place.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include <numkit/Matrix.h>

namespace numkit {

enum class GjResult {
    Ok,
    PivotTwice, ///< singular: no usable pivot was left, so a column would be pivoted twice
    ZeroPivot, ///< singular: the largest remaining pivot is zero
};

/// Differences within this many units in the last place of their operands count as cancelled.
inline constexpr int kCancelUlps = 4;

namespace gj_detail {

/// Where the next pivot sits: the entry of largest magnitude among the rows and columns that have
/// not served as pivot yet. Ties go to the later entry in row-major order, and zero entries
/// qualify, so an all-zero remainder still yields a (zero) pivot; only entries that compare with
/// nothing (not a number) yield none, and then column is 0.
struct PivotSpot {
    int row = 0;
    int column = 0;
};

template <class T>
PivotSpot largestFreeEntry(const Matrix<T>& a, int n, const std::vector<bool>& done)
{
    PivotSpot spot;
    T largest = T(0);
    for (int r = 1; r <= n; ++r) {
        if (done[static_cast<std::size_t>(r)])
            continue;
        const T* row = a[r];
        for (int c = 1; c <= n; ++c) {
            if (done[static_cast<std::size_t>(c)])
                continue;
            const T magnitude = std::fabs(row[c]);
            if (magnitude >= largest) {
                largest = magnitude;
                spot = {r, c};
            }
        }
    }
    return spot;
}

template <class T>
void exchangeRows(Matrix<T>& mat, int width, int r1, int r2)
{
    T* p = mat[r1];
    T* q = mat[r2];
    for (int c = 1; c <= width; ++c)
        std::swap(p[c], q[c]);
}

/// target - scaled, where a result within a few ulps of the larger operand is rounding residue.
/// Used only for columns not pivoted yet: a row that depends on the pivot row cancels there only up
/// to rounding, and that residue must read as zero so the dependent row ends in a zero pivot
/// instead of becoming the pivot of an inverse with enormous entries.
template <class T>
T cancellingDifference(T target, T scaled)
{
    const T diff = target - scaled;
    const T tolerance =
        T(kCancelUlps) * std::numeric_limits<T>::epsilon() * std::max(std::fabs(target), std::fabs(scaled));
    return std::fabs(diff) <= tolerance ? T(0) : diff;
}

} // namespace gj_detail

/// Solves a x = b for the n x n matrix a (rows and columns 1..n) and the m right-hand sides in the
/// columns 1..m of b. On success a holds the inverse of a and b the solutions. On a singular
/// failure a and b hold partial results and must not be used.
///
/// The inverse is built in the storage of a: once column p has served as pivot it is no longer
/// needed for elimination, so it receives the corresponding column of the inverse. Pivots are
/// moved onto the diagonal by row exchanges; each exchange permutes the inverse's columns, which
/// are put back in order at the end.
template <class T>
GjResult gaussJordan(Matrix<T>& a, int n, Matrix<T>& b, int m)
{
    std::vector<bool> pivoted(static_cast<std::size_t>(n) + 1, false);
    // (row the pivot was found in, its column = the diagonal place it was moved to), in step order.
    std::vector<std::pair<int, int>> rowMoves;
    rowMoves.reserve(static_cast<std::size_t>(n));

    for (int step = 0; step < n; ++step) {
        const gj_detail::PivotSpot spot = gj_detail::largestFreeEntry(a, n, pivoted);
        if (spot.column == 0)
            return GjResult::PivotTwice;
        const int p = spot.column;
        pivoted[static_cast<std::size_t>(p)] = true;
        if (spot.row != p) {
            gj_detail::exchangeRows(a, n, spot.row, p);
            gj_detail::exchangeRows(b, m, spot.row, p);
        }
        rowMoves.emplace_back(spot.row, p);

        T* pivotRow = a[p];
        if (pivotRow[p] == T(0))
            return GjResult::ZeroPivot;
        const T reciprocal = T(1) / pivotRow[p];
        // The identity's column p takes the place of the eliminated column p, so that scaling and
        // elimination turn it into the inverse's column.
        pivotRow[p] = T(1);
        for (int c = 1; c <= n; ++c)
            pivotRow[c] *= reciprocal;
        T* pivotRhs = b[p];
        for (int c = 1; c <= m; ++c)
            pivotRhs[c] *= reciprocal;

        for (int r = 1; r <= n; ++r) {
            if (r == p)
                continue;
            T* row = a[r];
            const T factor = row[p];
            row[p] = T(0);
            for (int c = 1; c <= n; ++c) {
                const T scaled = pivotRow[c] * factor;
                row[c] = pivoted[static_cast<std::size_t>(c)]
                             ? row[c] - scaled
                             : gj_detail::cancellingDifference(row[c], scaled);
            }
            T* rhs = b[r];
            for (int c = 1; c <= m; ++c)
                rhs[c] -= pivotRhs[c] * factor;
        }
    }

    // A row exchange of the matrix exchanges the same columns of its inverse: undo them, last first.
    for (auto move = rowMoves.rbegin(); move != rowMoves.rend(); ++move) {
        if (move->first == move->second)
            continue;
        for (int r = 1; r <= n; ++r)
            std::swap(a[r][move->first], a[r][move->second]);
    }
    return GjResult::Ok;
}

} // namespace numkit
