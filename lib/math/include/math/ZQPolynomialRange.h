// ZQPolynomialRange.h -- a power-series polynomial kept with the range it belongs to.
#pragma once

#include <math/ZQRange.h>

#include <vector>

class ZQPolynomialRange {
public:
    /// No coefficients, maxDegree 0.
    ZQPolynomialRange() = default;
    ZQPolynomialRange(const ZQPolynomialRange&) = default;
    ZQPolynomialRange& operator=(const ZQPolynomialRange&) = default;
    virtual ~ZQPolynomialRange() = default;

    /// Degree d (d + 1 coefficients, 0 until set) over [min, max].
    void initialize(unsigned short d, double min, double max);
    /// Coefficient k belongs to x^k; k stays within 0..maxDegree (no bounds test).
    void setCoeff(unsigned short k, double c) { m_coeffs[k] = c; }
    double getCoeff(unsigned short k) const { return m_coeffs[k]; }
    unsigned short getMaxDegree() const { return m_maxDegree; }
    /// Sum of coefficient k times x^k for k = 0..min(deg, maxDegree); x is not mapped by the
    /// range. 0 before initialize.
    double getPolynomialValue(double x, unsigned short deg) const;

protected:
    ZQdbRange m_range;
    unsigned short m_maxDegree = 0;
    std::vector<double> m_coeffs;
};
