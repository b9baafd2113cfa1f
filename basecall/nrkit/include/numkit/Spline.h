// Numerical kit: cubic spline through tabulated points (natural or with given end slopes).
#pragma once

#include <vector>

#include <numkit/Vector.h>

namespace numkit {

/// End slope value meaning "natural end" (zero second derivative).
inline constexpr double kNaturalEnd = 1.0e30;

/// Second derivatives y2[1..n] of the cubic spline through (x[i], y[i]), i = 1..n, x ascending.
/// yp1 and ypn are the first derivatives at the ends; a value of 0.99e30 or more gives a natural
/// end there. Needs n >= 2.
template <class T>
void spline(const Vector<T>& x, const Vector<T>& y, int n, double yp1, double ypn, Vector<T>& y2) {
  // Tridiagonal system for the second derivatives, solved by forward elimination (u holds the
  // eliminated right-hand side) and back substitution.
  std::vector<double> u(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<double> c(static_cast<std::size_t>(n) + 1, 0.0);
  if (yp1 > 0.99e30) {
    c[1] = 0.0;
    u[1] = 0.0;
  } else {
    const double h = x[2] - x[1];
    c[1] = -0.5;
    u[1] = (3.0 / h) * ((y[2] - y[1]) / h - yp1);
  }
  for (int i = 2; i <= n - 1; ++i) {
    const double hl = x[i] - x[i - 1], hr = x[i + 1] - x[i];
    const double sig = hl / (x[i + 1] - x[i - 1]);
    const double p = sig * c[i - 1] + 2.0;
    c[i] = (sig - 1.0) / p;
    const double rhs = (y[i + 1] - y[i]) / hr - (y[i] - y[i - 1]) / hl;
    u[i] = (6.0 * rhs / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  double qn = 0.0, un = 0.0;
  if (ypn <= 0.99e30) {
    const double h = x[n] - x[n - 1];
    qn = 0.5;
    un = (3.0 / h) * (ypn - (y[n] - y[n - 1]) / h);
  }
  std::vector<double> d2(static_cast<std::size_t>(n) + 1, 0.0);
  d2[n] = (un - qn * u[n - 1]) / (qn * c[n - 1] + 1.0);
  for (int k = n - 1; k >= 1; --k) d2[k] = c[k] * d2[k + 1] + u[k];
  for (int k = 1; k <= n; ++k) y2[k] = static_cast<T>(d2[k]);
}

/// The spline's value at xv (outside the table it extends the end pieces). False when two
/// neighbouring abscissae are equal.
template <class T>
bool splint(const Vector<T>& xa, const Vector<T>& ya, const Vector<T>& y2a, int n, double xv,
            double& yv) {
  int lo = 1, hi = n;
  while (hi - lo > 1) {
    const int k = (hi + lo) / 2;
    if (xa[k] > xv) hi = k;
    else lo = k;
  }
  const double h = xa[hi] - xa[lo];
  if (h == 0.0) return false;
  const double a = (xa[hi] - xv) / h, b = (xv - xa[lo]) / h;
  yv = a * ya[lo] + b * ya[hi] +
       ((a * a * a - a) * y2a[lo] + (b * b * b - b) * y2a[hi]) * (h * h) / 6.0;
  return true;
}

}  // namespace numkit
