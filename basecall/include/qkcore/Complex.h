// Base caller: double-precision complex value with in-place transcendental operations, and the
// element-wise operations on interleaved 1-based complex arrays.
#pragma once

#include <numkit/Vector.h>

namespace qkcore {

class Complex {
public:
    Complex() = default;
    Complex(double re, double im) : m_re(re), m_im(im) { }

    double real() const { return m_re; }
    double imag() const { return m_im; }
    void real(double v) { m_re = v; }
    void imag(double v) { m_im = v; }
    bool operator==(const Complex&) const = default;

    Complex& operator+=(const Complex& b);
    Complex& operator-=(const Complex& b);
    Complex& operator*=(const Complex& b);
    /// Smith's division; a zero divisor gives (0, 0).
    Complex& operator/=(const Complex& b);

    Complex& exp(); ///< e^re (cos im, sin im)
    Complex& ln(); ///< (ln |z|, angle())
    Complex& conj(); ///< im := -im
    Complex& cmul(double k); ///< both parts times k
    Complex& reciprocate(); ///< 1 / z, with no check for zero (follows floating point)
    double angle() const; ///< atan2(im, re)

private:
    double m_re = 0.0;
    double m_im = 0.0;
};

Complex operator+(Complex a, const Complex& b);
Complex operator-(Complex a, const Complex& b);
Complex operator*(Complex a, const Complex& b);
Complex operator/(Complex a, const Complex& b);

/// c(i) := a(i) x b(i) for complex points 1..n of interleaved 1-based arrays (point i at 2i-1, 2i).
void dCMul(const numkit::DVector& a, const numkit::DVector& b, numkit::DVector& c, int n);
/// a(i) := 1 / a(i) for complex points 1..n.
void dCRecip(numkit::DVector& a, int n);
/// Element-wise operations over complex points 1..n of interleaved 1-based arrays: a += b, ln a,
/// exp a, a times real r(k), a times real c, the real (part 0) or imaginary (part 1) component of
/// src into dst, and exact zeros made 2^-52 so that a logarithm stays finite.
void dCadd(numkit::DVector& a, const numkit::DVector& b, int n);
void dCln(numkit::DVector& a, int n);
void dCexp(numkit::DVector& a, int n);
void dRCmul(numkit::DVector& a, const numkit::DVector& r, int n);
void dRkCmul(numkit::DVector& a, double c, int n);
void dGetComponent(const numkit::DVector& src, numkit::DVector& dst, int part, int n);
void dCNozeros(numkit::DVector& a, int n);

} // namespace qkcore
