// Numerical kit: cubic spline through tabulated points (natural or with given end slopes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <numkit/Vector.h>

namespace numkit {

/// End slope value meaning "natural end" (zero second derivative).
inline constexpr double kNaturalEnd = 1.0e30;

/// Second derivatives y2[1..n] of the cubic spline through (x[i], y[i]), i = 1..n, x ascending.
/// yp1 and ypn are the first derivatives at the ends; a value of 0.99e30 or more gives a natural
/// end there. Needs n >= 2 (with fewer points y2 is all zero).
template <class T>
void spline(const Vector<T>& x, const Vector<T>& y, int n, double yp1, double ypn, Vector<T>& y2)
{
    if (n < 2) {
        for (int i = 1; i <= n; ++i)
            y2[i] = T(0);
        return;
    }
    // The second derivatives M[1..n] satisfy one linear equation per knot (continuity of the first
    // derivative inside, the end condition at either end), a tridiagonal system
    //   below[i] M[i-1] + centre[i] M[i] + above[i] M[i+1] = rhs[i].
    // Inside, with h = the interval widths around knot i:
    //   h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1] = 6 (slope[i] - slope[i-1]).
    // A given end slope s: 2 h M[1] + h M[2] = 6 (slope[1] - s), and mirrored at the far end; a
    // natural end: M = 0.
    const auto count = static_cast<std::size_t>(n) + 1;
    std::vector<double> below(count, 0.0), centre(count, 1.0), above(count, 0.0), rhs(count, 0.0);
    auto width = [&](int i) { return static_cast<double>(x[i + 1]) - static_cast<double>(x[i]); };
    auto slope = [&](int i) {
        return (static_cast<double>(y[i + 1]) - static_cast<double>(y[i])) / width(i);
    };
    const auto natural = [](double endSlope) { return endSlope >= 0.99e30; };

    if (!natural(yp1)) {
        centre[1] = 2.0 * width(1);
        above[1] = width(1);
        rhs[1] = 6.0 * (slope(1) - yp1);
    }
    for (int i = 2; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        below[k] = width(i - 1);
        centre[k] = 2.0 * (width(i - 1) + width(i));
        above[k] = width(i);
        rhs[k] = 6.0 * (slope(i) - slope(i - 1));
    }
    const auto last = static_cast<std::size_t>(n);
    if (!natural(ypn)) {
        below[last] = width(n - 1);
        centre[last] = 2.0 * width(n - 1);
        rhs[last] = 6.0 * (ypn - slope(n - 1));
    }

    // Thomas algorithm: a downward sweep removes the sub-diagonal, an upward sweep substitutes.
    // The system is diagonally dominant, so no pivoting is needed.
    for (std::size_t k = 2; k <= last; ++k) {
        const double ratio = below[k] / centre[k - 1];
        centre[k] -= ratio * above[k - 1];
        rhs[k] -= ratio * rhs[k - 1];
    }
    std::vector<double> second(count, 0.0);
    second[last] = rhs[last] / centre[last];
    for (std::size_t k = last - 1; k >= 1; --k)
        second[k] = (rhs[k] - above[k] * second[k + 1]) / centre[k];
    for (std::size_t k = 1; k <= last; ++k)
        y2[static_cast<long>(k)] = static_cast<T>(second[k]);
}

/// The spline's value at xv (outside the table it extends the end pieces). False when the
/// interval that holds xv has zero width (two equal neighbouring abscissae) or n < 2.
template <class T>
bool splint(const Vector<T>& xa, const Vector<T>& ya, const Vector<T>& y2a, int n, double xv, double& yv)
{
    if (n < 2)
        return false;
    // Knots at or left of xv, found by binary search; the piece used is the one starting at the
    // last of them, kept within 1..n-1 so that points outside the table use the end pieces.
    const T* first = &xa[1];
    const auto atOrLeft =
        std::upper_bound(first, first + n, xv,
                         [](double v, const T& knot) { return v < static_cast<double>(knot); }) -
        first;
    const int left = static_cast<int>(std::clamp<long>(atOrLeft, 1, n - 1));
    const int right = left + 1;
    const double h = static_cast<double>(xa[right]) - static_cast<double>(xa[left]);
    if (h == 0.0)
        return false;
    // Linear interpolation plus the cubic correction that vanishes at both knots and carries the
    // second derivatives: with t the fraction of the way to the right knot and s = the rest,
    //   S = s y_l + t y_r + h^2/6 ((s^3 - s) M_l + (t^3 - t) M_r).
    const double t = (xv - static_cast<double>(xa[left])) / h;
    const double s = (static_cast<double>(xa[right]) - xv) / h;
    const double cubicLeft = (s * s * s - s) * static_cast<double>(y2a[left]);
    const double cubicRight = (t * t * t - t) * static_cast<double>(y2a[right]);
    yv = s * static_cast<double>(ya[left]) + t * static_cast<double>(ya[right]) +
         (cubicLeft + cubicRight) * (h * h) / 6.0;
    return true;
}

} // namespace numkit
