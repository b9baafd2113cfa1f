// ZQTraceSequen.cpp -- one-channel operations of the sequencing trace: dips, residuals, baseline humps,
// lobes, synthetic peaks, shifts and the variable-width filter.
#include <callplug/ZQTraceSequen.h>

#include "DipLift.h"
#include "LocalExtrema.h"

#include <callkernel/TraceCleanup.h>
#include <math/SeqBaseline.h>
#include <tracekit/SymmetricSums.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug {

ZQTraceSequen::ZQTraceSequen(int n) : tracekit::ZQTrace(n) { }

ZQTraceSequen& ZQTraceSequen::operator=(const tracekit::ZQTrace& other)
{
    if (this != &other)
        copy(other);
    return *this;
}

void ZQTraceSequen::smoothingDips()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    if (E < S || getNumData() == 0)
        return;
    const double top = m_samples.getMaxData(S, E);
#ifndef NDEBUG
    // The block walk must lift exactly the samples the kernel's walk lifts, to the same values.
    std::vector<double> expect(m_samples.getDataAddress(0), m_samples.getDataAddress(0) + getNumData());
    callkernel::smoothDips(expect, S, E, top);
#endif
    detail::liftDips(m_samples.getDataAddress(0), S, E, top);
#ifndef NDEBUG
    assert(std::memcmp(expect.data(), m_samples.getDataAddress(0), expect.size() * sizeof(double)) == 0);
#endif
}

void ZQTraceSequen::clipNegativeResiduals(int w, int minRun)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    if (w < 1 || E >= getNumData())
        return;
    ZQdbAry& x = m_samples;
    const double* d = x.getDataAddress(0);
    // Whether a scan is a minimum follows the noise, which no branch predictor follows: each
    // window's walk writes every sample at the end of a list and counts only the minima, and both
    // means read the list, each sum taking its terms in scan order as before. A window holds w
    // inner scans at most.
    std::vector<double> minima(static_cast<std::size_t>(w) + 1);
    for (int a = S, b = S + w;; a += w + 1, b = a + w) {
        if (a > E)
            return;
        bool last = false;
        if (b > E) {
            b = E;
            a = E - w;
            last = true;
            if (a < S)
                return;
        }
        double* listed = minima.data();
        int n1 = 0;
        for (int i = a + 1; i <= b - 1; ++i) {
            const double v = d[i];
            listed[n1] = v;
            n1 += (v < d[i - 1]) & (v < d[i + 1]);
        }
        double sum1 = 0.0;
        for (int k = 0; k < n1; ++k)
            sum1 += listed[k];
        // A term left out adds +0, which leaves a sum that starts at +0 as it is.
        double sum2 = 0.0;
        int n2 = 0;
        if (n1 > 0) {
            const double mean1 = sum1 / n1;
            int k = 0;
#if defined(__SSE2__)
            // Written as a select, the compiler branched on each term (on the noise); a mask of a
            // pair of terms' bits keeps it a select. The terms are still added one by one in order.
            const __m128d bar = _mm_set1_pd(mean1);
            for (; k + 2 <= n1; k += 2) {
                const __m128d v = _mm_loadu_pd(listed + k);
                const __m128d below = _mm_cmplt_pd(v, bar);
                const __m128d kept = _mm_and_pd(v, below);
                sum2 += _mm_cvtsd_f64(kept);
                sum2 += _mm_cvtsd_f64(_mm_unpackhi_pd(kept, kept));
                n2 += std::popcount(static_cast<unsigned>(_mm_movemask_pd(below)));
            }
#endif
            for (; k < n1; ++k) {
                const bool below = listed[k] < mean1;
                sum2 += below ? listed[k] : 0.0;
                n2 += below;
            }
        }
        if (n2 > 0) {
            const double mean2 = sum2 / n2;
            const double floor = mean2 - (x.getMaxData(a, b) - mean2) * 0.1000001;
            int i = a;
            while (i <= b && x[i] < floor)
                ++i;
            while (i <= b) {
                if (!(x[i] < floor)) {
                    ++i;
                    continue;
                }
                const int start = i;
                while (i <= b && x[i] < floor)
                    ++i;
                // A short run that comes back up before the window ends is noise below the floor.
                if (i <= b && i - start < minRun)
                    for (int k = start; k < i; ++k)
                        x[k] = floor - (x[k] - floor) * 0.20000001;
            }
        }
        if (last)
            return;
    }
}

int ZQTraceSequen::getSteepestPnt(int a, int b) const
{
    return ::getSteepestPnt(std::span<const double>(m_samples.getDataAddress(0), getNumData()), a, b);
}

void ZQTraceSequen::deBaselineSeq()
{
    ::deBaselineSeq(std::span<double>(m_samples.getDataAddress(0), getNumData()), m_signalStartPnt,
                    m_signalEndPnt, m_sampleRate);
}

int ZQTraceSequen::findWidestGap(int a, int b, double fraction, int& gapStart, int& gapEnd) const
{
    return ::findWidestGap(std::span<const double>(m_samples.getDataAddress(0), getNumData()), a, b, fraction,
                           gapStart, gapEnd);
}

int ZQTraceSequen::deAnomalousHighPkAtBeginning()
{
    return callkernel::fallAfterHighPeakAtStart(m_signalStartPnt, m_signalEndPnt, m_sampleRate,
                                                [this](int i) { return at(i); });
}

double ZQTraceSequen::detectPeak(int i, int& s, int& e, int direction)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int d = direction >= 0 ? 1 : -1;
    if ((d == -1 && i <= S) || (d == 1 && i >= E))
        return -1.0;
    s = std::clamp(i, S, E);
    // A walk stops at the range's ends whatever they hold, so only scans strictly inside it are
    // tested, and those have both neighbours inside the samples. Where the noise puts minima the
    // walks are searched four scans at a time.
    const ZQdbAry& x = m_samples;
    const double* v = x.getDataAddress(0);
#ifndef NDEBUG
    auto innerMinimum = [&](int k) { return x[k] < x[k - 1] && x[k] < x[k + 1]; };
    int sCheck = s;
    while (sCheck != S && sCheck != E && !innerMinimum(sCheck))
        sCheck += d;
#endif
    if (d == 1)
        s = s == S ? S : detail::firstStrictMin(v, s, E - 1);
    else
        s = s == E ? E : detail::lastStrictMin(v, S + 1, s);
    assert(s == sCheck);
    if (s <= S || s >= E)
        return -1.0;
    double height = 0.0;
    e = d == 1 ? detail::firstStrictMinAndHeight(v, s + 1, E - 1, height)
               : detail::lastStrictMinAndHeight(v, S + 1, s - 1, height);
#ifndef NDEBUG
    int eCheck = s + d;
    while (eCheck != S && eCheck != E && !innerMinimum(eCheck))
        eCheck += d;
    assert(e == eCheck);
    double heightCheck = 0.0;
    for (int k = s + d; k != e; k += d)
        heightCheck = std::max(heightCheck, x[k]);
    assert(std::memcmp(&height, &heightCheck, sizeof height) == 0);
#endif
    if (height > 0 && e < s)
        std::swap(s, e);
    return height;
}

void ZQTraceSequen::synthSinglePeak(int a, int b)
{
    if (a < 0 || b >= getNumData() || a >= b)
        return;
    ZQdbAry& x = m_samples;
    double weighted = 0.0, total = 0.0, H = x[a];
    int P = a;
    for (int i = a; i <= b; ++i) {
        weighted += i * x[i];
        total += x[i];
        if (x[i] > H) {
            H = x[i];
            P = i;
        }
    }
    if (total == 0.0)
        return;
    const double c = weighted / total;
    const double half = 0.5 * H;
    double var;
    if (x[a] > half && x[b] > half) {
        const bool atA = x[a] <= x[b];
        const double v = atA ? x[a] : x[b];
        const double d = atA ? c - a : b - c;
        var = d * d / std::log(H / v);
    } else {
        int j = a - 1;
        while (j < b && at(j + 1) < half)
            ++j;
        const double L = at(j) < half && at(j + 1) != at(j) ? j + (half - at(j)) / (at(j + 1) - at(j)) : -1.0;
        j = b + 1;
        while (j > a && at(j - 1) < half)
            --j;
        const double R = at(j) < half && at(j - 1) != at(j) ? j - (half - at(j)) / (at(j - 1) - at(j)) : -1.0;
        const double d = L >= 0 && R >= 0 ? (R - L) * 0.5 : L >= 0 ? P - L : R - P;
        var = d * d * 1.4426952085639542;
    }
    // A width the section cannot give (no crossing, or a flat section) leaves it as it was.
    if (!(var > 0) || !std::isfinite(var))
        return;
    for (int i = a + 1; i <= b; ++i)
        x[i] = H * std::exp(-(i - c) * (i - c) / var);
}

void ZQTraceSequen::shift(int a, int b, int d)
{
    if (d == 0)
        return;
    const int S = m_signalStartPnt, E = m_signalEndPnt, n = getNumData();
    ZQdbAry& x = m_samples;
    auto zero = [&](int from, int to) {
        for (int k = std::max(from, 0); k <= std::min(to, n - 1); ++k)
            x[k] = 0.0;
    };
    if (b + d < S || a + d > E) {
        zero(a, b);
        return;
    }
    const int lo = std::max({a + d, S, 0, d});
    const int hi = std::min({b + d, E, n - 1, n - 1 + d});
    if (d < 0) {
        for (int j = lo; j <= hi; ++j)
            x[j] = x[j - d];
        zero(hi + 1, b);
    } else {
        for (int j = hi; j >= lo; --j)
            x[j] = x[j - d];
        zero(a, lo - 1);
    }
}

void ZQTraceSequen::calculateWidow(int i, int from, int to, const std::vector<double>& widths, double* kernel,
                                   int K)
{
    const double s = widths[static_cast<std::size_t>(std::min(to - from, std::max(i - from, 0)))];
    for (int k = 0; k <= K; ++k) {
        const double k2 = static_cast<double>(k) * k;
        kernel[k] = std::exp(-k2 * 0.5 / (s * s)) * (s * s - k2) / (s * s * s * 2.5066283);
    }
}

void ZQTraceSequen::variableWidthMexicanHatFilter(const std::vector<double>& widths, int from, int to,
                                                  double noiseFactor, HatKernels* kernels)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    if (E < S || to < from || static_cast<int>(widths.size()) < to - from + 1 || E >= getNumData())
        return;
    const int K0 = std::max(1, static_cast<int>(widths[0] * 4.0));
    const int K1 = std::max(1, static_cast<int>(widths[static_cast<std::size_t>(to - from)] * 4.0));
    const int K = std::max(K0, K1);
    // Every scan of the range is written below (the ends scan by scan, the rest in blocks), so the
    // result needs no clearing first.
    std::vector<double> kernel(static_cast<std::size_t>(K) + 1);
    const std::size_t len = static_cast<std::size_t>(E - S + 1);
    const auto y = std::make_unique_for_overwrite<double[]>(len);
#ifndef NDEBUG
    // A mark no filter sum gives, so that a scan left unwritten is seen below.
    constexpr std::uint64_t kUnwritten = 0x7ff4dead0000beefULL;
    std::fill(y.get(), y.get() + len, std::bit_cast<double>(kUnwritten));
#endif
    // Scan i reads the kernel of entry i - from held to 0..to - from, as calculateWidow does. The
    // table holds offset k of every entry side by side (entry j at k * N + j), so that a block of
    // neighbouring scans reads its weights of one offset as one contiguous run.
    const std::size_t N = static_cast<std::size_t>(to - from + 1);
    const std::size_t cells = N * (static_cast<std::size_t>(K) + 1);
    if (kernels && kernels->size != cells) {
        kernels->size = cells;
        kernels->values = std::make_unique_for_overwrite<double[]>(cells);
        // Offset by offset, with calculateWidow's operations in its order. Entry j's width is
        // widths[j], the one calculateWidow reads for scan from + j. Its square and the
        // denominator are the same at every offset, so they are formed once per entry; each
        // weight is then made in one pass, since the passes that vectorised around the
        // exponential calls cost more in loads, stores and loop steps than they saved.
        double* table = kernels->values.get();
        const double* s = widths.data();
        const auto sq = std::make_unique_for_overwrite<double[]>(N);
        const auto den = std::make_unique_for_overwrite<double[]>(N);
        for (std::size_t j = 0; j < N; ++j) {
            sq[j] = s[j] * s[j];
            den[j] = sq[j] * s[j] * 2.5066283;
        }
        // The centre's exponent is zero for every finite non-zero width, and exp of zero is one.
        for (std::size_t j = 0; j < N; ++j) {
            const double e = -0.0 * 0.5 / sq[j];
            table[j] = (e == 0.0 ? 1.0 : std::exp(e)) * (sq[j] - 0.0) / den[j];
        }
        for (int k = 1; k <= K; ++k) {
            const double k2 = static_cast<double>(k) * k;
            const double num = -k2 * 0.5;
            double* r = table + static_cast<std::size_t>(k) * N;
            for (std::size_t j = 0; j < N; ++j)
                r[j] = std::exp(num / sq[j]) * (sq[j] - k2) / den[j];
        }
    }
    auto entry = [&](int i) { return static_cast<std::size_t>(std::min(to - from, std::max(i - from, 0))); };
    auto value = [&](int p, bool mirrorLeft, bool mirrorRight) {
        if (mirrorLeft && p < S)
            p = std::clamp(2 * S - p, S, E);
        if (mirrorRight && p > E)
            p = std::clamp(2 * E - p, S, E);
        return at(p);
    };
    auto one = [&](int i, bool mirrorLeft, bool mirrorRight) {
        const double* w = kernel.data();
        std::size_t stride = 1;
        if (kernels) {
            w = kernels->values.get() + entry(i);
            stride = N;
        } else {
            calculateWidow(i, from, to, widths, kernel.data(), K);
        }
        double sum = w[0] * at(i);
        if (!mirrorLeft && !mirrorRight && i - K >= 0 && i + K < getNumData()) {
            // Away from the array's ends no index needs holding inside it.
            const ZQdbAry& x = m_samples;
            for (int k = 1; k <= K; ++k)
                sum += w[static_cast<std::size_t>(k) * stride] * (x[i - k] + x[i + k]);
        } else {
            for (int k = 1; k <= K; ++k)
                sum += w[static_cast<std::size_t>(k) * stride] *
                       (value(i - k, mirrorLeft, mirrorRight) + value(i + k, mirrorLeft, mirrorRight));
        }
        y[static_cast<std::size_t>(i - S)] = sum;
    };
    for (int i = S; i <= std::min(S + K0 - 1, E); ++i)
        one(i, true, false);
    // Away from the array's ends, with the kernels in a table, scans are filtered a block at a
    // time, offset by offset: each scan's sum still adds its terms in the order of k, so the result
    // is the same, but the sums of a block no longer wait for one another and run in vector lanes.
    // A block whose entries are not consecutive (held at the table's ends) goes scan by scan.
    const int a = kernels ? std::max({S + K0, K, from}) : E - K1 + 1;
    const int b = std::min({E - K1, getNumData() - 1 - K, to});
    for (int i = S + K0; i <= E - K1;) {
        if (i < a || i > b) {
            one(i, false, false);
            ++i;
            continue;
        }
        const double* x = &m_samples[0] + i;
        const double* w = kernels->values.get() + entry(i);
        double* out = y.get() + (i - S);
        if (b - i + 1 >= tracekit::kSymmetricBlock) {
            tracekit::symmetricBlockSums<tracekit::kSymmetricPairs>(w, N, x, K, out);
            i += tracekit::kSymmetricBlock;
            continue;
        }
        // The last few scans, summed in memory.
        const int m = b - i + 1;
        double sums[tracekit::kSymmetricBlock];
        for (int j = 0; j < m; ++j)
            sums[j] = w[j] * x[j];
        for (int k = 1; k <= K; ++k) {
            const double* wk = w + static_cast<std::size_t>(k) * N;
            for (int j = 0; j < m; ++j)
                sums[j] += wk[j] * (x[j - k] + x[j + k]);
        }
        std::copy(sums, sums + m, out);
        i += m;
    }
    for (int i = std::max(E - K + 1, S); i <= E; ++i)
        one(i, true, true);
#ifndef NDEBUG
    for (std::size_t i = 0; i < len; ++i)
        if (std::bit_cast<std::uint64_t>(y[i]) == kUnwritten)
            std::abort();
#endif
    adoptFilteredData(y.get(), widths[0], noiseFactor);
}

} // namespace callplug
