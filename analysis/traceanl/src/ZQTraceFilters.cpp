// ZQTraceFilters.cpp -- smoothing, Mexican-hat filters, 1 Hz to 3 Hz, envelope normalisation, noise levels.
#include <traceanl/ZQTrace.h>

#include <math/LegPol.h>
#include <math/ZQXY.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace traceanl {

namespace {
const double kPi = 2 * std::acos(0.0);

// The Mexican hat of width s at offset k.
double mexicanHat(double s, int k)
{
    const double k2 = static_cast<double>(k) * k;
    return std::exp(-k2 / (2 * s * s)) * (s * s - k2) / (s * s * s * 2.5066283);
}

// mexicanHat(s, 0): its exponent is +-0 (whose exponential is exactly 1) unless it is not a number.
double mexicanHatCentre(double s)
{
    const double k2 = 0.0;
    const double e = -k2 / (2 * s * s);
    return (e == 0 ? 1.0 : std::exp(e)) * (s * s - k2) / (s * s * s * 2.5066283);
}

// The first bin (from 1) where the histogram rises most from the bin before; -1 when it never rises.
int steepestRise(const std::vector<int>& counts, int bins)
{
    int pos = -1;
    int best = 0;
    for (int k = 1; k <= bins - 1; ++k) {
        const int d = counts[k] - counts[k - 1];
        if (d > best) {
            best = d;
            pos = k;
        }
    }
    return pos;
}
} // namespace

void ZQTrace::smoothing(int width, int)
{
    smoothingOver(width, 0, m_numData - 1);
}

void ZQTrace::smoothingOver(int width, int from, int to)
{
    const int h = width / 2;
    if (h < 1 || m_numData == 0)
        return;
    from = std::max(from, 0);
    to = std::min(to, m_numData - 1);
    if (from > to)
        return;
    std::vector<double> w(h);
    for (int j = 0; j < h; ++j)
        w[j] = std::cos(j * kPi * 0.5 / h);
    const double* x = m_data;
    auto one = [&](int i) {
        double sum = w[0] * x[i];
        double total = w[0];
        for (int j = 1; j < h; ++j) {
            if (i - j >= 0) {
                sum += w[j] * x[i - j];
                total += w[j];
            }
            if (i + j < m_numData) {
                sum += w[j] * x[i + j];
                total += w[j];
            }
        }
        return sum < 0 ? 0.0 : sum / total;
    };
    // A scan whose whole window lies inside the array adds every weight, in the order one() does.
    double inner = w[0];
    for (int j = 1; j < h; ++j) {
        inner += w[j];
        inner += w[j];
    }
    // Such scans are taken a block at a time, each summing its own terms in one()'s order, so the
    // block's scans go side by side and give one()'s results bit for bit.
    constexpr int kLanes = 8;
    const int innerFirst = std::max(from, h - 1);
    const int innerLast = std::min(to, m_numData - h);
    auto chunk = [&](int i, int last, double* out) {
        for (; i <= last && i < innerFirst; ++i)
            *out++ = one(i);
        for (; i + kLanes - 1 <= std::min(last, innerLast); i += kLanes) {
            double sum[kLanes];
            for (int l = 0; l < kLanes; ++l)
                sum[l] = w[0] * x[i + l];
            for (int j = 1; j < h; ++j) {
                const double wj = w[j];
                for (int l = 0; l < kLanes; ++l) {
                    sum[l] += wj * x[i + l - j];
                    sum[l] += wj * x[i + l + j];
                }
            }
            for (int l = 0; l < kLanes; ++l)
                *out++ = sum[l] < 0 ? 0.0 : sum[l] / inner;
        }
        for (; i <= last; ++i)
            *out++ = one(i);
    };
    // The samples are smoothed in place a chunk at a time, each chunk's results held back until the
    // next chunk is done: a window reaches h - 1 <= B scans to the left, so every sample a chunk
    // reads is still unsmoothed, and no copy of the whole stretch is needed.
    const int B = std::max(128, (h - 1 + kLanes - 1) / kLanes * kLanes);
    std::vector<double> held(2 * static_cast<std::size_t>(B));
    double* pending = held.data();
    double* current = held.data() + B;
    int pendingAt = from, pendingCount = 0;
    for (int i = from; i <= to; i += B) {
        const int last = std::min(to, i + B - 1);
        chunk(i, last, current);
        std::copy(pending, pending + pendingCount, m_data + pendingAt);
        std::swap(pending, current);
        pendingAt = i;
        pendingCount = last - i + 1;
    }
    std::copy(pending, pending + pendingCount, m_data + pendingAt);
}

void ZQTrace::calculateWidow(int i, int from, int to, const double* widths, double* kernel, int K) const
{
    const double s = widths[std::min(to - from, std::max(i - from, 0))];
    for (int k = 0; k <= K; ++k)
        kernel[k] = mexicanHat(s, k);
}

void ZQTrace::calculateTapper(int K, int i, double* kernel, const double* mid, const double* first,
                              const double* last) const
{
    const double L = getSignalLength();
    for (int k = 0; k <= K; ++k)
        kernel[k] = mid[k] + first[k] * (signalEndPnt - i) / L + last[k] * (i - signalStartPnt) / L;
}

template <class Kernel>
void ZQTrace::filterInto(const double* x, double* y, int K0, int K1, Kernel kernelOf,
                         const FilterKernels* table) const
{
    const int S = signalStartPnt;
    const int E = signalEndPnt;
    const int K = std::max(K0, K1);
    std::vector<double> scratch(K + 1);
    // Mirrored neighbours do not repeat the boundary sample; in a range too short for the kernel
    // they are kept inside the range.
    // Sample p of x, or the nearest one when p lies outside the array (as at() reads the trace's).
    auto held = [&](int p) { return x[std::clamp(p, 0, m_numData - 1)]; };
    auto value = [&](int p, bool mirrorLeft, bool mirrorRight) {
        if (mirrorLeft && p < S)
            p = std::clamp(2 * S - p, S, E);
        if (mirrorRight && p > E)
            p = std::clamp(2 * E - p, S, E);
        return held(p);
    };
    auto one = [&](int i, bool mirrorLeft, bool mirrorRight) {
        const double* kernel = kernelOf(i, scratch.data(), K);
        double sum = kernel[0] * held(i);
        if (!mirrorLeft && !mirrorRight && i - K >= 0 && i + K < m_numData) {
            // Away from the array's ends no neighbour needs holding inside it.
            for (int k = 1; k <= K; ++k)
                sum += kernel[k] * (x[i - k] + x[i + k]);
        } else {
            for (int k = 1; k <= K; ++k)
                sum += kernel[k] *
                       (value(i - k, mirrorLeft, mirrorRight) + value(i + k, mirrorLeft, mirrorRight));
        }
        y[i - S] = sum;
    };
    for (int i = S; i <= std::min(S + K0 - 1, E); ++i)
        one(i, true, false);
    int i = S + K0;
    if (table && table->taps == K + 1) {
        // A block of scans whose neighbours all lie inside the array and whose kernels are all in
        // the table: every scan sums its own terms in the order one() takes them, the block's scans
        // side by side, so the results are one()'s bit for bit.
        constexpr int kLanes = 8;
        const int lo = std::max({i, K, table->first});
        const int hi = std::min({E - K1, m_numData - 1 - K, table->last});
        for (; i < lo && i <= E - K1; ++i)
            one(i, false, false);
        for (; i + kLanes - 1 <= hi; i += kLanes) {
            const std::size_t at0 = static_cast<std::size_t>(i - table->first);
            double sum[kLanes];
            const double* k0 = table->tap(0) + at0;
            for (int l = 0; l < kLanes; ++l)
                sum[l] = k0[l] * x[i + l];
            for (int k = 1; k <= K; ++k) {
                const double* c = table->tap(k) + at0;
                const double* left = x + i - k;
                const double* right = x + i + k;
                for (int l = 0; l < kLanes; ++l)
                    sum[l] += c[l] * (left[l] + right[l]);
            }
            for (int l = 0; l < kLanes; ++l)
                y[i + l - S] = sum[l];
        }
    }
    for (; i <= E - K1; ++i)
        one(i, false, false);
    for (int j = std::max(E - K + 1, S); j <= E; ++j)
        one(j, true, true);
}

void ZQTrace::variableWidthMexicanHatFilter(const double* widths, int from, int to, FilterKernels* shared)
{
    if (signalEndPnt < signalStartPnt || m_numData == 0 || to < from)
        return;
    const int K0 = std::max(1, static_cast<int>(widths[0] * 4.0));
    const int K1 = std::max(1, static_cast<int>(widths[to - from] * 4.0));
    const int K = std::max(K0, K1);
    // Scan i takes the kernel of entry i - from held to 0..to - from, as calculateWidow does.
    // Tap by tap: the coefficients calculateWidow gives, written in the order they are stored.
    if (shared && !shared->covers(from, to, K + 1) && shared->fill(from, to, K + 1)) {
        const int n = to - from + 1;
        const auto twoS2 = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n));
        const auto s2 = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n));
        const auto scale = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double s = widths[i];
            twoS2[i] = 2 * s * s;
            s2[i] = s * s;
            scale[i] = s * s * s * 2.5066283;
        }
        for (int k = 0; k <= K; ++k) {
            double* tap = shared->tapToFill(k);
            if (k == 0)
                for (int i = 0; i < n; ++i)
                    tap[i] = mexicanHatCentre(widths[i]);
            else {
                // mexicanHat's expressions; those of the width alone are taken once per scan above.
                const double k2 = static_cast<double>(k) * k;
                for (int i = 0; i < n; ++i)
                    tap[i] = std::exp(-k2 / twoS2[i]) * (s2[i] - k2) / scale[i];
            }
        }
    }
    const FilterKernels* table = shared && shared->covers(from, to, K + 1) ? shared : nullptr;
    // filterInto writes every scan of the signal range.
    const auto y = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(getSignalLength()));
    filterInto(
        m_data, y.get(), K0, K1,
        [&](int i, double* scratch, int k) -> const double* {
            if (table)
                table->get(std::clamp(i, from, to), scratch);
            else
                calculateWidow(i, from, to, widths, scratch, k);
            return scratch;
        },
        table);
    adoptFilteredData(y.get(), widths[0], m_data);
}

void ZQTrace::trippleMexicanHatFilter(double a, double b, FilterKernels* shared, const double* source)
{
    if (signalEndPnt < signalStartPnt || m_numData == 0)
        return;
    const double* x = source ? source : m_data;
    if (x != m_data) {
        // Outside the signal range the filter leaves the samples as they were.
        std::copy(x, x + std::clamp(signalStartPnt, 0, m_numData), m_data);
        if (signalEndPnt + 1 < m_numData)
            std::copy(x + std::max(signalEndPnt + 1, 0), x + m_numData,
                      m_data + std::max(signalEndPnt + 1, 0));
    }
    const int K = std::max(1, static_cast<int>(b * 4.0));
    const int S = signalStartPnt;
    const int E = signalEndPnt;
    std::vector<double> mid(K + 1), first(K + 1), last(K + 1);
    for (int k = 0; k <= K; ++k) {
        mid[k] = mexicanHat(std::sqrt(a * b), k);
        first[k] = mexicanHat(a, k);
        last[k] = mexicanHat(b, k);
    }
    // Tap by tap: the coefficients calculateTapper gives, written in the order they are stored.
    if (shared && !shared->covers(S, E, K + 1) && shared->fill(S, E, K + 1)) {
        const double L = getSignalLength();
        const int n = E - S + 1;
        // The scans' distances from either end, as the expression below converts them.
        const auto toEnd = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n));
        const auto fromStart = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            toEnd[i] = E - (S + i);
            fromStart[i] = i;
        }
        for (int k = 0; k <= K; ++k) {
            double* tap = shared->tapToFill(k);
            for (int i = 0; i < n; ++i)
                tap[i] = mid[k] + first[k] * toEnd[i] / L + last[k] * fromStart[i] / L;
        }
    }
    const FilterKernels* table = shared && shared->covers(S, E, K + 1) ? shared : nullptr;
    const auto y = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(getSignalLength()));
    filterInto(
        x, y.get(), K, K,
        [&](int i, double* scratch, int k) -> const double* {
            if (table)
                table->get(i, scratch);
            else
                calculateTapper(k, i, scratch, mid.data(), first.data(), last.data());
            return scratch;
        },
        table);
    adoptFilteredData(y.get(), a, x);
}

void ZQTrace::adoptFilteredData(const double* filtered, double width, const double* raw)
{
    const int S = signalStartPnt;
    const int E = signalEndPnt;
    if (E < S || E >= m_numData || S < 0)
        return;
    double* x = m_data;
    // A one-scan range keeps nothing.
    if (E == S) {
        x[E] = 0.0;
        return;
    }
    // Every scan read below lies in S..E (a scan and its right neighbour are read only left of E).
    auto y = [filtered, S](int k) { return filtered[k - S]; };
    int i = S;
    if (!(y(S) > 0)) {
        i = E - 1;
        for (int k = S + 1; k <= E - 1; ++k)
            if (y(k) > 0) {
                i = k;
                break;
            }
        i = std::max(i, S);
    }
    for (int k = S; k < i; ++k)
        x[k] = 0.0;
    bool topPassed = y(i + 1) <= y(i);
    const double noise = noiseLevel;
    while (i < E - 1) {
        int stop = E - 1;
        for (int j = i; j < E; ++j) {
            if (topPassed) {
                if (y(j + 1) >= y(j) || y(j + 1) <= 0) {
                    stop = y(j) > 0 ? j : j - 1;
                    break;
                }
            } else if (y(j + 1) < y(j)) {
                topPassed = true;
            }
        }
        stop = std::max(stop, i);
        if (stop - i + 1 > 0.6 * width) {
            int topAt = i;
            for (int p = i + 1; p <= stop; ++p)
                if (y(p) > y(topAt))
                    topAt = p;
            const double ymax = y(topAt);
            const double r = raw[topAt];
            double g = ymax > 0 ? r / ymax : 0.0;
            if (r < noise)
                g = 0.0;
            else if (r < 3 * noise)
                g = g * (r - noise) / (3 * noise - noise);
            for (int p = i; p <= stop; ++p) {
                const double v = y(p) * g;
                x[p] = v < 0 ? 0.0 : v;
            }
        } else {
            for (int p = i; p <= stop; ++p)
                x[p] = 0.0;
        }
        i = stop + 1;
        while (i < E && (y(i) <= 0 || y(i + 1) == y(i))) {
            x[i] = 0.0;
            ++i;
        }
        topPassed = false;
    }
    // A scan the walk stops short of keeps its unfiltered value.
    for (; i < E; ++i)
        x[i] = raw[i];
    x[E] = 0.0;
}

void ZQTrace::interpolateFrom1To3Hz(int n, const double* in, double* out) const
{
    if (n <= 0)
        return;
    ZQXY points(n);
    for (int i = 0; i < n; ++i) {
        points.x(i) = i;
        points.y(i) = in[i];
    }
    // Five points each; a shorter series uses all it has.
    const int count = std::min(5, n);
    for (int i = 0; i < n; ++i) {
        const int s = std::min(std::max(i - 2, 0), n - count);
        double y = 0.0, dy = 0.0;
        out[3 * i] = in[i];
        points.polynomInterpolat(i + 1.0 / 3.0, y, dy, s, count);
        out[3 * i + 1] = y;
        points.polynomInterpolat(i + 2.0 / 3.0, y, dy, s, count);
        out[3 * i + 2] = y;
    }
}

double ZQTrace::averagedPkHeight(int a, int b, double fraction, double heightCap) const
{
    double top = at(a);
    {
        // Four running maxima over the samples in place: the largest value is the same in any
        // order, and a NaN met first stays in every lane as it stays in one chain. Only the sign
        // of a zero top could depend on the order, so such a top is taken again in order.
        const int lo = std::max(a + 1, 0);
        const int hi = std::min(b, m_numData - 1);
        double lane[4] = {top, top, top, top};
        int i = lo;
        for (; i + 3 <= hi; i += 4)
            for (int k = 0; k < 4; ++k)
                lane[k] = std::max(lane[k], m_data[i + k]);
        for (; i <= hi; ++i)
            lane[0] = std::max(lane[0], m_data[i]);
        for (int k = 1; k < 4; ++k)
            lane[0] = std::max(lane[0], lane[k]);
        // Scans outside the samples read the end samples (at), which hi and lo already took.
        if (lo <= hi && lane[0] != 0.0) {
            top = lane[0];
            for (int j = a + 1; j < lo && j <= b; ++j)
                top = std::max(top, at(j));
            for (int j = std::max(hi + 1, a + 1); j <= b; ++j)
                top = std::max(top, at(j));
        } else {
            for (int j = a + 1; j <= b; ++j)
                top = std::max(top, at(j));
        }
    }
    const double thr = fraction * top;
    double sum = 0.0;
    int count = 0;
    auto consider = [&](double v) {
        if (v > thr && (heightCap <= 0 || v < heightCap)) {
            sum += v;
            ++count;
        }
    };
    if (at(a) > at(a + 1))
        consider(at(a));
    // Inside the samples the neighbours need no holding; the scans near the array's ends do.
    const int lo = std::max(a + 1, 1);
    const int hi = std::min(b - 1, m_numData - 2);
    for (int i = a + 1; i <= std::min(b - 1, lo - 1); ++i)
        if (at(i) > at(i - 1) && at(i) > at(i + 1))
            consider(at(i));
    // The maxima of a noisy stretch are unpredictable: two scans at a time get, without branches,
    // their value when they are a maximum high enough (and below the cap), else +0.0, which is then
    // added in scan order. Adding +0.0 changes no sum: one that starts at +0.0 and adds only such
    // values and +0.0 never becomes -0.0. A NaN fails every comparison, as in consider.
    {
        const __m128d t = _mm_set1_pd(thr);
        const __m128d cap = _mm_set1_pd(heightCap);
        __m128i high = _mm_setzero_si128();
        int i = lo;
        const auto walk = [&](auto capped) {
            // A pair's right neighbours are the next pair's left ones.
            __m128d left = _mm_loadu_pd(m_data + lo - 1);
            const auto pair = [&](const double* x) {
                const __m128d v = _mm_loadu_pd(x);
                const __m128d right = _mm_loadu_pd(x + 1);
                const __m128d isMax = _mm_and_pd(_mm_cmpgt_pd(v, left), _mm_cmpgt_pd(v, right));
                __m128d keep = _mm_and_pd(isMax, _mm_cmpgt_pd(v, t));
                if constexpr (decltype(capped)::value)
                    keep = _mm_and_pd(keep, _mm_cmplt_pd(v, cap));
                const __m128d kept = _mm_and_pd(keep, v);
                sum += _mm_cvtsd_f64(kept);
                sum += _mm_cvtsd_f64(_mm_unpackhi_pd(kept, kept));
                high = _mm_sub_epi64(high, _mm_castpd_si128(keep));
                left = right;
            };
            for (; i + 3 <= hi; i += 4) {
                pair(m_data + i);
                pair(m_data + i + 2);
            }
            if (i + 1 <= hi) {
                pair(m_data + i);
                i += 2;
            }
        };
        if (heightCap <= 0)
            walk(std::false_type{});
        else
            walk(std::true_type{});
        std::int64_t counts[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counts), high);
        count += static_cast<int>(counts[0] + counts[1]);
        for (; i <= hi; ++i)
            if (at(i) > at(i - 1) && at(i) > at(i + 1))
                consider(at(i));
    }
    for (int i = std::max(lo, hi + 1); i <= b - 1; ++i)
        if (at(i) > at(i - 1) && at(i) > at(i + 1))
            consider(at(i));
    if (b > a && at(b) > at(b - 1))
        consider(at(b));
    return count > 0 ? sum / count : thr;
}

// The peak height of each of nb blocks of the L scans from S, kept within bounds of the mean and of
// its neighbours, and the coefficients of the Legendre series of degree deg fitted to them.
std::vector<double> ZQTrace::envelopeFit(int S, int L, int nb, int deg, double heightCap) const
{
    ZQXY blocks(nb);
    std::vector<double> h(nb);
    int first = S;
    for (int b = 0; b < nb; ++b) {
        const int len = L / nb + (b < L % nb ? 1 : 0);
        h[b] = averagedPkHeight(first, first + len - 1, 0.300000001, heightCap);
        first += len;
    }
    double mean = 0.0;
    for (double v : h)
        mean += v;
    mean /= nb;
    for (double& v : h)
        v = std::clamp(v, mean * 0.4999999750000013, mean * 2.0000001);
    if (nb > 2) {
        for (int b = 0; b < nb; ++b) {
            const int n1 = b == 0 ? 1 : b == nb - 1 ? nb - 2 : b - 1;
            const int n2 = b == 0 ? 2 : b == nb - 1 ? nb - 3 : b + 1;
            const double lo = std::min(h[n1], h[n2]);
            const double hi = std::max(h[n1], h[n2]);
            if (h[b] < lo * 0.2000001)
                h[b] = lo * 0.2000001;
            if (h[b] > hi * 1.5000001)
                h[b] = hi * 1.5000001;
        }
    }
    for (int b = 0; b < nb; ++b) {
        blocks.x(b) = b + 0.5;
        blocks.y(b) = h[b];
    }
    std::vector<double> c(deg + 1);
    blocks.LegendreFit(deg, c.data(), -1 + 1.0 / nb, 1 - 1.0 / nb, false);
    return c;
}

namespace {

// The table's Legendre polynomials at every scan of S..lastScan (L scans), to the degree planned
// for it and at least deg.
void fillLegendreTable(LegendreTable& table, int S, int lastScan, int L, int deg, int nb)
{
    const int fill = std::max(deg, std::min(table.plannedDegree, nb / 2));
    table.first = S;
    table.last = lastScan;
    table.degree = fill;
    table.values = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(L) * (fill + 1));
    const auto t = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(L));
    for (int i = 0; i < L; ++i)
        t[static_cast<std::size_t>(i)] = -1 + 2.0 * i / (lastScan - S);
    LegPolColumns(fill, t.get(), L, table.values.get());
}

// The envelope of the series c (degree deg) at each of the L scans of the table into e; its
// largest value.
double envelopeSeries(const LegendreTable& table, const std::vector<double>& c, int deg, int L, double* e0)
{
    // Up to six degrees per walk over the scans, two scans at a time (SSE2): each scan's sum takes
    // its terms in degree order, as term by term at one scan, and holds the running sum between
    // them instead of storing and reloading it. The first term is added to the 0.0 each sum starts
    // from as it is written (so a -0.0 term still gives +0.0), sparing a pass that clears the array.
    // The last walk also keeps two running maxima, both from the first value: a NaN there stays in
    // both as in one chain, later NaNs are passed over (a value replaces a maximum only when it is
    // greater), and only a positive top is used below, whose value does not depend on the order.
    double top = 0.0;
    // The degree-0 polynomial is one constant (P~0 = sqrt(1/2) at every scan), so the first walk
    // starts every sum from one value: that term added to the 0.0, as each scan would add it.
    const auto addTerms = [&](auto count, auto fromConstant, int k, bool last) {
        constexpr int n = decltype(count)::value;
        constexpr int j0 = decltype(fromConstant)::value ? 1 : 0;
        const double* P[n];
        double ck[n];
        __m128d ck2[n];
        for (int j = 0; j < n; ++j) {
            P[j] = table.column(k + j);
            ck[j] = c[k + j];
            ck2[j] = _mm_set1_pd(ck[j]);
        }
        double* out = e0;
        const double start = j0 == 1 ? 0.0 + ck[0] * P[0][0] : 0.0;
        const auto one = [&](int i) {
            double sum = j0 == 1 ? start : out[i];
            for (int j = j0; j < n; ++j)
                sum += ck[j] * P[j][i];
            return sum;
        };
        __m128d lanes = _mm_set1_pd(last ? one(0) : 0.0);
        const __m128d start2 = _mm_set1_pd(start);
        const auto pair = [&](int i) {
            __m128d sum = j0 == 1 ? start2 : _mm_loadu_pd(out + i);
            for (int j = j0; j < n; ++j)
                sum = _mm_add_pd(sum, _mm_mul_pd(ck2[j], _mm_loadu_pd(P[j] + i)));
            _mm_storeu_pd(out + i, sum);
            if (last)
                lanes = _mm_max_pd(sum, lanes);
        };
        const int quads = L / 4 * 4;
        int i = 0;
        for (; i < quads; i += 4) {
            pair(i);
            pair(i + 2);
        }
        if (i + 1 < L) {
            pair(i);
            i += 2;
        }
        if (i < L)
            out[i] = one(i);
        if (last) {
            top = std::max(_mm_cvtsd_f64(lanes), _mm_cvtsd_f64(_mm_unpackhi_pd(lanes, lanes)));
            if (i < L)
                top = std::max(top, out[i]);
        }
    };
    const auto walk = [&](auto fromConstant, int k, bool last) {
        switch (std::min(deg - k + 1, 6)) {
        case 6:
            addTerms(std::integral_constant<int, 6>{}, fromConstant, k, last);
            break;
        case 5:
            addTerms(std::integral_constant<int, 5>{}, fromConstant, k, last);
            break;
        case 4:
            addTerms(std::integral_constant<int, 4>{}, fromConstant, k, last);
            break;
        case 3:
            addTerms(std::integral_constant<int, 3>{}, fromConstant, k, last);
            break;
        case 2:
            addTerms(std::integral_constant<int, 2>{}, fromConstant, k, last);
            break;
        default:
            addTerms(std::integral_constant<int, 1>{}, fromConstant, k, last);
            break;
        }
    };
    walk(std::true_type{}, 0, deg < 6);
    for (int k = 6; k <= deg; k += 6)
        walk(std::false_type{}, k, k + 6 > deg);
    return top;
}

} // namespace

void ZQTrace::envelopeNormalize(int degree, double level, int lastScan, double heightCap,
                                LegendreTable* shared)
{
    const int S = signalStartPnt;
    const int L = lastScan - S + 1;
    if (L < 2)
        return;
    const double minutes = L / (sampleRate * 60.0);
    const int nb = minutes < 20 ? static_cast<int>(minutes) + 1 : 20;
    if (nb < 2)
        return;
    const int deg = std::min(degree, nb / 2);

    const std::vector<double> c = envelopeFit(S, L, nb, deg, heightCap);
    // The polynomials at every scan depend only on the range: a table of them serves each trace
    // and both fits. The whole series at once gives the same values as one degree at a time.
    LegendreTable own;
    LegendreTable& table = shared ? *shared : own;
    if (!table.covers(S, lastScan, deg))
        fillLegendreTable(table, S, lastScan, L, deg, nb);
    // An envelope of no terms is 0.0 everywhere: it cannot scale anything.
    if (deg < 0)
        return;
    const auto e = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(L));
    const double top = envelopeSeries(table, c, deg, L, e.get());
    const double floor = 0.1 * top;
    // An envelope that never rises above zero cannot scale anything.
    if (!(floor > 0))
        return;
    // Up to lastScan each scan has its own envelope value, after it the last one: two plain loops
    // the compiler can run several scans at a time (the same division per sample).
    const int end = std::min(signalEndPnt, m_numData - 1);
    const int ownEnd = std::min(end, lastScan);
    for (int j = S; j <= ownEnd; ++j) {
        const double v = e[j - S] > floor ? e[j - S] : floor;
        m_data[j] = m_data[j] * level / v;
    }
    if (ownEnd < end) {
        const double last = e[lastScan - S] > floor ? e[lastScan - S] : floor;
        for (int j = std::max(ownEnd + 1, S); j <= end; ++j)
            m_data[j] = m_data[j] * level / last;
    }
}

void ZQTrace::setNoiseLevelForNormalized(double h)
{
    noiseLevel = -1.0;
    if (getSignalLength() < 3)
        return;
    std::vector<double> maxima;
    for (int i = signalStartPnt + 1; i <= signalEndPnt - 1; ++i)
        if (at(i) > at(i - 1) && at(i) > at(i + 1) && at(i) < h)
            maxima.push_back(at(i));
    if (maxima.empty())
        return;
    double m = 0.0;
    for (double v : maxima)
        m += v;
    m /= maxima.size();
    double sum = 0.0;
    int count = 0;
    for (double v : maxima)
        if (v > m * 0.5) {
            sum += v;
            ++count;
        }
    if (count > 0)
        noiseLevel = sum / count;
}

void ZQTrace::findNoiseLevel(int from)
{
    if (const auto level = noiseLevelOver(from, signalEndPnt))
        noiseLevel = *level;
}

std::optional<double> ZQTrace::noiseLevelOver(int from, int E) const
{
    from = std::max(from, 0);
    const int n = E - from + 1;
    if (n < 2 || E >= m_numData)
        return std::nullopt;
    const int B = n < 500 ? n / 10 : 50;
    const double hi = getMaxData(from, E);
    const double lo = getMinData(from, E);
    // No histogram without bins or without a positive top: no level.
    if (B < 2 || !(hi > 0))
        return std::nullopt;
    const double lim = lo + 0.500000001 * (hi - lo);
    std::vector<int> counts(B, 0);
    for (int i = from + 1; i <= E - 1; ++i) {
        const double v = std::max(m_data[i], 0.0);
        if (v <= lim)
            ++counts[std::min(static_cast<int>((1 - v / hi) * B), B - 1)];
    }
    const int pos = steepestRise(counts, B);
    if (pos < 0)
        return std::nullopt;
    return (1 - static_cast<double>(pos) / B) * hi;
}

void ZQTrace::setMinumHeight()
{
    const int len = getSignalLength();
    const int B = len < 1000 ? len / 10 : 100;
    double top = getMaxData(signalStartPnt, signalEndPnt);
    if (top < 0.5) {
        minumHeight = 0;
        return;
    }
    if (B < 2)
        return;
    std::vector<int> counts(B + 1, 0);
    for (int i = signalStartPnt; i <= signalEndPnt; ++i)
        ++counts[std::min(static_cast<int>((1 - std::max(m_data[i], 0.0) / top) * B), B - 1)];
    int middle = 0;
    for (int k = 1; k <= B - 11; ++k)
        middle += counts[k];
    if (middle < 10) {
        // Almost everything sits at the top or at zero: look closer, at a tenth of the top.
        top = 0.1 * top;
        std::fill(counts.begin(), counts.end(), 0);
        for (int i = signalStartPnt; i <= signalEndPnt; ++i) {
            const double v = std::min(std::max(m_data[i], 0.0), top);
            ++counts[std::clamp(static_cast<int>((1 - v / top) * B), 0, B)];
        }
    }
    const int pos = steepestRise(counts, B);
    if (pos >= 0)
        minumHeight = (1 - static_cast<double>(pos) / B) * top;
}

} // namespace traceanl
