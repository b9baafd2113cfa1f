// Base caller: per-lane baseline estimation (forward and backward anchor scans, smoothing, tilt).
#include <algorithm>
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

double growth(int k)
{
    return std::exp(k / 75.0) - 1.0;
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
        std::sort(v.begin(), v.end());
        if (sum != 0) {
            double cum = 0;
            for (float x : v) {
                cum += x;
                if (cum / sum >= kFloorShare) {
                    floor = x;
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

int bslAdjust(numkit::DVector& base, int bgn, int end, numkit::DVector* kernel)
{
    const int n = end - bgn + 1;
    if (n < 1)
        return 0;
    long big = 1;
    while (big < 3L * n + 248)
        big <<= 1;
    numkit::DVector sig, own;
    numkit::DVector& ker = kernel ? *kernel : own;
    const bool haveKernel = ker.size() == 2 * big;
    if (!sig.tryResize(1, 2 * big) || (!haveKernel && !ker.tryResize(1, 2 * big)))
        return 1;
    auto x = [&](int i) { return base[bgn + i - 1]; };
    // Point j (1-based) of the signal: the trace in n+1..2n with mirror images on both sides.
    for (int i = 1; i <= n; ++i) {
        sig[2 * (n + i) - 1] = x(i);
        sig[2 * (n + 2 - i) - 1] = x(i);
        sig[2 * (3 * n + 1 - i) - 1] = x(i);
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
    }
    numkit::fft(sig, big, 1);
    dCMul(sig, ker, sig, static_cast<int>(big));
    numkit::fft(sig, big, -1);
    std::vector<double> y(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        y[static_cast<std::size_t>(i)] = sig[2 * (n + i) - 1] / big;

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
    return 0;
}

void Wvfm::bestBaseline_()
{
    numkit::DVector base;
    if (!base.tryResize(1, m_endi)) {
        m_status = STS_NO_MEM;
        return;
    }
    // The smoothing kernel's spectrum depends only on the read's length: transformed once for all
    // four lanes.
    numkit::DVector kernel;
    for (int lane = 1; lane <= m_cols && lane <= 4; ++lane) {
        float floor = static_cast<float>(kFloorDefault);
        fbbls_(lane, base, FORWARD, floor);
        fbbls_(lane, base, BACKWARD, floor);
        if (bslAdjust(base, m_bgni, m_endi, &kernel)) {
            m_status = STS_NO_MEM;
            return;
        }
        for (int r = m_bgni; r <= m_endi; ++r)
            m_pm[r][lane] = std::max(m_pm[r][lane] - base[r], 0.0);
    }
}

} // namespace qkcore
