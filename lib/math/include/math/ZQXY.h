// ZQXY.h -- a table of (x, y) points with Neville interpolation and least-squares fits.
#pragma once

#include <span>
#include <vector>

/// n points with paired x and y values. Point indices get no bounds test.
class ZQXY {
public:
    /// No points.
    ZQXY() = default;
    /// n points, values 0 until set.
    explicit ZQXY(int n);
    ZQXY(const ZQXY&) = default;
    ZQXY& operator=(const ZQXY&) = default;
    ~ZQXY() = default;

    double& x(int i) { return m_x[i]; }
    double x(int i) const { return m_x[i]; }
    double& y(int i) { return m_y[i]; }
    double y(int i) const { return m_y[i]; }

    /// Neville interpolation at x through the points start .. start + count - 1: y receives the
    /// value of the polynomial through them, dy the last correction (not written for count 1;
    /// nothing is written for count < 1).
    void polynomInterpolat(double x, double& y, double& dy, int start, int count) const;

    /// Least-squares polynomial of degree d in powers of x through points 0 .. npts - 1;
    /// coef[0..d] receives the coefficients, lowest power first. Returns the root-mean-square
    /// residual. A singular normal matrix prints the inversion's message and the fit goes on.
    double polynomialFit(int d, double* coef, int npts) const;
    /// The same fit over points 0 .. repeats.size() - 1 with point i taken repeats[i] times in a
    /// row (a count below 1 leaves it out): the sums and the result are those of a table holding
    /// each point that many times, without the copies.
    double polynomialFit(int d, double* coef, std::span<const int> repeats) const;
    /// The same, with the residual pass only when wantResidual (else 0 is returned): the
    /// coefficients are those of the fit with it.
    double polynomialFit(int d, double* coef, std::span<const int> repeats, bool wantResidual) const;
    /// Least-squares fit of Legendre degrees 0..d over all points with x mapped linearly from
    /// [x[0], x[n-1]] onto [u0, u1]; coef[0..d] receives the coefficients. Returns the
    /// root-mean-square residual of LegendrePredict when wantResidual, else 0. With no points the
    /// coefficients are 0.
    double LegendreFit(int d, double* coef, double u0, double u1, bool wantResidual) const;
    /// The Legendre series at point i with x mapped from [x[0], x[n-1]] onto [-1, 1]; 0 when d < 0.
    double LegendrePredict(int i, int d, const double* coef) const;

private:
    int m_n = 0;
    std::vector<double> m_x;
    std::vector<double> m_y;
};
