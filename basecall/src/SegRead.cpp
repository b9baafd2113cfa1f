// Base caller: the segment reader's record and its level normalisation.
#include <qkcore/ClassicRand.h>
#include <qkcore/SegRead.h>
#include <qkcore/ShftVects.h>
#include <qkcore/TraceSteps.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace qkcore {

namespace {

constexpr std::uint32_t kKeepShift = 32;
constexpr std::uint32_t kNoLevels = 64;
// Sorted position at which a lane's level is read, and the envelope share below which the weakest
// lane is damped.
constexpr int kLevelRow = 2000;
constexpr double kWeakShare = 0.15;

// A null source and a failed allocation both give null, so whoever uses a copied record must test
// its pointers, as fbwlut and xtranorm do for m_zvm.
template <class T>
std::unique_ptr<T> copyOf(const std::unique_ptr<T>& p)
{
    if (!p)
        return nullptr;
    try {
        return std::make_unique<T>(*p);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

SegRead::SegRead()
{
    std::fprintf(stderr, "%s:%d\n", "SegRead.cpp", 17);
}

SegRead::SegRead(int iS1, int fluor) : m_status(1), m_iS1(iS1)
{
    try {
        m_zvm = std::make_unique<Zvm>(fluor);
    } catch (const std::bad_alloc&) {
        m_zvm.reset();
    }
}

SegRead::SegRead(const SegRead& o)
{
    *this = o;
}

SegRead& SegRead::operator=(const SegRead& o)
{
    if (this == &o)
        return *this;
    m_status = o.m_status;
    m_iS1 = o.m_iS1;
    m_nsv = o.m_nsv;
    m_stats = o.m_stats;
    m_wvfm = copyOf(o.m_wvfm);
    m_zvm = copyOf(o.m_zvm);
    return *this;
}

SegRead::~SegRead() = default;

void SegRead::wvfm(const Wvfm& w)
{
    // Copying first means that an allocation that throws leaves the current waveform in place; it
    // also lets w be the waveform already held.
    auto copy = std::make_unique<Wvfm>(w);
    m_wvfm = std::move(copy);
}

void SegRead::fbwlut(int spacing, int& fbw) const
{
    if (m_zvm)
        fbw = m_zvm->bwlut(std::clamp(spacing, 1, Zvm::kSpacings));
}

// Bit 0 of opts turns on measuring, which refreshes m_nsv and the levels, share and lane kept in
// m_zvm, unless the test options hold them back. Without it the damping at the end works from
// values stored earlier. full is only read; seg changes in place in the last step, so a return of
// 0 leaves it unscaled.
int SegRead::xtranorm(Wvfm& seg, const Wvfm& full, int last, int opts, const TestOptions& t, ClassicRand& rng)
{
    Zvm* z = m_zvm.get();
    if (opts & 1) {
        std::unique_ptr<Wvfm> S;
        try {
            // unstop blanks rows, so it works on a scratch copy and seg keeps its values.
            S = std::make_unique<Wvfm>(seg);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        if (S->unstop() != 1)
            return 0;
        if (!t.has(kKeepShift))
            m_nsv = mcalign(*S, m_nsv, rng);
        if (!t.has(kNoLevels) && z) {
            z->minShare(1.0);
            // Short traces read their level at their last row.
            const int at = std::min(kLevelRow, full.rows());
            if (full.rows() > full.cols() && full.cols() == 4) {
                // Only one rank of each sorted lane is read: selecting it gives the same value.
                std::vector<double> col(static_cast<std::size_t>(full.rows()));
                for (int c = 1; c <= 4; ++c) {
                    for (int i = 1; i <= full.rows(); ++i)
                        col[static_cast<std::size_t>(i - 1)] = full.sc_la(i, c);
                    std::nth_element(col.begin(), col.begin() + (at - 1), col.end());
                    z->laneRef(c, col[static_cast<std::size_t>(at - 1)]);
                }
            } else {
                std::unique_ptr<Wvfm> F;
                try {
                    F = std::make_unique<Wvfm>(full);
                } catch (const std::bad_alloc&) {
                    return 0;
                }
                F->sort();
                for (int c = 1; c <= 4; ++c)
                    z->laneRef(c, at >= 1 ? F->sc_la(at, c) : 0.0);
            }
            // i - s(k) must stay at 1 or more for the lane shifted furthest: a largest shift of 3
            // makes row 4 the first, and 4 - 3 = 1.
            const int first = m_nsv.maxshft() + 1;
            last = std::min(last, full.rows());
            int count[5] = {0, 0, 0, 0, 0};
            // Each line's top lane under the shift vector, as the envelope of the full trace would
            // give it (equal tops go to the later lane), counted where the envelope covers.
            if (!full.pwvfm().empty()) {
                const numkit::DMatrix& m = full.pwvfm();
                // A negative shift reads ahead of row i, so the end moves back by that much to
                // stay inside the matrix.
                const int to = std::min(last, full.rows() + std::min<int>(0, m_nsv.minshft()));
                for (int i = std::max(first, 1); i <= to; ++i) {
                    float v[4];
                    for (int k = 1; k <= 4; ++k)
                        v[k - 1] = static_cast<float>(m[i - m_nsv.s(k)][k]);
                    int top = 0;
                    for (int k = 1; k < 4; ++k)
                        if (v[k] >= v[top])
                            top = k;
                    ++count[top + 1];
                }
            }
            // The shares are taken over one line more than is counted, as they always have been:
            // the damping threshold is set on that scale.
            const int span = last - first + 1;
            for (int c = 1; c <= 4 && span > 0; ++c) {
                // With first = 4 and last = 1003, span is 1000; a lane on top in 120 rows gets 120
                // / 1001, about 0.12, which is below kWeakShare. On equal shares the lower lane
                // stays.
                const double share = static_cast<double>(count[c]) / (span + 1);
                if (share < z->minShare()) {
                    z->minShare(share);
                    z->minLane(c);
                }
            }
            S.reset();
            numkit::DVector levels(4);
            for (int c = 1; c <= 4; ++c)
                levels[c] = z->laneRef(c);
            // The levels become ranks 1 to 4, lowest first, and the ranks replace them in laneRef;
            // the factor below compares against 2.0 on that scale.
            if (!rankordr(levels, 4))
                return 0;
            for (int c = 1; c <= 4; ++c)
                z->laneRef(c, levels[c]);
        }
    }
    if (!t.has(kNoLevels) && z && z->minShare() < kWeakShare && z->minLane() >= 1) {
        const int lane = z->minLane();
        // After measuring, the weakest lane is halved if it also has the lowest level, rank 1, or
        // shares it with one other lane, rank 1.5. From rank 2 up it is cut to three quarters.
        const double factor = z->laneRef(lane) >= 2.0 ? 0.75 : 0.5;
        for (int r = std::max(seg.bgni(), 1); r <= std::min(seg.endi(), seg.rows()); ++r)
            seg.sc_la_mul(r, lane, factor);
    }
    return 1;
}

// Stops: bursts in which all four lanes rise together, far above the rest.
int Wvfm::unstop()
{
    // Blanking a burst changes the mean and deviation, so the statistics are taken afresh until no
    // burst stands out. Returns 1 then, and 0 if the scans are empty or flat.
    for (;;) {
        numkit::DVector prod = dmscanlprod(), sum = dmscanlsum();
        if (m_rows < 1 || prod.empty() || sum.empty())
            return 0;
        double pm = 0, ps = 0, sm = 0, ss = 0;
        stats(prod, m_rows, pm, ps);
        stats(sum, m_rows, sm, ss);
        if (ps == 0.0 || ss == 0.0)
            return 0;
        double zp = -HUGE_VAL, zs = -HUGE_VAL;
        int rp = 1, rs = 1;
        for (int r = 1; r <= m_rows; ++r) {
            const double a = (prod[r] - pm) / ps, b = (sum[r] - sm) / ss;
            if (a >= zp)
                zp = a, rp = r;
            if (b > zs)
                zs = b, rs = r;
        }
        // A burst needs both peaks within 9 rows of each other and a geometric mean of their
        // scores above 9.5: scores of 12 and 8 give about 9.8 and count.
        if (std::abs(rp - rs) >= 10 || !(std::sqrt(zp * zs) > 9.5))
            return 1;
        for (int r = std::max(1, rs - 25); r <= std::min(m_rows, rs + 25); ++r)
            for (int c = 1; c <= 4; ++c)
                m_pm[r][c] = 0.0;
    }
}

// A lane at zero makes the product zero, so a high value needs signal in all four lanes.
numkit::DVector Wvfm::dmscanlprod() const
{
    numkit::DVector v;
    if (m_rows >= 1 && v.tryResize(1, m_rows))
        for (int r = 1; r <= m_rows; ++r)
            v[r] = m_pm[r][1] * m_pm[r][2] * m_pm[r][3] * m_pm[r][4];
    return v;
}

numkit::DVector Wvfm::dmscanlsum() const
{
    numkit::DVector v;
    if (m_rows >= 1 && v.tryResize(1, m_rows))
        for (int r = 1; r <= m_rows; ++r)
            v[r] = m_pm[r][1] + m_pm[r][2] + m_pm[r][3] + m_pm[r][4];
    return v;
}

void stats(const numkit::DVector& x, int n, double& mean, double& sd)
{
    mean = sd = 0.0;
    if (n < 1)
        return;
    double sum = 0.0, sumsq = 0.0;
    for (int i = 1; i <= n; ++i)
        sum += x[i], sumsq += x[i] * x[i];
    mean = sum / n;
    // Rounding can make the difference slightly negative for near-constant data; the clamp keeps
    // the root defined. Values 1 and 3 give mean 2 and deviation 1.
    sd = std::sqrt(std::max(0.0, sumsq / n - mean * mean));
}

int sumi2j(int i, int j)
{
    // The wide type keeps the product from overflowing before it is halved; 2 and 5, in either
    // order, give 7 * 4 / 2 = 14.
    const long long lo = std::min(i, j), hi = std::max(i, j);
    return static_cast<int>((lo + hi) * (hi - lo + 1) / 2);
}

// Replaces x[1..n] with ascending ranks: 5, 9, 5, 7 becomes 1.5, 4, 1.5, 3. If the reserve fails
// it returns 0 and x is unchanged.
int rankordr(numkit::DVector& x, int n)
{
    std::vector<std::pair<double, int>> order;
    try {
        order.reserve(static_cast<std::size_t>(std::max(n, 0)));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int i = 1; i <= n; ++i)
        order.emplace_back(x[i], i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int p = 0; p < n;) {
        int q = p;
        while (q + 1 < n &&
               order[static_cast<std::size_t>(q + 1)].first == order[static_cast<std::size_t>(p)].first)
            ++q;
        // Tied values share the mean of their positions.
        const double rank = static_cast<double>(sumi2j(p + 1, q + 1)) / (q - p + 1);
        for (int k = p; k <= q; ++k)
            x[order[static_cast<std::size_t>(k)].second] = rank;
        p = q + 1;
    }
    return 1;
}

} // namespace qkcore
