// ZQPolynomialRange.cpp -- power-series polynomial with its range.
#include <math/ZQPolynomialRange.h>

#include <algorithm>

// Sets up and evaluates a power series: initialize zeroes d + 1 coefficients, and
// getPolynomialValue sums them from the constant term up, giving 0 while there are none.
void ZQPolynomialRange::initialize(unsigned short d, double min, double max)
{
    m_coeffs.assign(static_cast<std::size_t>(d) + 1, 0.0);
    m_maxDegree = d;
    m_range.set(min, max);
}

double ZQPolynomialRange::getPolynomialValue(double x, unsigned short deg) const
{
    if (m_coeffs.empty())
        return 0.0;
    // A degree above m_maxDegree is cut to it, so k stays inside m_coeffs.
    const int top = std::min(deg, m_maxDegree);
    double value = 0.0;
    double power = 1.0;
    for (int k = 0; k <= top; ++k) {
        value += m_coeffs[static_cast<std::size_t>(k)] * power;
        power *= x;
    }
    return value;
}
