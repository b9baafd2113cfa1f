// Base caller: per-lane baseline estimation (forward and backward anchor scans, smoothing, tilt).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <numkit/Fft.h>
#include <qkcore/Complex.h>
#include <qkcore/TraceSteps.h>
#include <qkcore/Wvfm.h>

namespace qkcore {
namespace {

constexpr double kFloorDefault = 5.0;
constexpr double kFloorShare = 0.005;
constexpr int kLookAhead = 10;
constexpr int kForcedAnchor = 99;
constexpr int kKernel = 125;

// exp(k / 75) - 1 for k = 0..100, the allowance's growth over the lines since the last anchor: a
// table, as every line of every scan asks for it.
const std::array<double, 101>& growthTable()
{
    static const std::array<double, 101> table = [] {
        std::array<double, 101> t{};
        for (int k = 0; k <= 100; ++k)
            t[static_cast<std::size_t>(k)] = std::exp(k / 75.0) - 1.0;
        return t;
    }();
    return table;
}

double growth(int k)
{
    return growthTable()[static_cast<std::size_t>(k)];
}

} // namespace

void Wvfm::fbbls_(int lane, numkit::DVector& base, DIRECTION_ dir, float& floor) const
{
    const bool fwd = dir == FORWARD;
    const int step = fwd ? 1 : -1;
    int p = fwd ? m_bgni : m_endi;
    const int s = p + step;
    const int q = fwd ? m_endi : m_bgni;
    auto inRead = [&](int r) { return r >= m_bgni && r <= m_endi; };
    auto sample = [&](int r) { return m_pm[r][lane]; };

    if (fwd) {
        floor = static_cast<float>(kFloorDefault);
        std::vector<float> v;
        v.reserve(static_cast<std::size_t>(m_endi - m_bgni + 1));
        double sum = 0;
        for (int r = m_bgni; r <= m_endi; ++r) {
            v.push_back(static_cast<float>(sample(r)));
            sum += v.back();
        }
        if (sum != 0) {
            // The floor lies among the smallest samples as a rule: only those are sorted first, and
            // the rest only when the walk gets past them, so the walk meets the same values in the
            // same order as over the whole sorted read.
            const auto head =
                v.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(v.size(), 64 + v.size() / 16));
            std::nth_element(v.begin(), head, v.end());
            std::sort(v.begin(), head);
            double cum = 0;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (it == head)
                    std::sort(head, v.end());
                cum += *it;
                if (cum / sum >= kFloorShare) {
                    floor = *it;
                    break;
                }
            }
        }
    }
    // Stores the line from (p, a) to (r, v) over t; the backward scan keeps the geometric mean with
    // the forward scan's value (a negative product, possible only with negative samples, gives 0).
    auto store = [&](int from, double a, int to, double v, bool inclusive) {
        const double slope = to == from ? 0.0 : (v - a) / (to - from);
        const double icpt = a - slope * from;
        const int lo = std::min(from, to), hi = std::max(from, to);
        for (int t = lo; t <= hi; ++t) {
            if (!inclusive && t == to)
                continue;
            const double line = t * slope + icpt;
            base[t] = fwd ? line : std::sqrt(std::max(line * base[t], 0.0));
        }
    };

    double a = floor;
    {
        int r = s;
        double last = floor; // the first sample above the floor, else the last one looked at
        for (int n = 0; n < kLookAhead && inRead(r); ++n, r += step) {
            last = sample(r);
            if (last > floor)
                break;
        }
        a = last;
        if (a < floor)
            a = floor;
    }
    const double e1 = std::exp(1.0) - 1.0;
    double d = (a / 3) / e1;
    int k = 1;
    double allowance = a;
    for (int r = s; inRead(r); r += step) {
        ++k;
        allowance = d * growth(std::min(k, 100)) + a;
        double v = sample(r) <= floor ? allowance + 1 : sample(r);
        if (v <= allowance || k > kForcedAnchor) {
            v = std::min(v, allowance);
            store(p, a, r, v, false);
            p = r;
            a = v;
            k = 1;
            d = (v / 3) / e1;
        }
    }
    if (q == p) {
        base[q] = fwd ? a : std::sqrt(std::max(a * base[q], 0.0));
    } else {
        const double v = std::min(sample(q), allowance);
        store(p, a, q, v, true);
    }
}

namespace {

/// Smooths one or two lanes' baselines over bgn..end and takes out their tilt. The kernel's spectrum
/// is real (the kernel is even), so a second lane rides in the imaginary part of the same transform.
int smoothBaselines(numkit::DVector& first, numkit::DVector* second, int bgn, int end,
                    numkit::DVector* kernel)
{
    const int n = end - bgn + 1;
    if (n < 1)
        return 0;
    // The read, mirrored on both sides and padded with zeros, is convolved with a kernel reaching
    // kKernel - 1 points either way: only the mirrored points within that reach of the read touch the
    // result, so the transform holds just those and no wrapped point can reach the read.
    const int reach = kKernel - 1;
    const int span = n + 2 * reach;
    long big = 1;
    while (big < span)
        big <<= 1;
    numkit::DVector sig, own;
    numkit::DVector& ker = kernel ? *kernel : own;
    const bool haveKernel = ker.size() == 2 * big;
    if (!sig.tryResize(1, 2 * big) || (!haveKernel && !ker.tryResize(1, 2 * big)))
        return 1;
    // Mirrored point j (1-based) of a lane: the read in n+1..2n, its mirror images in 2..n+1 and
    // 2n+1..3n, zeros outside; the transform's point p holds mirrored point p + n - reach.
    auto mirrored = [&](const numkit::DVector& base, int j) {
        if (j >= n + 1 && j <= 2 * n)
            return base[bgn + j - n - 1];
        if (j >= 2 && j <= n)
            return base[bgn + n + 1 - j];
        if (j >= 2 * n + 1 && j <= 3 * n)
            return base[bgn + 3 * n - j];
        return 0.0;
    };
    for (int p = 1; p <= span; ++p) {
        sig[2 * p - 1] = mirrored(first, p + n - reach);
        if (second)
            sig[2 * p] = mirrored(*second, p + n - reach);
    }
    if (!haveKernel) {
        const double pi = std::acos(-1.0);
        for (int k = 1; k <= kKernel && k <= big; ++k) {
            const double w = (1 + std::cos((k - 1) * pi / kKernel)) / 2 / kKernel;
            ker[2 * k - 1] = w;
            if (k >= 2)
                ker[2 * (big - k + 2) - 1] = w;
        }
        numkit::fft(ker, big, 1);
        // What the even kernel's spectrum holds beyond its real part is rounding, which would mix
        // the two lanes.
        for (long k = 1; k <= big; ++k)
            ker[2 * k] = 0;
    }
    numkit::fft(sig, big, 1);
    dCMul(sig, ker, sig, static_cast<int>(big));
    numkit::fft(sig, big, -1);

    std::vector<double> y(static_cast<std::size_t>(n) + 1);
    for (int part = 0; part < (second ? 2 : 1); ++part) {
        numkit::DVector& base = part == 0 ? first : *second;
        auto x = [&](int i) { return base[bgn + i - 1]; };
        for (int i = 1; i <= n; ++i)
            y[static_cast<std::size_t>(i)] = sig[2 * (reach + i) - 1 + part] / big;

        const int edge = n / 10;
        double p1 = 0, e1 = 0, p2 = 0, e2 = 0;
        int c1 = 0, c2 = 0;
        for (int i = 1; i <= edge; ++i) {
            const double d1 = y[static_cast<std::size_t>(i)] - x(i);
            const int j = n + 1 - i;
            const double d2 = y[static_cast<std::size_t>(j)] - x(j);
            if (d1 > 0)
                p1 += i, e1 += d1, ++c1;
            if (d2 > 0)
                p2 += j, e2 += d2, ++c2;
        }
        if (c1)
            p1 /= c1, e1 /= c1;
        else
            p1 = edge + 1, e1 = 0;
        if (c2)
            p2 /= c2, e2 /= c2;
        else
            p2 = n, e2 = 0;
        const double slope = p2 != p1 ? (e2 - e1) / (p2 - p1) : 0.0;
        for (int i = 1; i <= n; ++i)
            base[bgn + i - 1] = y[static_cast<std::size_t>(i)] - (i * slope + e2 - slope * p2);
    }
    return 0;
}

} // namespace

int bslAdjust(numkit::DVector& base, int bgn, int end, numkit::DVector* kernel)
{
    return smoothBaselines(base, nullptr, bgn, end, kernel);
}

int bslAdjust(numkit::DVector& a, numkit::DVector& b, int bgn, int end, numkit::DVector* kernel)
{
    return smoothBaselines(a, &b, bgn, end, kernel);
}

void Wvfm::bestBaseline_()
{
    // The lanes go in pairs, each pair smoothed by one transform.
    numkit::DVector base[2];
    if (!base[0].tryResize(1, m_endi) || !base[1].tryResize(1, m_endi)) {
        m_status = STS_NO_MEM;
        return;
    }
    // Its spectrum depends on the transform's length alone: kept per thread for the next read.
    thread_local numkit::DVector kernel;
    const int lanes = std::min(m_cols, 4);
    for (int lane = 1; lane <= lanes; lane += 2) {
        const int pair = std::min(2, lanes - lane + 1);
        for (int k = 0; k < pair; ++k) {
            float floor = static_cast<float>(kFloorDefault);
            fbbls_(lane + k, base[k], FORWARD, floor);
            fbbls_(lane + k, base[k], BACKWARD, floor);
        }
        const int bad = pair == 2 ? bslAdjust(base[0], base[1], m_bgni, m_endi, &kernel)
                                  : bslAdjust(base[0], m_bgni, m_endi, &kernel);
        if (bad) {
            m_status = STS_NO_MEM;
            return;
        }
        for (int k = 0; k < pair; ++k)
            for (int r = m_bgni; r <= m_endi; ++r)
                m_pm[r][lane + k] = std::max(m_pm[r][lane + k] - base[k][r], 0.0);
    }
}

} // namespace qkcore
