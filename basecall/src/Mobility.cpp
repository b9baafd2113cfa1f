// Base caller: the mobility warp search.
#include <qkcore/ClassicRand.h>
#include <qkcore/Mobility.h>
#include <qkcore/Wvfm.h>

#include <numkit/Wide.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <utility>

namespace qkcore {

namespace {

constexpr int kKept = 10;
constexpr int kIterations = 70;
constexpr int kBatch = 8; // start candidates scored side by side

// Each line's top of the four lanes. Also built for AVX2 (numkit/Wide.h).
NUMKIT_WIDE void lineTops(const float* const lanes[4], float* top, int n)
{
    const float *w1 = lanes[0], *w2 = lanes[1], *w3 = lanes[2], *w4 = lanes[3];
    for (int i = 0; i < n; ++i)
        top[i] = std::max(std::max(std::max(w1[i], w2[i]), w3[i]), w4[i]);
}

// sum[b] = the lines of row b of env (kBatch rows of n) added up in order, the rows side by side.
NUMKIT_WIDE void sumSideBySide(const float* env, int n, double* sum)
{
    for (int i = 0; i < n; ++i)
        for (int b = 0; b < kBatch; ++b)
            sum[b] +=
                env[static_cast<std::size_t>(b) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
}

} // namespace

Mobility::Mobility(Wvfm& w, int n) : m_w(&w)
{
    forgetWarps_();
    const char* order = w.lnordr();
    for (int c = 0; c < 4 && order[c]; ++c) {
        if (order[c] == 'T') {
            m_tLane = c;
            break;
        }
    }
    const int bgn = w.bgni();
    n = std::min(n, w.rows() - bgn + 1);
    if (n < 1 || bgn < 1 || !m_src.tryResize(4, n) || !m_warped.tryResize(4, n)) {
        m_src.release();
        m_warped.release();
        return;
    }
    m_scnl = n;
    for (int c = 1; c <= 4; ++c)
        for (int i = 1; i <= n; ++i)
            m_src[c][i] = m_warped[c][i] = static_cast<float>(w.sc_la(bgn + i - 1, c));
    try {
        const float amplitudes[5] = {-6, -3, 0, 3, 6};
        for (float a1 : amplitudes)
            for (float a2 : amplitudes)
                for (float a3 : amplitudes)
                    for (float a4 : amplitudes) {
                        Candidate cand;
                        const float a[4] = {a1, a2, a3, a4};
                        for (int c = 0; c < 4; ++c)
                            cand.a[c] = a[c], cand.b[c] = 1.0f / 3.0f;
                        m_table.push_back(cand);
                    }
    } catch (const std::bad_alloc&) {
        m_table.clear();
        m_scnl = 0;
        return;
    }
    m_tablelen = static_cast<int>(m_table.size());
    scoreStartCandidates_();
    std::stable_sort(m_table.begin(), m_table.end(),
                     [](const Candidate& x, const Candidate& y) { return x.score > y.score; });
    m_table.erase(std::unique(m_table.begin(), m_table.end(),
                              [](const Candidate& x, const Candidate& y) { return x.score == y.score; }),
                  m_table.end());
    m_tablelen = std::min(kKept, static_cast<int>(m_table.size()));
    m_table.resize(static_cast<std::size_t>(m_tablelen));
}

Mobility::Mobility(const Mobility& o) : m_w(o.m_w)
{
    forgetWarps_();
    *this = o;
}

void Mobility::forgetWarps_()
{
    for (int c = 0; c < 4; ++c)
        m_laneA[c] = m_laneB[c] = std::numeric_limits<float>::quiet_NaN();
}

Mobility& Mobility::operator=(const Mobility& o)
{
    if (this == &o)
        return *this;
    m_tablelen = o.m_tablelen;
    m_scnl = o.m_scnl;
    m_table = o.m_table;
    m_src = o.m_src;
    m_warped = o.m_warped;
    m_tLane = o.m_tLane;
    m_targets.clear();
    m_nextTargets = 0;
    std::copy(o.m_laneA, o.m_laneA + 4, m_laneA);
    std::copy(o.m_laneB, o.m_laneB + 4, m_laneB);
    return *this;
}

const Mobility::Targets& Mobility::targets_(float a, float b)
{
    for (const Targets& t : m_targets)
        if (t.a == a && t.b == b)
            return t;
    const int n = m_scnl;
    // The oldest set makes room, its storage reused.
    Targets* t = nullptr;
    if (m_targets.size() < kTargetsKept) {
        m_targets.emplace_back();
        t = &m_targets.back();
    } else {
        t = &m_targets[m_nextTargets];
        m_nextTargets = (m_nextTargets + 1) % kTargetsKept;
    }
    t->a = a;
    t->b = b;
    t->j.resize(static_cast<std::size_t>(n) + 1);
    int* j = t->j.data();
    // The landing line in single precision: truncated a exp(-i / (n b)) + 0.5 + i.
    auto exact = [&](int i) {
        const float e = std::exp(-i / (n * b));
        return static_cast<int>(a * e + 0.5f + static_cast<float>(i));
    };
    // Only the truncation of that sum is kept, so the fading factors need not be exact where it lies
    // clear of an integer: there the sum with running products in double precision decides it (four
    // products side by side, each a step of four lines), and the line is worked out as above only
    // when the sum comes within kNear of an integer. Within the bounds asked for (|i / (n b)| <= 20, |a| < 64,
    // n < 8192) the single-precision roundings and expf's error together move the sum by less than
    // 6e-4, so the truncation is the same.
    constexpr double kNear = 1e-3;
    const float nb = n * b;
    std::vector<double>& sum = m_sums;
    sum.resize(static_cast<std::size_t>(n) + 1);
    const bool fast = b >= 0.05f && std::fabs(a) < 64.0f && n < 8192;
    if (fast) {
        const double r = std::exp(-1.0 / static_cast<double>(nb));
        const double r4 = r * r * r * r;
        double e0 = r, e1 = r * r, e2 = r * r * r, e3 = r4;
        int i = 1;
        for (; i + 3 <= n; i += 4) {
            sum[static_cast<std::size_t>(i)] = static_cast<double>(a) * e0 + 0.5 + i;
            sum[static_cast<std::size_t>(i) + 1] = static_cast<double>(a) * e1 + 0.5 + (i + 1);
            sum[static_cast<std::size_t>(i) + 2] = static_cast<double>(a) * e2 + 0.5 + (i + 2);
            sum[static_cast<std::size_t>(i) + 3] = static_cast<double>(a) * e3 + 0.5 + (i + 3);
            e0 *= r4, e1 *= r4, e2 *= r4, e3 *= r4;
        }
        for (; i <= n; ++i, e0 *= r)
            sum[static_cast<std::size_t>(i)] = static_cast<double>(a) * e0 + 0.5 + i;
        for (int line = 1; line <= n; ++line)
            j[line] = static_cast<int>(sum[static_cast<std::size_t>(line)]);
        for (int line = 1; line <= n; ++line) {
            const double frac = std::fabs(sum[static_cast<std::size_t>(line)] - j[line]);
            if (frac < kNear || frac > 1.0 - kNear)
                j[line] = exact(line);
        }
    } else {
        for (int i = 1; i <= n; ++i)
            j[i] = exact(i);
    }
    // The warp as runs of lines that land on consecutive lines, each run's first line with the fill
    // of the gap (or overlap) before it.
    std::vector<Run>& runs = t->runs;
    runs.clear();
    Run run{0, 0, 0, false};
    int p = 0, q = 0; // the last landing line and its source line
    for (int i = 1; i <= n; ++i) {
        const int to = j[i];
        if (to < 2 || to > n)
            continue;
        if (to == p + 1 && q == i - 1 && run.len > 0) {
            // Most lines carry the run on: taken in a tight loop up to the first that does not.
            int k = i + 1, next = to + 1;
            while (k <= n && next <= n && j[k] == next)
                ++k, ++next;
            run.len += k - i;
            i = k - 1;
            p = next - 1;
            q = i;
            continue;
        }
        if (run.len > 0)
            runs.push_back(run);
        run = {i, to, 1, p != 0 && std::abs(to - p) != 1};
        p = to;
        q = i;
    }
    if (run.len > 0)
        runs.push_back(run);
    return *t;
}

void Mobility::warpTrace_(int k, bool record, numkit::IMatrix* shifts)
{
    const Candidate& cand = m_table[static_cast<std::size_t>(k)];
    const int n = m_scnl;
    if (shifts)
        shifts->fill(0);
    for (int c = 1; c <= 4; ++c) {
        const float a = cand.a[c - 1], b = cand.b[c - 1];
        if (c - 1 == m_tLane || a == 0.0f)
            continue;
        // The start candidates change the last lane at every step and the first only every 125th.
        if (!record && !shifts && a == m_laneA[c - 1] && b == m_laneB[c - 1])
            continue;
        m_laneA[c - 1] = a;
        m_laneB[c - 1] = b;
        if (record)
            m_w->setMCoef(c - 1, n, a, n * b, std::exp(-b));
        const Targets& t = targets_(a, b);
        if (shifts) {
            for (int i = 1; i <= n && i <= shifts->cols(); ++i) {
                const int j = t.j[static_cast<std::size_t>(i)];
                if (j >= 2 && j <= n)
                    (*shifts)[c][i] = j - i;
            }
        }
        // Line by line, each landing line takes its source line and a jump other than one line fills
        // the line halfway back with the mean of the two landing lines; the runs do the same in the
        // same order.
        const float* src = m_src[c];
        float* w = m_warped[c];
        int p = 0;
        for (const Run& run : t.runs) {
            w[run.j] = src[run.i];
            if (run.fill)
                w[(run.j + p) / 2] = (w[run.j] + w[p]) / 2;
            std::copy(src + run.i + 1, src + run.i + run.len, w + run.j + 1);
            p = run.j + run.len - 1;
        }
    }
}

void Mobility::scoreStartCandidates_()
{
    // Scored in table order: every warp leaves its lanes in the warped section for the next. A score
    // is a running sum in double precision, whose chain of additions bounds the loop: the envelopes
    // of a few candidates in a row are kept and their sums run side by side, each adding the same
    // values in the same order as one candidate alone would.
    const int n = m_scnl;
    std::vector<float> env(static_cast<std::size_t>(kBatch) * static_cast<std::size_t>(n));
    for (int k0 = 0; k0 < m_tablelen; k0 += kBatch) {
        const int count = std::min(kBatch, m_tablelen - k0);
        for (int b = 0; b < count; ++b) {
            warpTrace_(k0 + b, false, nullptr);
            const float* lanes[4] = {&m_warped[1][1], &m_warped[2][1], &m_warped[3][1], &m_warped[4][1]};
            lineTops(lanes, env.data() + static_cast<std::ptrdiff_t>(b) * n, n);
        }
        double sum[kBatch] = {};
        sumSideBySide(env.data(), n, sum);
        for (int b = 0; b < count; ++b)
            m_table[static_cast<std::size_t>(k0 + b)].score = static_cast<float>(sum[b]);
    }
}

float Mobility::sumEnvLite_(int k)
{
    warpTrace_(k, false, nullptr);
    double sum = 0.0;
    for (int i = 1; i <= m_scnl; ++i)
        sum += std::max({m_warped[1][i], m_warped[2][i], m_warped[3][i], m_warped[4][i]});
    return static_cast<float>(sum);
}

int Mobility::best() const
{
    int at = 0;
    for (int k = 1; k < m_tablelen; ++k)
        if (m_table[static_cast<std::size_t>(k)].score > m_table[static_cast<std::size_t>(at)].score)
            at = k;
    return at;
}

int Mobility::worst() const
{
    int at = 0;
    for (int k = 1; k < m_tablelen; ++k)
        if (m_table[static_cast<std::size_t>(k)].score < m_table[static_cast<std::size_t>(at)].score)
            at = k;
    return at;
}

int Mobility::search(ClassicRand& rng)
{
    if (empty())
        return 0;
    for (int it = 0; it < kIterations; ++it) {
        const int hi = best(), lo = worst();
        Candidate& cand = m_table[static_cast<std::size_t>(lo)];
        cand = m_table[static_cast<std::size_t>(hi)];
        for (int c = 0; c < 4; ++c) {
            if (c == m_tLane)
                continue;
            cand.a[c] += static_cast<float>(2 * rng.drand48() - 1);
            cand.b[c] += static_cast<float>((2 * rng.drand48() - 1) / 100);
        }
        cand.score = sumEnvLite_(lo);
    }
    return 1;
}

void Mobility::apply(numkit::IMatrix* shifts)
{
    if (empty())
        return;
    warpTrace_(best(), true, shifts);
    const int bgn = m_w->bgni();
    for (int c = 1; c <= 4; ++c)
        for (int i = 1; i <= m_scnl; ++i)
            m_w->sc_la_set(bgn + i - 1, c, m_warped[c][i]);
}

void Mobility::touchUp()
{
    if (empty())
        return;
    Wvfm& w = *m_w;
    const int bgn = w.bgni(), last = std::min(m_scnl - 1, w.rows() - 1);
    struct Peak {
        int lb, pk, rb, ch, gap = 0, ins = 0, och = 0, oins = 0;
        double h, area;
    };
    constexpr std::size_t kMaxPeaks = 300;
    std::vector<Peak> peaks;
    for (int c = 1; c <= 4 && peaks.size() < kMaxPeaks; ++c) {
        for (int i = bgn + 1; i <= last && peaks.size() < kMaxPeaks; ++i) {
            const double v = w.sc_la(i, c), before = w.sc_la(i - 1, c), after = w.sc_la(i + 1, c);
            if (!(before < v && v > after && before > 0 && after > 0))
                continue;
            Peak p{i, i, i, c, 0, 0, 0, 0, v, v};
            double prev = v;
            for (int j = i - 1; j > bgn + 1; --j) {
                const double x = w.sc_la(j, c);
                if (!(x > 0.02 * v && x <= prev && x >= 0))
                    break;
                p.area += x, p.lb = j, prev = x;
            }
            prev = v;
            for (int j = i + 1; j < m_scnl - 1 && j <= w.rows(); ++j) {
                const double x = w.sc_la(j, c);
                if (!(x > 0.02 * v && x <= prev && x >= 0))
                    break;
                p.area += x, p.rb = j, prev = x;
            }
            peaks.push_back(p);
        }
    }
    if (peaks.size() < 2)
        return;
    std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.pk < b.pk; });
    double mean = 0.0;
    for (const Peak& p : peaks)
        mean += p.area;
    mean /= static_cast<double>(peaks.size());
    std::erase_if(peaks, [mean](const Peak& p) { return p.area < mean / 2; });

    auto laneSum = [&](int c, int from, int to) {
        double sum = 0.0;
        for (int r = std::max(from, 1); r <= std::min(to, w.rows()); ++r)
            sum += w.sc_la(r, c);
        return sum;
    };
    int total = 0;
    const int K = static_cast<int>(peaks.size());
    for (int k = 2; k <= K - 3; ++k) {
        Peak& p = peaks[static_cast<std::size_t>(k)];
        double L = w.sc_la(p.pk - 1, 1), R = w.sc_la(p.pk + 1, 1);
        for (int c = 2; c <= 4; ++c)
            L = std::max(L, w.sc_la(p.pk - 1, c)), R = std::max(R, w.sc_la(p.pk + 1, c));
        if ((L <= p.h) == (R <= p.h))
            continue;
        const Peak& prev = peaks[static_cast<std::size_t>(k - 1)];
        const Peak& next = peaks[static_cast<std::size_t>(k + 1)];
        const double s1 = laneSum(prev.ch, p.lb, prev.rb), s2 = laneSum(next.ch, next.lb, p.rb);
        const int e = s1 <= s2 ? k + 1 : k;
        const int gap = (p.rb - p.lb) / 2;
        if (gap <= 0)
            continue;
        Peak& at = peaks[static_cast<std::size_t>(e)];
        at.gap = gap;
        at.ins = at.lb;
        at.och = peaks[static_cast<std::size_t>(e - 1)].ch;
        at.oins = peaks[static_cast<std::size_t>(e - 1)].rb;
        total += gap;
    }
    if (total == 0)
        return;

    const int rows = w.rows();
    numkit::DMatrix m;
    if (!m.tryResize(rows + total, 4))
        return;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 4; ++c)
            m[r][c] = w.sc_la(r, c);
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        const Peak& p = peaks[k];
        if (p.gap == 0)
            continue;
        for (int c = 1; c <= 4; ++c) {
            const int from = std::max(1, c == p.och ? p.oins : p.ins);
            for (int r = rows + total; r >= from + p.gap; --r)
                m[r][c] = m[r - p.gap][c];
            for (int r = from; r < from + p.gap && r <= rows + total; ++r)
                m[r][c] = 0.0;
        }
        for (std::size_t later = k + 1; later < peaks.size(); ++later) {
            if (peaks[later].gap != 0) {
                peaks[later].ins += p.gap;
                peaks[later].oins += p.gap;
            }
        }
    }
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 4; ++c)
            w.sc_la_set(r, c, m[r + total][c]);
}

void Mobility::debug(int k)
{
    std::printf("Mobility @ %p\n", static_cast<void*>(this));
    std::printf("  m_tablelen=%4d\n", m_tablelen);
    std::printf("  m_scnl    =%4d\n", m_scnl);
    if (empty())
        return;
    const int hi = best(), lo = worst();
    warpTrace_(k < 0 || k >= m_tablelen ? hi : k, false, nullptr);
    std::printf("The Candidate Coefficient Sets\n");
    for (int s = 0; s < m_tablelen; ++s) {
        const Candidate& c = m_table[static_cast<std::size_t>(s)];
        std::printf("%4.2f %.5f %4.2f %.5f %4.2f %.5f %4.2f %.5f %.3f (%s)\n", c.a[0], c.b[0], c.a[1], c.b[1],
                    c.a[2], c.b[2], c.a[3], c.b[3], c.score,
                    s == hi   ? "BEST"
                    : s == lo ? "WORST"
                              : "");
    }
    auto section = [&](const char* title, const numkit::FMatrix& m) {
        std::printf("%s\n", title);
        for (int i = 1; i <= m_scnl; ++i) {
            for (int c = 1; c <= 4; ++c)
                std::printf("%f ", m[c][i]);
            std::printf("\n");
        }
        std::fflush(stdout);
    };
    section("The Trace Section Under Consideration", m_src);
    section("The BEST Warp Job", m_warped);
}

} // namespace qkcore
