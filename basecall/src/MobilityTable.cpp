// Base caller: the mobility control table.
#include <qkcore/MobilityTable.h>

#include <numkit/Wide.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace qkcore {

namespace {

constexpr int kMinRead = 2400;
constexpr double kClip = 6000.0;

using Shifts = std::array<int, 5>; // lanes 1..4

// Cumulative shifts of lanes 1..4 for the steps a (lanes 1-2), b (2-3), c (3-4), with the smallest 0.
Shifts cumulative(int a, int b, int c)
{
    Shifts u{0, c + b + a, c + b, c, 0};
    const int lo = *std::min_element(u.begin() + 1, u.end());
    for (int lane = 1; lane <= 4; ++lane)
        u[static_cast<std::size_t>(lane)] -= lo;
    return u;
}

// The sum of max(a[r], b[r]) over r < count in any order: partial sums side by side.
double quickTopSumPlain(const double* a, const double* b, int count)
{
    constexpr int kLanes = 4;
    double s[kLanes] = {};
    int r = 0;
    for (; r + kLanes <= count; r += kLanes)
        for (int j = 0; j < kLanes; ++j)
            s[j] += std::max(a[r + j], b[r + j]);
    double sum = (s[0] + s[1]) + (s[2] + s[3]);
    for (; r < count; ++r)
        sum += std::max(a[r], b[r]);
    return sum;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QKCORE_AVX_TOP_SUM 1
// The same with the wider vector unit, eight partial sums, where the processor has one.
__attribute__((target("avx"))) double quickTopSumAvx(const double* a, const double* b, int count)
{
    __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
    int r = 0;
    for (; r + 8 <= count; r += 8) {
        s0 = _mm256_add_pd(s0, _mm256_max_pd(_mm256_loadu_pd(a + r), _mm256_loadu_pd(b + r)));
        s1 = _mm256_add_pd(s1, _mm256_max_pd(_mm256_loadu_pd(a + r + 4), _mm256_loadu_pd(b + r + 4)));
    }
    double part[4];
    _mm256_storeu_pd(part, _mm256_add_pd(s0, s1));
    double sum = (part[0] + part[1]) + (part[2] + part[3]);
    for (; r < count; ++r)
        sum += std::max(a[r], b[r]);
    return sum;
}
#endif

double quickTopSum(const double* a, const double* b, int count)
{
#ifdef QKCORE_AVX_TOP_SUM
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        return quickTopSumAvx(a, b, count);
#endif
    return quickTopSumPlain(a, b, count);
}

// Also built for AVX2 (numkit/Wide.h): the pairs' row maxima are taken four rows at a time.
NUMKIT_WIDE Shifts searchLaneShifts(const numkit::DMatrix& w, int begin, int end, int range, int step)
{
    // Every triple reads only rows begin..end: copied once into contiguous lanes.
    const int len = std::max(0, end - begin + 1);
    std::vector<double> lanes(static_cast<std::size_t>(4 * len));
    for (int lane = 1; lane <= 4; ++lane)
        for (int i = 0; i < len; ++i)
            lanes[static_cast<std::size_t>((lane - 1) * len + i)] = w[begin + i][lane];

    // A row's score is the largest of its four lanes, which is the larger of the top of lanes 1-2
    // and of lanes 3-4; each pair depends on one step only (a for lanes 1-2, c for 3-4), so the
    // pairs' tops are taken once per step. Maxima are exact: every score stays the same.
    auto pairTops = [&](int first, int step) {
        // Row x of the pair: the larger of lane first at x and lane first + 1 at x + step.
        std::vector<double> top(static_cast<std::size_t>(len), 0.0);
        const double* p = lanes.data() + (first - 1) * len;
        const double* q = p + len;
        for (int x = std::max(0, -step); x < len && x + step < len; ++x)
            top[static_cast<std::size_t>(x)] = std::max(p[x], q[x + step]);
        return top;
    };
    std::vector<std::vector<double>> top12, top34;
    for (int s = -range; s <= range; s += step) {
        top12.push_back(pairTops(1, s));
        top34.push_back(pairTops(3, s));
    }

    struct Triple {
        Shifts u;
        int count; // rows scored
        const double* at[2]; // the tops of lanes 1-2 and 3-4 at the first row scored
    };
    std::vector<Triple> triples;
    for (int a = -range, ia = 0; a <= range; a += step, ++ia)
        for (int b = -range; b <= range; b += step)
            for (int c = -range, ic = 0; c <= range; c += step, ++ic) {
                Triple t{cumulative(a, b, c), 0, {}};
                const int mx = *std::max_element(t.u.begin() + 1, t.u.end());
                t.count = std::max(0, end - mx - begin + 1);
                t.at[0] =
                    t.count == 0 ? lanes.data() : top12[static_cast<std::size_t>(ia)].data() + mx - t.u[1];
                t.at[1] =
                    t.count == 0 ? lanes.data() : top34[static_cast<std::size_t>(ic)].data() + mx - t.u[3];
                triples.push_back(t);
            }

    // A triple's score is a sum of row tops in row order; its rounding decides ties, so the winner
    // must be the one those ordered sums give. Every triple is first summed quickly, in another
    // order; two orders of the same count additions differ by at most 2 (count - 1) u m, m the
    // terms' total magnitude (u the unit roundoff), and m is at most count times the largest
    // magnitude of the rows. Only the triples whose quick score comes within those bounds of the
    // best can win: they alone are summed again in row order, and the first best of them wins as
    // before. Rows with a value that is not finite leave every triple to the ordered sum.
    double largest = 0.0;
    bool finite = true;
    for (const double v : lanes) {
        finite = finite && std::isfinite(v);
        largest = std::max(largest, std::fabs(v));
    }
    std::vector<double> scores(triples.size(), 0.0);
    std::vector<double> slack(triples.size(), 0.0);
    double quickBest = -std::numeric_limits<double>::infinity();
    std::size_t quickAt = 0;
    for (std::size_t k = 0; finite && k < triples.size(); ++k) {
        const Triple& t = triples[k];
        scores[k] = quickTopSum(t.at[0], t.at[1], t.count);
        // Twice the bound, for the roundings of the bound itself.
        slack[k] = 4.0 * (t.count + 2) * std::numeric_limits<double>::epsilon() * t.count * largest;
        if (scores[k] > quickBest) {
            quickBest = scores[k];
            quickAt = k;
        }
    }
    auto ordered = [&](const Triple& t) {
        double s = 0.0;
        for (int r = 0; r < t.count; ++r)
            s += std::max(t.at[0][r], t.at[1][r]);
        return s;
    };
    const double reach = finite ? quickBest - slack[quickAt] : 0.0;
    for (std::size_t k = 0; k < triples.size(); ++k)
        if (!finite || scores[k] + slack[k] >= reach)
            scores[k] = ordered(triples[k]);
        else
            scores[k] = 0.0; // cannot be the best, and 0 never wins

    double best = 0.0;
    Shifts winner{0, 0, 0, 0, 0};
    for (std::size_t k = 0; k < triples.size(); ++k)
        if (scores[k] > best) {
            best = scores[k];
            winner = triples[k].u;
        }
    return winner;
}

void shiftLanes(numkit::DMatrix& w, int from, int to, const Shifts& u)
{
    for (int lane = 1; lane <= 4; ++lane) {
        const int s = u[static_cast<std::size_t>(lane)];
        if (s == 0 || to < from)
            continue;
        for (int r = to; r >= from + s; --r)
            w[r][lane] = w[r - s][lane];
        for (int r = from; r <= std::min(to, from + s - 1); ++r)
            w[r][lane] = 0.0;
    }
}

} // namespace

std::vector<MobCtrlTbl> buildMobilityTable(const numkit::DMatrix& read, int n)
{
    // Segment bounds are 16-bit fields.
    if (n < kMinRead || n > INT16_MAX)
        return {};
    const int count = (n - 2025) / 750 + 6;
    const int ref = count < 7 ? 5 : 6;
    std::vector<MobCtrlTbl> table(static_cast<std::size_t>(count));
    const int plan[6][2] = {{1, 150}, {151, 400}, {401, 900}, {901, 1400}, {1401, 1900}, {1901, 2400}};
    for (int i = 0; i < count; ++i) {
        MobCtrlTbl& t = table[static_cast<std::size_t>(i)];
        const int bgn = i < 6 ? plan[i][0] : table[static_cast<std::size_t>(i - 1)].end + 1;
        const int end = i < 6 ? plan[i][1] : bgn + 749;
        t.begin = static_cast<std::int16_t>(bgn);
        t.end = static_cast<std::int16_t>(i == count - 1 ? n : end);
    }

    numkit::DMatrix w(n, 4);
    for (int r = 1; r <= n; ++r)
        for (int lane = 1; lane <= 4; ++lane)
            w[r][lane] = std::min(read[r][lane], kClip);

    // Equal levels, so that no lane wins the alignment score by height alone.
    const int k = (2 * n + 10) / 10;
    double q[5] = {}, total = 0.0;
    for (int lane = 1; lane <= 4; ++lane) {
        std::vector<double> v;
        for (int r = 2 * k; r <= std::min(3 * k - 1, n); ++r)
            v.push_back(w[r][lane]);
        const std::size_t at = std::min(static_cast<std::size_t>(k * 95 / 100), v.size() - 1);
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
        q[lane] = v[at]; // the same value sorting would put there
        total += q[lane];
    }
    for (int lane = 1; lane <= 4; ++lane) {
        if (q[lane] <= 0.0)
            continue;
        const double f = 0.25 * total / q[lane];
        for (int r = 1; r <= n; ++r)
            w[r][lane] *= f;
    }

    auto add = [&](int from, int to, const Shifts& u) {
        for (int i = from; i <= to; ++i)
            for (int lane = 1; lane <= 4; ++lane)
                table[static_cast<std::size_t>(i)].shift[lane - 1] = static_cast<std::int16_t>(
                    table[static_cast<std::size_t>(i)].shift[lane - 1] + u[static_cast<std::size_t>(lane)]);
    };
    const MobCtrlTbl& r0 = table[static_cast<std::size_t>(ref)];
    const Shifts u0 = searchLaneShifts(w, r0.begin, r0.end, 15, 2);
    add(0, count - 1, u0);
    shiftLanes(w, 1, n, u0);
    for (int i = ref - 1; i >= 0; --i) {
        const MobCtrlTbl& t = table[static_cast<std::size_t>(i)];
        const Shifts u = searchLaneShifts(w, t.begin, t.end, 3, 1);
        add(0, i, u);
        shiftLanes(w, 1, t.begin - 1, u);
    }
    for (int i = ref; i < count; ++i) {
        const MobCtrlTbl& t = table[static_cast<std::size_t>(i)];
        const Shifts u = searchLaneShifts(w, t.begin, t.end, 3, 1);
        add(i, count - 1, u);
        shiftLanes(w, t.end + 1, n, u);
    }
    return table;
}

void applyMobilityTable(numkit::DMatrix& read, int n, std::vector<MobCtrlTbl> table)
{
    auto normalise = [](MobCtrlTbl& t) {
        const std::int16_t lo = *std::min_element(t.shift, t.shift + 4);
        for (std::int16_t& s : t.shift)
            s = static_cast<std::int16_t>(s - lo);
    };
    for (MobCtrlTbl& t : table)
        normalise(t);
    // Each segment moves by what its shift adds to the one before.
    for (std::size_t i = table.size(); i-- > 1;)
        for (int lane = 0; lane < 4; ++lane)
            table[i].shift[lane] = static_cast<std::int16_t>(table[i].shift[lane] - table[i - 1].shift[lane]);
    for (std::size_t i = 1; i < table.size(); ++i)
        normalise(table[i]);

    for (const MobCtrlTbl& t : table) {
        const int begin = std::clamp<int>(t.begin, 1, n);
        double m = read[begin][1];
        for (int r = begin; r <= std::min(begin + 30, n); ++r)
            for (int lane = 1; lane <= 4; ++lane)
                m = std::max(m, read[r][lane]);
        const double thresh = m / 10;
        for (int lane = 1; lane <= 4; ++lane) {
            const int s = t.shift[lane - 1];
            if (s <= 0)
                continue;
            int start = begin;
            if (read[begin][lane] >= thresh) {
                while (start < n && read[start][lane] > thresh)
                    ++start;
                while (start < n && read[start + 1][lane] < read[start][lane])
                    ++start;
                start = std::min(start + 1, n);
            }
            for (int r = n; r >= start + s; --r)
                read[r][lane] = read[r - s][lane];
            for (int r = start; r <= std::min(n, start + s - 1); ++r)
                read[r][lane] = 0.0;
        }
    }
}

} // namespace qkcore
