// Numerical kit: iterative radix-2 decimation-in-time FFT over interleaved complex points.
#include <numkit/Fft.h>

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace numkit {

bool fft(DVector& data, long n, int isign) {
  if (n < 1 || (n & (n - 1)) != 0) return false;
  if (data.lo() > 1 || data.hi() < 2 * n) return false;
  std::vector<std::complex<double>> z(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) z[static_cast<std::size_t>(i)] = {data[2 * i + 1], data[2 * i + 2]};

  // Bit-reversed reordering, then butterflies of doubling span.
  for (long i = 1, j = 0; i < n; ++i) {
    long bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(z[static_cast<std::size_t>(i)], z[static_cast<std::size_t>(j)]);
  }
  const double pi = std::acos(-1.0);
  for (long len = 2; len <= n; len <<= 1) {
    const double theta = (isign >= 0 ? 2.0 : -2.0) * pi / static_cast<double>(len);
    const long half = len / 2;
    for (long k = 0; k < half; ++k) {
      // Twiddles computed directly per k: no accumulated rounding along the stage.
      const std::complex<double> w(std::cos(theta * static_cast<double>(k)),
                                   std::sin(theta * static_cast<double>(k)));
      for (long s = 0; s < n; s += len) {
        auto& a = z[static_cast<std::size_t>(s + k)];
        auto& b = z[static_cast<std::size_t>(s + k + half)];
        const std::complex<double> t = w * b;
        b = a - t;
        a = a + t;
      }
    }
  }
  for (long i = 0; i < n; ++i) {
    data[2 * i + 1] = z[static_cast<std::size_t>(i)].real();
    data[2 * i + 2] = z[static_cast<std::size_t>(i)].imag();
  }
  return true;
}

}  // namespace numkit
