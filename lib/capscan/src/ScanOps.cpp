// ScanOps.cpp -- line operations on 16-bit stroke profiles.
#include "ScanOps.h"

#include <algorithm>
#include <cmath>

#include <math/ZQdbAry.h>

namespace capscan::ops {

namespace {
int clampIndex(int i, int n) { return std::clamp(i, 0, std::max(0, n - 1)); }
}  // namespace

// The line operations of the numerics library work on wrapped buffers; ranges are clipped to the
// line here because those operations do not check them.
namespace {
ZQunAry wrap(std::span<const std::uint16_t> x)
{
    // Wrapping only: the operations used here read the buffer and never free it.
    return ZQunAry(static_cast<int>(x.size()), const_cast<unsigned short*>(x.data()));
}
}  // namespace

int centroid(std::span<const std::uint16_t> x, int from, int to)
{
    const int n = static_cast<int>(x.size());
    if (n == 0) return from;
    const int a = clampIndex(std::min(from, to), n), b = clampIndex(std::max(from, to), n);
    double sw = 0;
    for (int k = a; k <= b; ++k) sw += x[k];
    if (sw <= 0) return (from + to) / 2;
    return wrap(x).centroid(a, b);
}

int centroidClipped(std::span<const std::uint16_t> x, int from, int to, int clip)
{
    const int n = static_cast<int>(x.size());
    if (n == 0) return from;
    const int a = clampIndex(std::min(from, to), n), b = clampIndex(std::max(from, to), n);
    double sw = 0, swx = 0;
    for (int k = a; k <= b; ++k) {
        const double w = std::max(0, std::min<int>(x[k], clip));
        sw += w;
        swx += w * k;
    }
    if (sw <= 0) return (from + to) / 2;
    return static_cast<int>(swx / sw + 0.5);
}

void smoothing(std::vector<std::uint16_t>& x, int w)
{
    if (x.empty()) return;
    ZQunAry line(static_cast<int>(x.size()), x.data());
    line.smoothing(w);
}

int findNthDeepestMin(std::span<const std::uint16_t> x, int from, int to, int nth)
{
    const int n = static_cast<int>(x.size());
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    if (nth < 1 || to - from < 2) return 0;
    return wrap(x).findNthDeepestMin(from, to, nth);
}

double correlatnCoef(std::span<const std::uint16_t> x, std::span<const std::uint16_t> other, int s,
                     int otherBase, int base)
{
    if (x.size() != other.size() || x.empty()) return 0.0;
    return wrap(x).correlatnCoef(other.data(), s, otherBase, base);
}

int optimalSmallShifting(std::span<const std::uint16_t> x, std::span<const std::uint16_t> other, int m,
                         double leastCorrelation, int otherBase, int base)
{
    if (x.size() != other.size() || x.empty()) return m + 1;
    return wrap(x).optimalSmallShifting(other.data(), m, leastCorrelation, otherBase, base);
}

int maxPnt2ndDeriv(std::span<const double> x, int c)
{
    if (x.empty()) return 1;
    return ZQdbAry(static_cast<int>(x.size()), const_cast<double*>(x.data())).maxPnt2ndDeriv(c);
}

}  // namespace capscan::ops
