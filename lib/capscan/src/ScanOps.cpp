// ScanOps.cpp -- line operations on 16-bit stroke profiles.
#include "ScanOps.h"

#include <algorithm>
#include <cmath>

namespace capscan::ops {

namespace {
int clampIndex(int i, int n) { return std::clamp(i, 0, std::max(0, n - 1)); }
}  // namespace

int centroid(std::span<const std::uint16_t> x, int from, int to)
{
    const int n = static_cast<int>(x.size());
    if (n == 0) return from;
    const int a = clampIndex(std::min(from, to), n), b = clampIndex(std::max(from, to), n);
    double sw = 0, swx = 0;
    for (int k = a; k <= b; ++k) {
        sw += x[k];
        swx += static_cast<double>(x[k]) * k;
    }
    if (sw <= 0) return (from + to) / 2;
    return static_cast<int>(swx / sw + 0.5);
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
    if (w < 2) return;
    const int h = w / 2 - 1;
    if (h <= 0) return;
    const int n = static_cast<int>(x.size());
    const std::vector<std::uint16_t> in = x;
    // Running sum over the window clipped to the line.
    double sum = 0;
    int lo = 0, hi = -1;
    for (int i = 0; i < n; ++i) {
        const int a = std::max(0, i - h), b = std::min(n - 1, i + h);
        while (hi < b) sum += in[++hi];
        while (lo < a) sum -= in[lo++];
        x[i] = static_cast<std::uint16_t>(sum / (b - a + 1) + 0.5);
    }
}

int findNthDeepestMin(std::span<const std::uint16_t> x, int from, int to, int nth)
{
    const int n = static_cast<int>(x.size());
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    if (nth < 1) return 0;
    std::vector<int> kept;
    int k = from + 1;
    for (; k < to && static_cast<int>(kept.size()) < nth; ++k) {
        if (x[k] < x[k - 1] && x[k] < x[k + 1]) kept.push_back(x[k]);
    }
    if (kept.empty()) return 0;
    std::sort(kept.begin(), kept.end());
    for (k = k + 1; k < to; ++k) {
        if (x[k] < x[k - 1] && x[k] < x[k + 1] && x[k] < kept.back()) {
            kept.back() = x[k];
            std::sort(kept.begin(), kept.end());
        }
    }
    return kept.back();
}

double correlatnCoef(std::span<const std::uint16_t> x, std::span<const std::uint16_t> other, int s,
                     int otherBase, int base)
{
    const int n = static_cast<int>(x.size()), m = static_cast<int>(other.size());
    double suv = 0, suu = 0, svv = 0;
    for (int k = std::max(s, 0); k <= n - 1 + std::min(s, 0); ++k) {
        const int j = k - s;
        if (j < 0 || j >= m) continue;
        const double u = static_cast<int>(x[k]) - base;
        const double v = static_cast<int>(other[j]) - otherBase;
        suv += u * v;
        suu += u * u;
        svv += v * v;
    }
    const double d = std::sqrt(svv * suu);
    return d > 0 ? suv / d : 0.0;
}

int optimalSmallShifting(std::span<const std::uint16_t> x, std::span<const std::uint16_t> other, int m,
                         double leastCorrelation, int otherBase, int base)
{
    const double c0 = correlatnCoef(x, other, 0, otherBase, base);
    const double c1 = correlatnCoef(x, other, 1, otherBase, base);
    double best;
    int next, step;
    if (c1 > c0) {
        best = c1;
        next = 2;
        step = 1;
    } else {
        best = c0;
        next = -1;
        step = -1;
    }
    int result;
    for (;;) {
        if (next >= m || next <= -m) {
            result = next;
            break;
        }
        const double c = correlatnCoef(x, other, next, otherBase, base);
        if (!(c > best)) {
            result = next - step;
            break;
        }
        best = c;
        next += step;
        if (next == m || next == -m) {
            result = next;
            break;
        }
    }
    if (best < leastCorrelation) result = m + 1;
    return result;
}

int maxPnt2ndDeriv(std::span<const double> x, int c)
{
    const int n = static_cast<int>(x.size());
    if (n < 3) return 1;
    int s = 1;
    for (int i = 2; i < n; ++i)
        if (x[i] - x[i - 1] < x[s] - x[s - 1]) s = i;
    if (s > n - 2) return s;
    int best = s;
    double value = x[s + 1] + x[s - 1] - 2 * x[s];
    int negatives = 0;
    for (int i = s + 1; i <= n - 2; ++i) {
        const double d2 = x[i + 1] + x[i - 1] - 2 * x[i];
        if (d2 < 0) {
            if (++negatives >= c) break;
        } else {
            negatives = 0;
            if (d2 > value) {
                value = d2;
                best = i;
            }
        }
    }
    return best;
}

}  // namespace capscan::ops
