// ZQTraceSequenNormalize.cpp -- one-channel operations of the normalisation: the peak-height envelope
// and the levelling of raised valleys.
#include <callplug/ZQTraceSequen.h>

#include <math/LegPol.h>
#include <math/ZQXY.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <deque>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace callplug {

namespace {

constexpr int kBasisDegree = 5;

// For each mask of four scans, the offsets of its set bits in order (the rest padded with 0, and
// overwritten by the next scans listed).
constexpr std::array<std::array<int, 4>, 16> kMaximaOffsets = [] {
    std::array<std::array<int, 4>, 16> table{};
    for (unsigned mask = 0; mask < 16; ++mask) {
        std::size_t n = 0;
        for (int bit = 0; bit < 4; ++bit)
            if ((mask >> bit & 1U) != 0)
                table[mask][n++] = bit;
    }
    return table;
}();

// The Legendre basis of degrees 0 to 5 at every scan of an envelope over span + 1 scans (degree k
// at scan i, t = 2i / span - 1, is entry k * (span + 1) + i). Every channel of a well is normalised
// over the same range, twice, and each value of LegPol's out-array is its degree's closed form
// whatever the highest degree asked, so the basis is evaluated once per span and shared. Each
// degree's values lie together so that the envelope's walk over the scans vectorises.
// The module holds no thread-local state: a host's leak checker misreads the thread-local blocks
// of a module it loaded at run time, so wells called on several threads share one basis, and a
// caller keeps the one it was given while another span replaces it.
std::shared_ptr<const double[]> legendreBasis(int span)
{
    static std::mutex lock;
    static std::shared_ptr<const double[]> basis;
    static int basisSpan = -1;
    std::lock_guard guard(lock);
    if (span != basisSpan || !basis) {
        // Every entry is written below, so the storage is not cleared first.
        const std::size_t n = static_cast<std::size_t>(span) + 1;
        auto values = std::make_unique_for_overwrite<double[]>(n * (kBasisDegree + 1));
        // A degree at a time over every scan: the closed forms LegPol gives, each in a loop of
        // its own, written straight into the basis's layout.
        const auto t = std::make_unique_for_overwrite<double[]>(n);
        for (int i = 0; i <= span; ++i)
            t[static_cast<std::size_t>(i)] = 2.0 * i / span - 1.0;
        LegPolColumns(kBasisDegree, t.get(), span + 1, values.get());
#ifndef NDEBUG
        double P[kBasisDegree + 1];
        for (int i = 0; i <= span; ++i) {
            LegPol(kBasisDegree, 2.0 * i / span - 1.0, P);
            for (int k = 0; k <= kBasisDegree; ++k)
                assert(std::memcmp(&values[static_cast<std::size_t>(k) * n + static_cast<std::size_t>(i)],
                                   &P[k], sizeof(double)) == 0);
        }
#endif
        basis = std::move(values);
        basisSpan = span;
    }
    return basis;
}

// v[i] = 0.0 + c[0] P_0(i) + ... + c[D] P_D(i), added in that order, for every scan of a basis
// stored a degree at a time; answers the largest v[i] (a NaN never wins; -DBL_MAX when every
// value is a NaN). The largest of numbers does not depend on the order they are compared in, and
// a top of zero, of either sign, stops the normalisation, so the top is taken lane by lane as the
// values are formed instead of in a second pass over them.
template <int D>
double sumBasis(const double* c, const double* basis, std::size_t span, double* v)
{
    double top = -std::numeric_limits<double>::max();
    std::size_t i = 0;
    // Degree 0 is a constant, the same number at every scan, so its term (added to 0.0 first)
    // is too: it is formed once, by the same two operations.
#ifndef NDEBUG
    for (std::size_t j = 0; j < span; ++j)
        assert(std::memcmp(&basis[j], &basis[0], sizeof(double)) == 0);
#endif
    const double first = 0.0 + c[0] * basis[0];
#if defined(__SSE2__)
    __m128d ck[D + 1];
    for (int k = 0; k <= D; ++k)
        ck[k] = _mm_set1_pd(c[k]);
    const __m128d start = _mm_set1_pd(first);
    __m128d lo = _mm_set1_pd(top), hi = lo;
    for (; i + 4 <= span; i += 4) {
        // Each lane forms its scan's terms and adds them in the scalar order.
        __m128d a = start;
        __m128d b = start;
        for (int k = 1; k <= D; ++k) {
            const double* row = basis + static_cast<std::size_t>(k) * span + i;
            a = _mm_add_pd(a, _mm_mul_pd(ck[k], _mm_loadu_pd(row)));
            b = _mm_add_pd(b, _mm_mul_pd(ck[k], _mm_loadu_pd(row + 2)));
        }
        _mm_storeu_pd(v + i, a);
        _mm_storeu_pd(v + i + 2, b);
        // maxpd(v, top) is v > top ? v : top, std::max(top, v) lane by lane.
        lo = _mm_max_pd(a, lo);
        hi = _mm_max_pd(b, hi);
    }
    double tops[4];
    _mm_storeu_pd(tops, lo);
    _mm_storeu_pd(tops + 2, hi);
    for (const double t : tops)
        top = std::max(top, t);
#endif
    for (; i < span; ++i) {
        double sum = first;
        for (int k = 1; k <= D; ++k)
            sum += c[k] * basis[static_cast<std::size_t>(k) * span + i];
        v[i] = sum;
        top = std::max(top, sum);
    }
    return top;
}

// The array's getMaxData(a, b): each sample replaces the top only when it is larger, so a NaN
// never wins but a NaN at a stays. Taken two samples a step in four runs, the top is the same
// number wherever it lies; only a top of zero, whose sign is that of the first zero met, is
// asked of the array's own scan.
double largestOf(const ZQdbAry& samples, int a, int b)
{
#if defined(__SSE2__)
    const double* x = samples.getDataAddress(0);
    __m128d lo = _mm_set1_pd(x[a]), hi = lo;
    int i = a + 1;
    for (; i + 3 <= b; i += 4) {
        // maxpd(v, top) is v > top ? v : top, lane by lane: the scan's own test.
        lo = _mm_max_pd(_mm_loadu_pd(x + i), lo);
        hi = _mm_max_pd(_mm_loadu_pd(x + i + 2), hi);
    }
    double top[4];
    _mm_storeu_pd(top, lo);
    _mm_storeu_pd(top + 2, hi);
    double best = top[0];
    for (int j = 1; j < 4; ++j)
        if (top[j] > best)
            best = top[j];
    for (; i <= b; ++i)
        if (x[i] > best)
            best = x[i];
    if (best == 0.0)
        return samples.getMaxData(a, b);
#ifndef NDEBUG
    const double one = samples.getMaxData(a, b);
    assert(std::memcmp(&one, &best, sizeof(double)) == 0);
#endif
    return best;
#else
    return samples.getMaxData(a, b);
#endif
}

// Divides scans S..E of x by their envelope (env(i) at scan S + i, its value at lastScan past it)
// held at or above a tenth of its top, and scales the removed events by the envelope at their
// summits, dropping those outside S..E; nothing when that tenth is not above zero.
template <class Envelope>
void divideByEnvelope(double* x, int S, int E, int lastScan, double level, double top, Envelope env,
                      std::deque<ZQBandEvent>& removedEvents)
{
    const double floor = 0.1 * top;
    // An envelope that never rises above zero (a channel without signal) would divide by zero.
    if (!(floor > 0))
        return;
    // Scans past lastScan keep its envelope value. The loop has no branch, so it vectorises; each
    // sample still takes the same two divisions. With a floor above zero, "floor when the envelope
    // is at or below it" is "floor when it is above the envelope" (an equal envelope is the same
    // number, a NaN envelope stays), which is one maximum instruction.
    const int mid = std::min(E, lastScan);
    for (int i = S; i <= mid; ++i) {
        const double e = env(static_cast<std::size_t>(i - S));
        const double u = floor > e ? floor : e;
        x[i] = x[i] / (u / level);
    }
    for (int i = mid + 1; i <= E; ++i) {
        const double e = env(static_cast<std::size_t>(lastScan - S));
        const double u = floor > e ? floor : e;
        x[i] = x[i] / (u / level);
    }
    for (auto it = removedEvents.begin(); it != removedEvents.end();) {
        const int p = it->getSummitLocatn();
        if (p < S || p > E) {
            it = removedEvents.erase(it);
            continue;
        }
        const double u = env(static_cast<std::size_t>(std::min(p, lastScan) - S));
        it->scaleSamples(u > floor ? level / u : level / floor);
        ++it;
    }
}

} // namespace

double ZQTraceSequen::averagedPkHeight(int a, int b, double fraction, double heightCap) const
{
    if (a > b)
        return 0.0;
    const double thr = fraction * largestOf(m_samples, a, b);
    double sum = 0.0;
    int n = 0;
    auto count = [&](double v) {
        if (v > thr && (heightCap <= 0 || v < heightCap)) {
            sum += v;
            ++n;
        }
    };
    if (at(a) > at(a + 1))
        count(at(a));
    // Between a and b both neighbours lie inside the array when a and b do.
    if (a >= 0 && b <= getNumData() - 1 && b - a >= 2) {
        const double* x = m_samples.getDataAddress(0);
        int i = a + 1;
#ifndef NDEBUG
        // The scan by scan walk, to hold the skipping walk below to.
        const double sumBefore = sum;
        const int nBefore = n;
        for (int j = a + 1; j <= b - 1; ++j)
            if (x[j] > x[j - 1] && x[j] > x[j + 1])
                count(x[j]);
        const double sumWalked = sum;
        const int nWalked = n;
        sum = sumBefore;
        n = nBefore;
#endif
#if defined(__SSE2__)
        // Only a sample above thr is counted, and most samples between the bands lie below it:
        // four scans that all do (or are NaN) are passed over with one test. Which of the other
        // scans are maxima is the noise's choice, so they are listed without a branch, through a
        // table of each mask's offsets, and counted in scan order when the list fills.
        const __m128d floor = _mm_set1_pd(thr);
        constexpr int kList = 512;
        std::array<int, kList + 4> list;
        int listed = 0;
        auto countListed = [&] {
            for (int k = 0; k < listed; ++k)
                count(x[list[static_cast<std::size_t>(k)]]);
            listed = 0;
        };
        for (; i + 3 <= b - 1; i += 4) {
            const __m128d p = _mm_loadu_pd(x + i), q = _mm_loadu_pd(x + i + 2);
            if (_mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(p, floor), _mm_cmpgt_pd(q, floor))) == 0)
                continue;
            const __m128d mid = _mm_loadu_pd(x + i + 1);
            const __m128d pPeak = _mm_and_pd(_mm_cmpgt_pd(p, _mm_loadu_pd(x + i - 1)), _mm_cmpgt_pd(p, mid));
            const __m128d qPeak = _mm_and_pd(_mm_cmpgt_pd(q, mid), _mm_cmpgt_pd(q, _mm_loadu_pd(x + i + 3)));
            const auto mask = static_cast<unsigned>(_mm_movemask_pd(pPeak) | _mm_movemask_pd(qPeak) << 2);
            const auto& offsets = kMaximaOffsets[mask];
            for (std::size_t k = 0; k < 4; ++k)
                list[static_cast<std::size_t>(listed) + k] = i + offsets[k];
            listed += std::popcount(mask);
            if (listed >= kList)
                countListed();
        }
        countListed();
#endif
        for (; i <= b - 1; ++i)
            if (x[i] > x[i - 1] && x[i] > x[i + 1])
                count(x[i]);
        assert(n == nWalked && std::memcmp(&sum, &sumWalked, sizeof sum) == 0);
    } else {
        for (int i = a + 1; i <= b - 1; ++i)
            if (at(i) > at(i - 1) && at(i) > at(i + 1))
                count(at(i));
    }
    if (b > a && at(b) > at(b - 1))
        count(at(b));
    return n > 0 ? sum / n : thr;
}

double ZQTraceSequen::envelopeNormalize(int degree, double level, int lastScan, double heightCap)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    if (S < 0 || E >= getNumData() || S > E || !(m_sampleRate > 0) || !(level > 0))
        return 0.0;
    lastScan = std::min(lastScan, getNumData() - 1);
    const int L = lastScan - S + 1;
    const double q = L / (m_sampleRate * 60.0);
    const int nb = q >= 20.0 ? 20 : static_cast<int>(std::max(q, -1.0)) + 1;
    if (nb < 2 || lastScan <= S)
        return 0.0;
    const int deg = std::min(degree, nb / 2);
    ZQXY blocks(nb);
    const int base = L / nb, rem = L % nb;
    for (int b = 0, first = S; b < nb; ++b) {
        const int size = b < rem ? base + 1 : base;
        blocks.x(b) = b + 0.5;
        blocks.y(b) = averagedPkHeight(first, first + size - 1, 0.300000001, heightCap);
        first += size;
    }
    double mean = 0.0;
    for (int b = 0; b < nb; ++b)
        mean += blocks.y(b);
    mean /= nb;
    for (int b = 0; b < nb; ++b) {
        blocks.y(b) = std::min(blocks.y(b), mean * 2.0000001);
        blocks.y(b) = std::max(blocks.y(b), mean * 0.4999999750000013);
    }
    if (nb > 2)
        for (int b = 0; b < nb; ++b) {
            const int n1 = b == 0 ? 1 : b == nb - 1 ? nb - 2 : b - 1;
            const int n2 = b == 0 ? 2 : b == nb - 1 ? nb - 3 : b + 1;
            const double lo = std::min(blocks.y(n1), blocks.y(n2)), hi = std::max(blocks.y(n1), blocks.y(n2));
            blocks.y(b) = std::max(blocks.y(b), lo * 0.2000001);
            blocks.y(b) = std::min(blocks.y(b), hi * 1.5000001);
        }
    double c[6] = {0, 0, 0, 0, 0, 0};
    const int d = std::clamp(deg, 0, 5);
    // The block centres lie half a block inside the ends of the fitted interval.
    blocks.LegendreFit(d, c, 1.0 / nb - 1.0, 2 * (nb - 0.5) / nb - 1.0, false);
    const std::size_t span = static_cast<std::size_t>(lastScan - S + 1);
    const std::shared_ptr<const double[]> shared = legendreBasis(lastScan - S);
    const double* basis = shared.get();
    const double result = c[0] * 0.7071068;
    double* x = m_samples.getDataAddress(0);
    // A straight envelope with finite coefficients rises or falls with the scan (each step of
    // its value, from the scan's abscissa on, is a rounding of a monotone function), so its top
    // is the larger of its ends, and each scan's value is formed where the division reads it, by
    // the same two operations its sum would make, instead of being stored and read back.
    if (d == 1 && std::isfinite(c[0]) && std::isfinite(c[1])) {
        const double first = 0.0 + c[0] * basis[0], slope = c[1];
        const double* row = basis + span;
        const double top = std::max(std::max(-std::numeric_limits<double>::max(), first + slope * row[0]),
                                    first + slope * row[span - 1]);
#ifndef NDEBUG
        {
            const auto check = std::make_unique_for_overwrite<double[]>(span);
            const double summed = sumBasis<1>(c, basis, span, check.get());
            assert(summed == top);
            for (std::size_t i = 0; i < span; ++i) {
                const double e = first + slope * row[i];
                assert(std::memcmp(&e, &check[i], sizeof e) == 0);
            }
        }
#endif
        divideByEnvelope(
            x, S, E, lastScan, level, top,
            [first, slope, row](std::size_t i) { return first + slope * row[i]; }, removedEvents);
        return result;
    }
    // Every scan of the envelope is written before it is read, so its buffer is not cleared.
    const auto env = std::make_unique_for_overwrite<double[]>(span);
    // Each scan's value adds its degrees' terms in order from 0.0, as a scan-by-scan sum would.
    double* v = env.get();
    double top;
    switch (d) {
    case 0:
        top = sumBasis<0>(c, basis, span, v);
        break;
    case 1:
        top = sumBasis<1>(c, basis, span, v);
        break;
    case 2:
        top = sumBasis<2>(c, basis, span, v);
        break;
    case 3:
        top = sumBasis<3>(c, basis, span, v);
        break;
    case 4:
        top = sumBasis<4>(c, basis, span, v);
        break;
    default:
        top = sumBasis<5>(c, basis, span, v);
        break;
    }
#ifndef NDEBUG
    {
        // The top of the values, taken scan by scan after them: zeros of either sign are equal.
        double scanned = -std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < span; ++i)
            scanned = std::max(scanned, v[i]);
        assert(scanned == top);
    }
#endif
    divideByEnvelope(
        x, S, E, lastScan, level, top, [v](std::size_t i) { return v[i]; }, removedEvents);
    return result;
}

bool ZQTraceSequen::findHump(int from, double tolerance, int& a, int& b) const
{
    const int E = m_signalEndPnt;
    // A start past the range finds no rise.
    if (from < 0 || from > E || E >= getNumData())
        return false;
    // Every index read below lies in from..E, inside the array, so no read needs holding inside it.
    const double* x = m_samples.getDataAddress(0);
    double m = x[from];
    int rise = -1;
    int i = from + 1;
#if defined(__SSE2__)
    // Four scans none of which rises above m + tolerance or falls below m change nothing and
    // are passed over with one test; a block that does is walked scan by scan.
    __m128d low = _mm_set1_pd(m), high = _mm_set1_pd(m + tolerance);
    for (; i + 3 <= E - 1; i += 4) {
        const __m128d p = _mm_loadu_pd(x + i), q = _mm_loadu_pd(x + i + 2);
        const __m128d out = _mm_or_pd(_mm_or_pd(_mm_cmpgt_pd(p, high), _mm_cmplt_pd(p, low)),
                                      _mm_or_pd(_mm_cmpgt_pd(q, high), _mm_cmplt_pd(q, low)));
        if (_mm_movemask_pd(out) == 0)
            continue;
        for (int j = i; j < i + 4 && rise < 0; ++j) {
            if (x[j] > m + tolerance)
                rise = j;
            else if (x[j] < m)
                m = x[j];
        }
        if (rise >= 0)
            break;
        low = _mm_set1_pd(m);
        high = _mm_set1_pd(m + tolerance);
    }
#endif
    for (; rise < 0 && i <= E - 1; ++i) {
        if (x[i] > m + tolerance) {
            rise = i;
            break;
        }
        if (x[i] < m)
            m = x[i];
    }
#ifndef NDEBUG
    {
        // The scan by scan walk finds the same rise.
        double low1 = x[from];
        int rise1 = -1;
        for (int j = from + 1; j <= E - 1; ++j) {
            if (x[j] > low1 + tolerance) {
                rise1 = j;
                break;
            }
            if (x[j] < low1)
                low1 = x[j];
        }
        assert(rise1 == rise);
    }
#endif
    if (rise < 0)
        return false;
    double top = x[rise];
    int end = rise;
    for (;;) {
        top = std::max(top, x[end]);
        if (end >= E)
            break;
        ++end;
        if (x[end] <= top - tolerance)
            break;
    }
    int start = rise - 1;
    while (x[start] > top - tolerance && start != from && start > 0)
        --start;
    a = start;
    b = end;
    return true;
}

void ZQTraceSequen::deRaisedValleys(double level, double width)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    if (!rangeOk())
        return;
    const double tol = level * 0.05;
    const int w = static_cast<int>(std::clamp(width + 0.5, 0.0, 1.0e9));
    int a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    if (!findHump(S, level, a1, b1))
        return;
    for (;;) {
        if (b1 + w > E || !findHump(b1 + w, level, a2, b2))
            return;
        // The humps lie inside the signal range, so the valley between them is read directly.
        int v = b1 + 1;
        const double* x = m_samples.getDataAddress(0);
        for (int i = b1 + 1; i <= a2 - 1; ++i)
            if (x[i] < x[v])
                v = i;
        v = std::min(v, E);
        if (at(v) > tol) {
            int L = S, R = E;
            for (int i = v - 1; i >= S; --i)
                if (at(i) <= tol) {
                    L = i;
                    break;
                }
            for (int i = v + 1; i <= E; ++i)
                if (at(i) <= tol) {
                    R = i;
                    break;
                }
            subtractLowerHull(L, v);
            subtractLowerHull(v, R);
        }
        if (b2 + w > E || !findHump(b2 + w, level, a1, b1))
            return;
    }
}

} // namespace callplug
