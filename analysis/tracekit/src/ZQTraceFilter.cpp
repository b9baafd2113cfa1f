// ZQTraceFilter.cpp -- cosine smoothing and the position-tapered Mexican-hat filter of the trace.
#include <tracekit/ZQTrace.h>

#include <tracekit/SymmetricSums.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace tracekit {

void ZQTrace::smoothing(int window, int passes)
{
    (void)passes;
    smoothing(0, m_samples.getNumData() - 1, window, 0);
}

void ZQTrace::smoothing(int first, int last, int window, int)
{
    const int h = window / 2;
    if (h < 1 || last < first)
        return;
    std::vector<double> w(h);
    for (int d = 0; d < h; ++d)
        w[d] = std::cos(d * std::numbers::pi / (2 * h));
    const double* c = &m_samples[first];
    const int len = last - first + 1;
    // Where the whole window lies inside, its weights add up to the same total at every scan.
    double inner = 0.0;
    for (int d = -(h - 1); d <= h - 1; ++d)
        inner += w[std::abs(d)];
    // The scans whose whole window lies inside are summed offset by offset for all of them at
    // once: each sum still adds its terms in the order of d, starting from 0, so the result is the
    // same, but the scans are independent and the loop over them vectorises. Every sum is taken
    // before any sample is replaced, so no copy of the samples is needed.
    const int lo = h - 1, hi = len - h; // the inner scans lo..hi
    const std::size_t count = static_cast<std::size_t>(std::max(hi - lo + 1, 0));
    const auto sums = std::make_unique_for_overwrite<double[]>(count);
    // A block of scans keeps its sums in registers through all the offsets, so a sum is not
    // stored and loaded again at each offset; the scans past the last whole block go offset by
    // offset. Twenty-four sums take twelve of the sixteen SSE registers, leaving the weight and the
    // loads theirs: each offset's weight is fetched once for more scans (28 gave no more).
    constexpr std::size_t kBlock = 24;
    const std::size_t blocked = lo <= hi ? count / kBlock * kBlock : 0;
    if (blocked > 0) {
        const int taps = 2 * h - 1;
        std::vector<double> tap(static_cast<std::size_t>(taps));
        for (int t = 0; t < taps; ++t)
            tap[static_cast<std::size_t>(t)] = w[std::abs(t - (h - 1))];
        const double* in = c + lo - (h - 1);
        for (std::size_t p0 = 0; p0 < blocked; p0 += kBlock) {
            double acc[kBlock];
            for (std::size_t k = 0; k < kBlock; ++k)
                acc[k] = 0.0 + tap[0] * in[p0 + k];
            for (int t = 1; t < taps; ++t) {
                const double wt = tap[static_cast<std::size_t>(t)];
                const double* at = in + t + p0;
                for (std::size_t k = 0; k < kBlock; ++k)
                    acc[k] += wt * at[k];
            }
            for (std::size_t k = 0; k < kBlock; ++k)
                sums[p0 + k] = acc[k];
        }
    }
    for (int d = -(h - 1); d <= h - 1 && lo <= hi && blocked < count; ++d) {
        const double wd = w[std::abs(d)];
        const double* in = c + lo + d;
        double* out = sums.get();
        if (d == -(h - 1))
            for (std::size_t p = blocked; p < count; ++p)
                out[p] = 0.0 + wd * in[p];
        else
            for (std::size_t p = blocked; p < count; ++p)
                out[p] += wd * in[p];
    }
    // The few scans near the ends, whose window is cut short.
    std::vector<double> edge;
    edge.reserve(static_cast<std::size_t>(std::min(2 * lo, len)));
    auto edgeValue = [&](int p) {
        double sum = 0.0;
        double total = 0.0;
        for (int d = -(h - 1); d <= h - 1; ++d) {
            const int q = p + d;
            if (q < 0 || q >= len)
                continue;
            const double wd = w[std::abs(d)];
            sum += wd * c[q];
            total += wd;
        }
        return sum >= 0 ? sum / total : 0.0;
    };
    // The edge scans are those before lo and after hi, or all of them when no window fits.
    const int headEnd = lo <= hi ? lo : len, tailStart = lo <= hi ? hi + 1 : len;
    for (int p = 0; p < headEnd; ++p)
        edge.push_back(edgeValue(p));
    for (int p = tailStart; p < len; ++p)
        edge.push_back(edgeValue(p));
    double* x = &m_samples[first];
    for (int p = 0; p < headEnd; ++p)
        x[p] = edge[static_cast<std::size_t>(p)];
    if (count > 0) {
        double* inside = x + lo;
        for (std::size_t p = 0; p < count; ++p) {
            const double sum = sums[p];
            inside[p] = sum >= 0 ? sum / inner : 0.0;
        }
    }
    const std::size_t head = static_cast<std::size_t>(headEnd);
    for (int p = tailStart; p < len; ++p)
        x[p] = edge[head + static_cast<std::size_t>(p - tailStart)];
}

namespace {
// The Ricker wavelet of scale s (a squared width) at offset t.
double mexicanHat(double s, int t)
{
    const double t2 = static_cast<double>(t) * t;
    return (s - t2) * std::exp(-t2 / (2 * s)) / (std::pow(s, 1.5) * 2.5066283);
}

// The sample index that the filter reads for position p: mirrored at the range ends without
// repeating the boundary sample, and kept inside the range when the range is too short for the
// kernel to be mirrored once.
int mirrored(int p, int S, int E)
{
    if (p < S)
        p = 2 * S - p;
    else if (p > E)
        p = 2 * E - p;
    return std::clamp(p, S, E);
}
} // namespace

void ZQTrace::calculateTapper(int K, int i, double* out, const double* kAB, const double* kA,
                              const double* kB) const
{
    const double L = m_signalEndPnt - m_signalStartPnt + 1;
    const double fa = (m_signalEndPnt - i) / L;
    const double fb = (i - m_signalStartPnt) / L;
    for (int t = 0; t <= K; ++t)
        out[t] = kAB[t] + fa * kA[t] + fb * kB[t];
}

void ZQTrace::trippleMexicanHatFilter(double a, double b, double f)
{
    ZQTrace* const self = this;
    trippleMexicanHatFilter(std::span<ZQTrace* const>(&self, 1), a, b, f);
}

void ZQTrace::trippleMexicanHatFilter(std::span<ZQTrace* const> traces, double a, double b, double f)
{
    if (traces.empty())
        return;
    const int S = traces[0]->m_signalStartPnt;
    const int E = traces[0]->m_signalEndPnt;
    if (E < S)
        return;
    for (const ZQTrace* t : traces)
        if (t->m_samples.getNumData() == 0)
            return;
    const int K = std::max(1, static_cast<int>(4 * b));
    std::vector<double> kAB(K + 1), kA(K + 1), kB(K + 1), kernel(K + 1);
    for (int t = 0; t <= K; ++t) {
        kAB[t] = mexicanHat(a * b, t);
        kA[t] = mexicanHat(a * a, t);
        kB[t] = mexicanHat(b * b, t);
    }
    const std::size_t count = traces.size();
    const std::size_t len = static_cast<std::size_t>(E - S + 1);
    const auto out = std::make_unique_for_overwrite<double[]>(count * len);
    // Scans whose kernel lies inside the range are filtered a block at a time, offset by offset:
    // each scan's sum still adds its terms in the order of t, so the result is the same, but the
    // sums of a block no longer wait for one another. The traces share their weights, so a block's
    // weights of one offset are formed once and read by every trace.
    constexpr int kBlock = 64;
    std::vector<double> weights(static_cast<std::size_t>(K + 1) * kBlock);
    const double L = E - S + 1;
    for (int i = S; i <= E;) {
        if (!(i - K >= S && i + K <= E)) {
            traces[0]->calculateTapper(K, i, kernel.data(), kAB.data(), kA.data(), kB.data());
            for (std::size_t c = 0; c < count; ++c) {
                const ZQdbAry& x = traces[c]->m_samples;
                double sum = kernel[0] * x[i];
                for (int t = 1; t <= K; ++t)
                    sum += kernel[t] * (x[mirrored(i - t, S, E)] + x[mirrored(i + t, S, E)]);
                out[c * len + static_cast<std::size_t>(i - S)] = sum;
            }
            ++i;
            continue;
        }
        const int m = std::min(kBlock, E - K - i + 1);
        // Each weight is formed with calculateTapper's operations in its order.
        double fa[kBlock], fb[kBlock];
        for (int j = 0; j < m; ++j) {
            fa[j] = (E - (i + j)) / L;
            fb[j] = ((i + j) - S) / L;
        }
        for (int t = 0; t <= K; ++t) {
            const double ab = kAB[t], wa = kA[t], wb = kB[t];
            double* w = &weights[static_cast<std::size_t>(t) * kBlock];
            for (int j = 0; j < m; ++j)
                w[j] = ab + fa[j] * wa + fb[j] * wb;
        }
        for (std::size_t c = 0; c < count; ++c) {
            const double* x = &traces[c]->m_samples[0] + i;
            double* y = out.get() + c * len + static_cast<std::size_t>(i - S);
            // Whole register blocks, then the block's last few scans summed in memory.
            int j = 0;
            for (; j + kSymmetricBlock <= m; j += kSymmetricBlock)
                symmetricBlockSums<kSymmetricPairs>(weights.data() + j, kBlock, x + j, K, y + j);
            if (j < m) {
                double sums[kBlock];
                for (int q = j; q < m; ++q)
                    sums[q] = weights[static_cast<std::size_t>(q)] * x[q];
                for (int t = 1; t <= K; ++t) {
                    const double* w = &weights[static_cast<std::size_t>(t) * kBlock];
                    for (int q = j; q < m; ++q)
                        sums[q] += w[q] * (x[q - t] + x[q + t]);
                }
                std::copy(sums + j, sums + m, y + j);
            }
        }
        i += m;
    }
    for (std::size_t c = 0; c < count; ++c)
        traces[c]->adoptFilteredData(out.get() + c * len, a, f);
}

void ZQTrace::adoptFilteredData(const double* filtered, double minWidth, double noiseFactor)
{
    const int S = m_signalStartPnt;
    const int E = m_signalEndPnt;
    if (E - S < 1) {
        // A one-scan range holds no hump; its last sample is cleared as for any range.
        if (E >= 0 && E < m_samples.getNumData())
            m_samples[E] = 0.0;
        return;
    }
    ZQdbAry& x = m_samples;
    auto y = [&](int i) { return filtered[i - S]; };
    const double N = m_noiseLevel;

    int last = S;
    if (!(y(S) > 0)) {
        last = E - 1;
        for (int i = S + 1; i <= E - 2; ++i) {
            if (y(i) > 0) {
                last = i;
                break;
            }
        }
    }
    for (int i = S; i < last; ++i)
        x[i] = 0.0;
    bool falling = y(last + 1) <= y(last);
    const int h = S + static_cast<int>((E - S) * 0.2001f);

    while (last < E - 1) {
        double hi = 3 * noiseFactor * N;
        double lo = noiseFactor * N;
        if (last < h) {
            // Thresholds ramp up over the first fifth, where the signal is still weak.
            const double ramp = (last - S) * 0.69999 / (h - S) + 0.30001;
            hi *= ramp;
            lo *= ramp;
        }
        // The hump rises until the first fall, then ends where the fall stops or reaches zero;
        // the two stretches are walked by loops of their own, each with one test per scan.
        // The top (the first of equal highest samples) is taken on the rise: every scan of the
        // fall lies strictly below the one before it, and so below the rise's last scan, and the
        // hump ends before E, which the rise may reach.
        int j = last;
        int topAt = last;
        double top = y(last);
        if (!falling) {
            while (j < E && !(y(j + 1) < y(j))) {
                ++j;
                if (y(j) > top && j < E) {
                    topAt = j;
                    top = y(j);
                }
            }
            ++j;
        }
        while (j < E && !(y(j + 1) >= y(j) || y(j + 1) <= 0))
            ++j;
        int stop = j < E ? (y(j) > 0 ? j : j - 1) : E - 1;
        stop = std::max(stop, last);
        if (0.6 * minWidth >= stop - last + 1) {
            for (int p = last; p <= stop; ++p)
                x[p] = 0.0;
        } else {
#ifndef NDEBUG
            {
                int at = last;
                double high = y(last);
                for (int p = last + 1; p <= stop; ++p)
                    if (y(p) > high) {
                        at = p;
                        high = y(p);
                    }
                if (at != topAt)
                    std::abort();
            }
#endif
            const double v = x[topAt];
            double B = top > 0 ? v / top : 0.0;
            if (v < lo)
                B = 0.0;
            else if (v < hi)
                B = B * (v - lo) / (hi - lo);
            for (int p = last; p <= stop; ++p) {
                const double scaled = B * y(p);
                x[p] = scaled < 0 ? 0.0 : scaled;
            }
        }
        // The gap before the next hump is cleared as it is crossed: gaps are a few scans long, and
        // clearing each afterwards cost a library call per hump.
        last = stop + 1;
        while (last < E && !(y(last) > 0 && y(last + 1) != y(last)))
            x[last++] = 0.0;
        falling = false;
    }
    x[E] = 0.0;
}

} // namespace tracekit
