// ZQdbAryAnalysis.cpp -- extremes, norms, mode, curvature and peak searches on double arrays.
#include <math/ZQdbAry.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

/// The first index in [from, to] (limited to the array) whose value no other beats; from itself
/// when the range holds no element.
template <class Beats>
int extremePoint(const double* data, int count, int from, int to, Beats beats)
{
    const int lo = std::max(from, 0);
    const int hi = std::min(to, count - 1);
    if (lo > hi)
        return from;
    int best = lo;
    for (int i = lo + 1; i <= hi; ++i)
        if (beats(data[i], data[best]))
            best = i;
    return best;
}

/// The largest (Above) or smallest value of data[from..to] as a walk in index order keeps it: a
/// value replaces the one held only when strictly beyond it, so the first of equals stands and a
/// NaN stands only when it comes first.
template <bool Above>
double extremeValue(const double* data, int from, int to)
{
    auto beyond = [](double v, double held) { return Above ? v > held : v < held; };
    double best = data[from];
    int i = from + 1;
#if defined(__SSE2__)
    // Each compare-and-keep waits on the one before it; four running extremes of two lanes each
    // walk side by side instead. A lane keeps its own value when the sample is not strictly
    // beyond it (max and min keep their second operand unless the first is beyond it, a NaN
    // included), so each lane holds its part's extreme, and so does their combination. Every
    // value but zero has one bit pattern among its equals, so that value is the walk's answer;
    // a zero (+0 and -0 compare equal) is the first sample equal to it, found again in order.
    if (to - from >= 16 && best == best) {
        auto keep = [](__m128d v, __m128d held) { return Above ? _mm_max_pd(v, held) : _mm_min_pd(v, held); };
        __m128d m0 = _mm_set1_pd(best), m1 = m0, m2 = m0, m3 = m0;
        for (; i + 7 <= to; i += 8) {
            m0 = keep(_mm_loadu_pd(data + i), m0);
            m1 = keep(_mm_loadu_pd(data + i + 2), m1);
            m2 = keep(_mm_loadu_pd(data + i + 4), m2);
            m3 = keep(_mm_loadu_pd(data + i + 6), m3);
        }
        m0 = keep(keep(m0, m1), keep(m2, m3));
        best = _mm_cvtsd_f64(keep(_mm_unpackhi_pd(m0, m0), m0));
        for (; i <= to; ++i)
            if (beyond(data[i], best))
                best = data[i];
        if (best != 0.0)
            return best;
        i = from;
        while (!(data[i] == 0.0))
            ++i;
        return data[i];
    }
#endif
    for (; i <= to; ++i)
        if (beyond(data[i], best))
            best = data[i];
    return best;
}

} // namespace

double ZQdbAry::getMaxData(int from, int to) const
{
    return extremeValue<true>(m_data, from, to);
}

double ZQdbAry::getMinData(int from, int to) const
{
    return extremeValue<false>(m_data, from, to);
}

int ZQdbAry::getMaxPnt(int from, int to) const
{
    return extremePoint(m_data, m_numData, from, to, std::greater<>());
}

int ZQdbAry::getMinPnt(int from, int to) const
{
    return extremePoint(m_data, m_numData, from, to, std::less<>());
}

double ZQdbAry::getNorm1(int from, int to) const
{
    double sum = 0.0;
    for (int i = from; i <= to; ++i)
        sum += std::fabs(m_data[i]);
    return sum / (to - from + 1);
}

double ZQdbAry::norm1() const
{
    double sum = 0.0;
    for (int i = 0; i < m_numData; ++i)
        sum += std::fabs(m_data[i]);
    return sum;
}

double ZQdbAry::mostProbableValue(double w) const
{
    return mostProbableValueOf(std::span<const double>(m_data, static_cast<std::size_t>(m_numData)), w);
}

double mostProbableValueOf(std::span<const double> xs, double w)
{
    // NaN elements belong to no bin. The smallest of the others is the first one no later one is
    // below, read in place; the largest and the count come in the same walk.
    std::size_t first = 0;
    while (first < xs.size() && std::isnan(xs[first]))
        ++first;
    if (first == xs.size())
        return 0.0;
    double m = xs[first];
    double high = m;
    std::size_t count = 1;
    std::size_t i = first + 1;
#if defined(__SSE2__)
    // Two lanes a step, so the lowest and the highest each wait on half as many compares. minpd
    // and maxpd are the scalar selects lane by lane, NaNs passed over; the lanes may differ from
    // the single walk only in a zero's sign, which a positive width never shows: a bin number,
    // the top bin and the answer (a positive half bin plus m) are the same with either zero. Only
    // the answer for a width that is not positive is m itself, so that one walks scan by scan.
    if (w > 0.0 && xs.size() - i >= 2) {
        __m128d low2 = _mm_set1_pd(m), high2 = low2;
        __m128i nans = _mm_setzero_si128();
        for (; i + 2 <= xs.size(); i += 2) {
            const __m128d x = _mm_loadu_pd(xs.data() + i);
            low2 = _mm_min_pd(x, low2);
            high2 = _mm_max_pd(x, high2);
            nans = _mm_sub_epi64(nans, _mm_castpd_si128(_mm_cmpunord_pd(x, x)));
        }
        const double low0 = _mm_cvtsd_f64(low2), low1 = _mm_cvtsd_f64(_mm_unpackhi_pd(low2, low2));
        const double high0 = _mm_cvtsd_f64(high2), high1 = _mm_cvtsd_f64(_mm_unpackhi_pd(high2, high2));
        m = low1 < low0 ? low1 : low0;
        high = high1 > high0 ? high1 : high0;
        std::int64_t nan[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(nan), nans);
        count += (i - first - 1) - static_cast<std::size_t>(nan[0] + nan[1]);
    }
#endif
    for (; i < xs.size(); ++i) {
        const double x = xs[i];
        m = x < m ? x : m;
        high = x > high ? x : high;
        count += std::isnan(x) ? 0 : 1;
    }
    if (!(w > 0.0))
        return m;

    // A quotient from 0 up to 2^52 loses its fraction exactly in the integer conversion; only a
    // zero's sign could differ from trunc's, and no use of a bin number sees it.
    const auto binOf = [m, w](double x) {
        const double q = (x - m) / w;
        return q < 4503599627370496.0 ? static_cast<double>(static_cast<std::int64_t>(q)) : std::trunc(q);
    };
    // Bin numbers never fall as the values rise, so the largest value has the top bin. Few bins
    // (the usual case: the width follows the spread) are counted in a table straight from the
    // values; the lowest of the fullest wins, as in the sorted walk below. A narrow width over a
    // wide spread, or an infinite element, is counted from the sorted bin numbers instead, which
    // allocates nothing beyond the elements themselves.
    const double top = std::max(0.0, binOf(high));
    const double tableLimit = 4.0 * static_cast<double>(count) + 64.0;
    if (top <= tableLimit && std::isfinite(m) && count <= std::numeric_limits<std::uint32_t>::max()) {
        // Two tables side by side, a pair of counts per bin: a run of values in one bin (the usual
        // shape: the mode is what the values crowd into) would make each count wait on the one
        // before it through memory, and alternate values now go to alternate tables. 32-bit counts
        // keep the pair the size one count had.
        const std::size_t bins = static_cast<std::size_t>(top) + 1;
        std::vector<std::uint32_t> counts(2 * bins, 0);
        bool counted = true;
        // Below the top bin's end every quotient converts exactly to its bin number.
        const auto countAt = [&](std::size_t i, std::size_t table) {
            if (std::isnan(xs[i]))
                return true;
            const double q = (xs[i] - m) / w;
            if (!(q > -1.0 && q < top + 1.0))
                return false;
            ++counts[2 * static_cast<std::size_t>(static_cast<std::int64_t>(q)) + table];
            return true;
        };
        std::size_t i = first;
#if defined(__SSE2__)
        // Two quotients a division: each lane is the scalar subtraction and division.
        const __m128d low = _mm_set1_pd(m), width = _mm_set1_pd(w);
        const __m128d below = _mm_set1_pd(-1.0), above = _mm_set1_pd(top + 1.0);
        for (; i + 2 <= xs.size(); i += 2) {
            const __m128d q = _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(xs.data() + i), low), width);
            // A NaN quotient is inside neither bound: such a pair takes the scalar path.
            if (_mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(q, below), _mm_cmplt_pd(q, above))) == 3) {
                ++counts[2 * static_cast<std::size_t>(static_cast<std::int64_t>(_mm_cvtsd_f64(q)))];
                ++counts[2 * static_cast<std::size_t>(
                                 static_cast<std::int64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(q, q)))) +
                         1];
            } else if (!countAt(i, 0) || !countAt(i + 1, 1)) {
                counted = false;
                break;
            }
        }
#endif
        for (; counted && i < xs.size(); ++i)
            counted = countAt(i, 0);
        if (counted) {
            std::size_t bestAt = 0, best = std::size_t{counts[0]} + counts[1];
            for (std::size_t k = 1; k < bins; ++k) {
                const std::size_t n = std::size_t{counts[2 * k]} + counts[2 * k + 1];
                if (n > best) {
                    best = n;
                    bestAt = k;
                }
            }
            return (static_cast<double>(bestAt) + 0.5) * w + m;
        }
    }
    std::vector<double> bins;
    bins.reserve(count);
    for (std::size_t i = first; i < xs.size(); ++i)
        if (!std::isnan(xs[i]))
            bins.push_back(binOf(xs[i]));
    std::sort(bins.begin(), bins.end());
    double bestBin = bins[0];
    std::size_t bestCount = 0;
    for (std::size_t i = 0; i < bins.size();) {
        std::size_t j = i;
        while (j < bins.size() && bins[j] == bins[i])
            ++j;
        if (j - i > bestCount) { // the first (lowest) bin wins ties
            bestCount = j - i;
            bestBin = bins[i];
        }
        i = j;
    }
    return (bestBin + 0.5) * w + m;
}

int ZQdbAry::maxPnt2ndDeriv(int stopCount) const
{
    const int n = m_numData;
    if (n < 3)
        return 1;
    const double* x = m_data;
    int start = 1;
    for (int i = 2; i < n; ++i)
        if (x[i] - x[i - 1] < x[start] - x[start - 1])
            start = i;

    auto d2 = [x](int i) { return x[i + 1] + x[i - 1] - 2.0 * x[i]; };
    int best = start;
    // The steepest fall at the last point has no curvature, and no walk follows it.
    double kept = start <= n - 2 ? d2(start) : 0.0;
    int negatives = 0;
    for (int i = start + 1; i <= n - 2; ++i) {
        const double v = d2(i);
        if (v < 0.0) {
            if (++negatives >= stopCount)
                break;
        } else {
            negatives = 0;
            if (v > kept) {
                kept = v;
                best = i;
            }
        }
    }
    return best;
}

int ZQdbAry::getMaxPntNear(int i) const
{
    const int n = m_numData;
    if (n <= 1)
        return i;
    const double* x = m_data;
    if (i == 0 && x[1] <= x[0])
        return 0;
    if (i == n - 1 && x[n - 2] <= x[n - 1])
        return n - 1;
    int left = i;
    while (left > 0 && x[left - 1] > x[left])
        --left;
    int right = i;
    while (right < n - 1 && x[right + 1] > x[right])
        ++right;
    return x[right] > x[left] ? right : left;
}

double corCoef(const ZQdbAry& a, const ZQdbAry& b, int start)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int k = start; k < a.getNumData(); ++k) {
        ab += a[k] * b[k];
        aa += a[k] * a[k];
        bb += b[k] * b[k];
    }
    return ab / std::sqrt(aa * bb);
}

double singleDigitCeil(double x)
{
    if (x == 0.0 || !std::isfinite(x))
        return x;
    // The digit times a power of ten, each formed once: scaling the value by ten step by step
    // drifts (0.07 became 7.000000000000001 and was rounded up to 0.08).
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    auto scaled = [&exponent](double digit) {
        if (exponent >= 0 || -exponent > 308)
            return digit * std::pow(10.0, exponent);
        return digit / std::pow(10.0, -exponent);
    };
    // log10 may land one decade off next to a power of ten.
    if (std::fabs(x) < scaled(1.0))
        --exponent;
    else if (std::fabs(x) >= scaled(10.0))
        ++exponent;
    double digit = std::ceil(x / scaled(1.0));
    while (scaled(digit - 1.0) >= x)
        digit -= 1.0;
    while (scaled(digit) < x)
        digit += 1.0;
    return scaled(digit);
}
