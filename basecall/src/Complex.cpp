// Base caller: complex arithmetic and the interleaved array operations.
#include <qkcore/Complex.h>

#include <numkit/Wide.h>

#include <cmath>

namespace qkcore {

// Does complex arithmetic in place and returns the object, so calls chain; the binary operators
// take their left operand by value and reuse the in-place forms. The array functions work on
// 1-based vectors in which number k has its real part at 2k - 1 and its imaginary part at 2k.
Complex& Complex::operator+=(const Complex& b)
{
    m_re += b.m_re;
    m_im += b.m_im;
    return *this;
}

Complex& Complex::operator-=(const Complex& b)
{
    m_re -= b.m_re;
    m_im -= b.m_im;
    return *this;
}

Complex& Complex::operator*=(const Complex& b)
{
    // The new real part waits in a local because the next line still needs the old one.
    const double re = m_re * b.m_re - m_im * b.m_im;
    m_im = m_re * b.m_im + m_im * b.m_re;
    m_re = re;
    return *this;
}

Complex& Complex::operator/=(const Complex& b)
{
    // Smith's method: divide by the larger part of the divisor to keep the intermediate in range.
    double re = 0.0, im = 0.0;
    // For (1+2i)/(3+4i) the imaginary part is larger: r = 0.75, d = 6.25, giving 0.44 + 0.08i. A
    // zero divisor passes neither branch's test and gives 0.
    if (std::fabs(b.m_re) < std::fabs(b.m_im)) {
        if (b.m_im != 0.0) {
            const double r = b.m_re / b.m_im;
            const double d = r * b.m_re + b.m_im;
            if (d != 0.0) {
                re = (r * m_re + m_im) / d;
                im = (r * m_im - m_re) / d;
            }
        }
    } else if (b.m_re != 0.0) {
        const double r = b.m_im / b.m_re;
        const double d = r * b.m_im + b.m_re;
        if (d != 0.0) {
            re = (r * m_im + m_re) / d;
            im = (m_im - r * m_re) / d;
        }
    }
    // Stored only at the end, so a number may be divided by itself.
    m_re = re;
    m_im = im;
    return *this;
}

Complex& Complex::exp()
{
    const double e = std::exp(m_re);
    const double im = m_im;
    m_re = e * std::cos(im);
    m_im = e * std::sin(im);
    return *this;
}

Complex& Complex::ln()
{
    // The angle is taken first, since the next line overwrites the real part it depends on.
    // Halving the log of the squared magnitude saves a square root.
    const double a = angle();
    m_re = 0.5 * std::log(m_re * m_re + m_im * m_im);
    m_im = a;
    return *this;
}

Complex& Complex::conj()
{
    m_im = -m_im;
    return *this;
}

Complex& Complex::cmul(double k)
{
    m_re *= k;
    m_im *= k;
    return *this;
}

Complex& Complex::reciprocate()
{
    // Conjugate over squared magnitude: 3+4i has d = 25 and becomes 0.12 - 0.16i.
    const double d = m_re * m_re + m_im * m_im;
    m_re = m_re / d;
    m_im = -m_im / d;
    return *this;
}

double Complex::angle() const
{
    return std::atan2(m_im, m_re);
}

Complex operator+(Complex a, const Complex& b)
{
    return a += b;
}
Complex operator-(Complex a, const Complex& b)
{
    return a -= b;
}
Complex operator*(Complex a, const Complex& b)
{
    return a *= b;
}
Complex operator/(Complex a, const Complex& b)
{
    return a /= b;
}

// The product of operator*= written out on the arrays (c may be a), so that it vectorises; also
// built for AVX2 (numkit/Wide.h).
NUMKIT_WIDE void dCMul(const numkit::DVector& a, const numkit::DVector& b, numkit::DVector& c, int n)
{
    // Returning here also keeps element 1 of an empty vector from being addressed.
    if (n < 1)
        return;
    const double* x = &a[1];
    const double* y = &b[1];
    double* z = &c[1];
    for (int i = 0; i < 2 * n; i += 2) {
        // All four inputs are loaded before either output is stored, which is what lets c share
        // storage with a.
        const double xr = x[i], xi = x[i + 1], yr = y[i], yi = y[i + 1];
        z[i] = xr * yr - xi * yi;
        z[i + 1] = xr * yi + xi * yr;
    }
}

void dCRecip(numkit::DVector& a, int n)
{
    for (int i = 1; i <= n; ++i) {
        Complex z(a[2 * i - 1], a[2 * i]);
        z.reciprocate();
        a[2 * i - 1] = z.real();
        a[2 * i] = z.imag();
    }
}

} // namespace qkcore
