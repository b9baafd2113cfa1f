// ZQXY.h -- a table of (x, y) points with Neville interpolation and least-squares fits.
#pragma once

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

private:
    int m_n = 0;
    std::vector<double> m_x;
    std::vector<double> m_y;
};
