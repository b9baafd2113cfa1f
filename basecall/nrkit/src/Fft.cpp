// Numerical kit: in-place iterative radix-2 decimation-in-time FFT over interleaved complex points.
#include <numkit/Fft.h>

#include <cmath>
#include <utility>

namespace numkit {

namespace {

/// The low `bits` bits of v in reverse order.
long reversedBits(long v, int bits)
{
    long r = 0;
    for (int b = 0; b < bits; ++b) {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}

} // namespace

bool fft(DVector& data, long n, int isign)
{
    if (n < 1 || (n & (n - 1)) != 0)
        return false;
    if (data.lo() > 1 || data.hi() < 2 * n)
        return false;
    // Point p (0-based) has its real part at z[2p] and its imaginary part at z[2p + 1].
    double* z = &data[1];
    int bits = 0;
    while ((1L << bits) < n)
        ++bits;

    // Decimation in time wants its input in bit-reversed order; each pair is exchanged once.
    for (long p = 0; p < n; ++p) {
        const long q = reversedBits(p, bits);
        if (p < q) {
            std::swap(z[2 * p], z[2 * q]);
            std::swap(z[2 * p + 1], z[2 * q + 1]);
        }
    }

    // Stage by stage, transforms of length 2h are combined from pairs of length h: for the point k
    // of the first half and its partner k + h, (u, v) becomes (u + w^k v, u - w^k v) with w the
    // 2h-th root of unity in the chosen direction.
    const double pi = std::acos(-1.0);
    const double direction = isign >= 0 ? 1.0 : -1.0;
    for (long h = 1; h < n; h <<= 1) {
        const double angleStep = direction * pi / static_cast<double>(h);
        for (long k = 0; k < h; ++k) {
            // Each twiddle is computed directly rather than by rotation, so no rounding accumulates
            // along a stage.
            const double angle = angleStep * static_cast<double>(k);
            const double cosA = std::cos(angle), sinA = std::sin(angle);
            for (long first = k; first < n; first += 2 * h) {
                double* u = z + 2 * first;
                double* v = z + 2 * (first + h);
                const double rotRe = cosA * v[0] - sinA * v[1];
                const double rotIm = cosA * v[1] + sinA * v[0];
                v[0] = u[0] - rotRe;
                v[1] = u[1] - rotIm;
                u[0] += rotRe;
                u[1] += rotIm;
            }
        }
    }
    return true;
}

} // namespace numkit
