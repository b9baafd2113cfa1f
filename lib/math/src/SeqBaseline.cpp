// SeqBaseline.cpp -- the sequencing baseline removal that both trace generations share.
#include <math/SeqBaseline.h>

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {
double clampedAt(std::span<const double> x, int i)
{
    if (x.empty())
        return 0.0;
    return x[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(x.size()) - 1))];
}
} // namespace

int getSteepestPnt(std::span<const double> x, int a, int b)
{
    if (a == b)
        return b;
    if (a + 2 > b)
        return a + 1;
    const double from = clampedAt(x, a);
    int best = a + 1;
    // The slightly lowered bar lets a later point on the same line take over, so that a straight
    // run ends at its far end.
    double bar = (clampedAt(x, a + 1) - from) * 0.99999999;
    // The slopes a block at a time (independent divisions, which the compiler can issue side by
    // side), then the walk over them in order.
    constexpr int kBlock = 256;
    double slope[kBlock];
    const int size = static_cast<int>(x.size());
    for (int q0 = a + 2; q0 <= b; q0 += kBlock) {
        const int m = std::min(kBlock, b - q0 + 1);
        if (q0 >= 0 && q0 + m <= size) {
            const double* y = x.data() + q0;
            for (int j = 0; j < m; ++j)
                slope[j] = (y[j] - from) / (q0 + j - a);
        } else {
            for (int j = 0; j < m; ++j)
                slope[j] = (clampedAt(x, q0 + j) - from) / (q0 + j - a);
        }
        // Eight slopes at a time are first asked for their least (a NaN never is): when even that
        // one is above the bar, none of them moves it, and the bar only moves when one does.
        int j = 0;
        for (; j + 8 <= m; j += 8) {
            double least = std::numeric_limits<double>::infinity();
            for (int k = 0; k < 8; ++k)
                least = slope[j + k] < least ? slope[j + k] : least;
            if (!(least <= bar))
                continue;
            for (int k = j; k < j + 8; ++k)
                if (slope[k] <= bar) {
                    bar = slope[k] * 0.99999999;
                    best = q0 + k;
                }
        }
        for (; j < m; ++j)
            if (slope[j] <= bar) {
                bar = slope[j] * 0.99999999;
                best = q0 + j;
            }
    }
    return best;
}

int findWidestGap(std::span<const double> x, int a, int b, double fraction, int& gapStart, int& gapEnd)
{
    const auto at = [x](int i) { return clampedAt(x, i); };
    int i = b;
    if (i <= a)
        return 0;
    if (at(b - 1) >= at(b))
        while (at(i - 1) >= at(i))
            if (--i <= a)
                return 0;
    double peak = at(i);
    while (at(i - 1) < at(i))
        if (--i <= a)
            return 0;
    double thr = peak * fraction;
    while (at(i) > thr) {
        if (--i <= a)
            return 0;
        if (at(i) > peak) {
            peak = at(i);
            thr = peak * fraction;
        }
    }
    gapStart = gapEnd = i;
    int widest = 0, right = i;
    bool inGap = true;
    for (int k = i - 1; k >= a; --k) {
        const double v = at(k);
        if (!inGap) {
            if (v > peak) {
                peak = v;
                thr = peak * fraction;
            }
            if (v <= thr) {
                inGap = true;
                right = k;
            }
        } else if (v >= thr) {
            inGap = false;
            if (right - k + 1 > widest) {
                widest = right - k + 1;
                gapStart = k;
                gapEnd = right;
            }
        }
    }
    return widest;
}

void deBaselineSeq(std::span<double> x, int start, int end, double sampleRate)
{
    const int E = end;
    if (E >= static_cast<int>(x.size()) || start < 0)
        return;
    const auto s = [](int i) { return static_cast<std::size_t>(i); };
    int i = start;
    while (i < E && x[s(i)] > 1e-7)
        ++i;
    const int w = static_cast<int>(sampleRate * 6.0000000001);
    if (w <= 0 || i + w >= E)
        return;
    for (int j = i + w; j < E; j = i + w) {
        if (x[s(j)] > 1e-7) {
            while (j < E && x[s(j)] > 1e-7)
                ++j;
            if (j >= E)
                return;
        }
        int gs = 0, ge = 0;
        if (findWidestGap(x, i, j, 0.50000001, gs, ge) > w) {
            int k = gs;
            for (int q = gs + 1; q <= ge; ++q)
                if (x[s(k)] > x[s(q)] * 1.0000000001)
                    k = q;
            double v = x[s(k)];
            if (k > i) {
                int p = i;
                double best = (v - x[s(i)]) / (k - i);
                for (int q = i + 1; q <= k - 1; ++q)
                    if ((v - x[s(q)]) / (k - q) > best) {
                        best = (v - x[s(q)]) / (k - q);
                        p = q;
                    }
                v *= 0.9999999999;
                for (int q = p + 1; q <= k; ++q)
                    x[s(q)] = std::max(x[s(q)] - (q - p) * v / (k - p), 0.0);
            } else {
                v *= 0.9999999999;
            }
            const int e = std::min(getSteepestPnt(x, k + 1, j), E);
            for (int q = k + 1; q <= e - 1; ++q)
                x[s(q)] = std::max(x[s(q)] - (e - q) * v / (e - k), 0.0);
            j = e;
        }
        i = j;
    }
}
