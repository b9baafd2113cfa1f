// SeqBaseline.cpp -- the sequencing baseline removal that both trace generations share.
#include <math/SeqBaseline.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
double clampedAt(std::span<const double> x, int i)
{
    if (x.empty())
        return 0.0;
    return x[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(x.size()) - 1))];
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// An integer that orders doubles as <= does: the sign and magnitude made a two's complement
// number, so that both zeros give 0.
std::int64_t orderKey(double v)
{
    const auto bits = std::bit_cast<std::int64_t>(v);
    const std::int64_t sign = bits >> 63;
    return ((bits & std::numeric_limits<std::int64_t>::max()) ^ sign) - sign;
}

// The double of a key; a zero comes back as +0, which compares as -0 does.
double fromOrderKey(std::int64_t key)
{
    const std::int64_t sign = key >> 63;
    return std::bit_cast<double>(((key ^ sign) - sign) | (sign & std::numeric_limits<std::int64_t>::min()));
}

// The keys of eight slopes and of the bars they would set. A NaN slope, which no bar takes, is
// keyed as +inf, which no bar below +inf takes either; its bar is then never read.
void orderKeys(const double (&slope)[8], std::int64_t (&slopeKey)[8], std::int64_t (&takenKey)[8])
{
#if defined(__SSE2__)
    const __m128d inf = _mm_set1_pd(kInf);
    const __m128d lower = _mm_set1_pd(0.99999999);
    const __m128i magnitude = _mm_set1_epi64x(std::numeric_limits<std::int64_t>::max());
    auto keys = [&](__m128d v) {
        const __m128i bits = _mm_castpd_si128(v);
        const __m128i sign = _mm_shuffle_epi32(_mm_srai_epi32(bits, 31), _MM_SHUFFLE(3, 3, 1, 1));
        return _mm_sub_epi64(_mm_xor_si128(_mm_and_si128(bits, magnitude), sign), sign);
    };
    for (int k = 0; k < 8; k += 2) {
        // minpd answers its second operand when either is NaN.
        const __m128d s = _mm_min_pd(_mm_loadu_pd(slope + k), inf);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slopeKey + k), keys(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(takenKey + k), keys(_mm_mul_pd(s, lower)));
    }
#else
    for (int k = 0; k < 8; ++k) {
        const double s = slope[k] < kInf ? slope[k] : kInf;
        slopeKey[k] = orderKey(s);
        takenKey[k] = orderKey(s * 0.99999999);
    }
#endif
}
} // namespace

int getSteepestPnt(std::span<const double> x, int a, int b)
{
    if (a == b)
        return b;
    if (a + 2 > b)
        return a + 1;
    const int size = static_cast<int>(x.size());
    // Most searches are short and lie inside the samples, where their first two points need no
    // clamp either.
    const bool inside = a >= 0 && b < size;
    const double from = inside ? x[static_cast<std::size_t>(a)] : clampedAt(x, a);
    int best = a + 1;
    // The slightly lowered bar lets a later point on the same line take over, so that a straight
    // run ends at its far end.
    double bar = ((inside ? x[static_cast<std::size_t>(a) + 1] : clampedAt(x, a + 1)) - from) * 0.99999999;
    // A slope at or below the bar lowers it to just under itself; the later point then wins.
    auto take = [&](double slope, int q) {
        if (slope <= bar) [[unlikely]] {
            bar = slope * 0.99999999;
            best = q;
        }
    };
    int q = a + 2;
    if (q >= 0 && b < size) {
        const double* y = x.data();
        // A bar of +inf is taken over by the first slope that is not NaN, and a NaN bar by none;
        // the blocks below need a bar below +inf.
        for (; !(bar < kInf) && q <= b; ++q)
            take((y[q] - from) / (q - a), q);
        // Eight slopes at a time, first asked together whether any is at or below the bar: when
        // none is, none of them moves it. The divisions and that test are independent of each
        // other, so they are worked side by side. A block that holds one takes about half its
        // slopes over, in an order the noise sets, so a branch per slope was mispredicted about
        // every other time: the slopes are compared in order as integers instead, where a
        // compare and a select wait on each other but never on a guess. The distances q + k - a
        // are carried as doubles: whole numbers this small are exact, and adding 8 to one gives
        // the next block's as the conversion would.
        double run[8];
        for (int k = 0; k < 8; ++k)
            run[k] = q + k - a;
        for (; q + 7 <= b; q += 8) {
            double slope[8];
            for (int k = 0; k < 8; ++k) {
                slope[k] = (y[q + k] - from) / run[k];
                run[k] += 8.0;
            }
            int any = 0;
            for (int k = 0; k < 8; ++k)
                any |= static_cast<int>(slope[k] <= bar);
            if (any == 0)
                continue;
            std::int64_t slopeKey[8], takenKey[8];
            orderKeys(slope, slopeKey, takenKey);
            std::int64_t barKey = orderKey(bar);
            for (int k = 0; k < 8; ++k) {
                const bool taken = slopeKey[k] <= barKey;
                barKey = taken ? takenKey[k] : barKey;
                best = taken ? q + k : best;
            }
            bar = fromOrderKey(barKey);
        }
        // The last slopes, fewer than a block, are read in place, with the run carried as a double
        // as above; about one in four of them takes over.
        for (double last = q - a; q <= b; ++q, last += 1.0)
            take((y[q] - from) / last, q);
        return best;
    }
    for (; q <= b; ++q)
        take((clampedAt(x, q) - from) / (q - a), q);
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
