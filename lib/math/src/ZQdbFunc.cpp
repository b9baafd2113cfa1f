// ZQdbFunc.cpp -- trapezoid stages and Romberg integration of a function of one double.
#include <math/ZQdbFunc.h>
#include <math/ZQXY.h>

#include "MathExit.h"

#include <cmath>

double ZQdbFunc::trapezoidal(int n)
{
    const double a = lower;
    const double b = upper;
    if (n == 1) {
        m_points = 1;
        const double fb = function(b);
        m_estimate = 0.5 * (b - a) * (function(a) + fb);
        return m_estimate;
    }
    const int it = m_points;
    const double del = (b - a) / it;
    double x = a + 0.5 * del;
    double sum = 0.0;
    for (int j = 0; j < it; ++j, x += del)
        sum += function(x);
    m_points = it * 2;
    m_estimate = 0.5 * (m_estimate + (b - a) * sum / it);
    return m_estimate;
}

double ZQdbFunc::RombergInteg(double eps)
{
    constexpr int kStages = 16;
    constexpr int kOrder = 5; // points of the extrapolation to step 0
    ZQXY table(kStages + 1);
    double h = 1.0;
    double ss = 0.0;
    double dss = 0.0;
    for (int j = 1; j <= kStages; ++j) {
        table.x(j - 1) = h;
        table.y(j - 1) = trapezoidal(j);
        if (j >= kOrder) {
            table.polynomInterpolat(0.0, ss, dss, j - kOrder, kOrder);
            if (std::fabs(dss) <= eps * std::fabs(ss))
                return ss;
        }
        h /= 4.0;
    }

    // A result near zero cannot meet a relative test; accept it against the function's size.
    constexpr int kSamples = 50;
    double squares = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        const double f = function(lower + (upper - lower) * i / (kSamples - 1));
        squares += f * f;
    }
    if (std::fabs(dss) <= eps * std::sqrt(squares / kSamples))
        return ss;
    math_detail::fatalExit("RombergInteg: Too many steps");
}
