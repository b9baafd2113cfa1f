// Base caller: the shift-vector search.
#include <qkcore/ClassicRand.h>
#include <qkcore/ShftVects.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace qkcore {

namespace {

// The stretch of a segment the search scores, and the survivors of the first round.
constexpr int kFirstLine = 299;
constexpr int kLastLine = 1698;
// Must not exceed the 157 starting candidates, because mcalign() copies this many from the end of
// its sorted list.
constexpr long kSurvivors = 25;

} // namespace

// The handler covers the whole constructor, and exit() matters in it: a constructor's handler that
// simply ended would rethrow the exception.
TriVects::TriVects()
try {
    // One origin plus, for each of the six distances 4, 8 ... 24, the 27 combinations of -d, 0 and
    // d less the all-zero one: 1 + 6 * 26 = 157.
    m_v.reserve(157);
    m_v.push_back({0, 0, 0});
    for (short d = 4; d <= 24; d = static_cast<short>(d + 4)) {
        const short steps[3] = {static_cast<short>(-d), 0, d};
        for (short a : steps)
            for (short b : steps)
                for (short c : steps)
                    if (a != 0 || b != 0 || c != 0)
                        m_v.push_back({a, b, c});
    }
} catch (const std::bad_alloc&) {
    std::fprintf(stderr, "TriVects::TriVects() out of memory.\n");
    std::exit(1);
}

ShftVects::ShftVects(long n)
{
    try {
        v.resize(static_cast<std::size_t>(n));
        c.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ShftVects::ShftVects(%ld) out of memory.\n", n);
        std::exit(1);
    }
}

// Builds the starting population by adding the seed to every table entry. mni and mxi span the
// whole list, so the first pass of mcalign() scores all of it and overwrites the zero criteria set
// here.
ShftVects::ShftVects(const ShftVect& seed)
{
    const TriVects& start = TriVects::table();
    try {
        v.reserve(static_cast<std::size_t>(start.len()));
        c.reserve(static_cast<std::size_t>(start.len()));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ShftVects::ShftVects(ShftVect&) out of memory.\n");
        std::exit(1);
    }
    const TriVect base = seed.trivec();
    for (int k = 0; k < start.len(); ++k) {
        v.emplace_back(start[k] + base);
        c.push_back({0.0, k});
    }
    mni = 0;
    mxi = len() - 1;
}

ShftVects& ShftVects::operator=(const ShftVects& o)
{
    if (this == &o)
        return *this;
    try {
        v = o.v;
        c = o.c;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ShftVects::operator= out of memory.\n");
        std::exit(1);
    }
    mni = o.mni;
    mxi = o.mxi;
    loops_ = o.loops_;
    return *this;
}

// The table is built on the first call and shared by all later ones, so its order, which decides
// ties in mcalign(), is the same for each search.
const TriVects& TriVects::table()
{
    static const TriVects t;
    return t;
}

void TriVects::debug() const
{
    std::printf("TriVects @ %p\n", static_cast<const void*>(this));
    std::printf("\tlen_ = %ld\n", len());
    for (const TriVect& t : m_v)
        t.debug();
}

void Criterion::debug() const
{
    std::printf("Criterion: val=%8.3f idx=%2d\n", val, idx);
}

void ShftVects::debug() const
{
    std::printf("ShftVects @ %p\n", static_cast<const void*>(this));
    std::printf("\tlen_ = %ld\n", len());
    for (long i = 0; i < len(); ++i) {
        std::printf("\t%ld ", i);
        v[static_cast<std::size_t>(i)].debug();
        c[static_cast<std::size_t>(i)].debug();
    }
    std::printf("\tmxi = %ld  mni = %ld  loops_=%ld\n", mxi, mni, loops_);
}

// Scores the whole starting population once, keeps the highest sums, then in each pass overwrites
// the lowest survivor with a vector that ralt() makes from the highest and scores only that slot.
// Since rng is passed on to ralt(), the result depends on the state the caller hands in.
ShftVect mcalign(const Wvfm& w, const ShftVect& seed, ClassicRand& rng)
{
    ShftVects pop(seed);
    const int first = std::min(kFirstLine, w.rows()), last = std::min(kLastLine, w.rows());
    for (;;) {
        for (long k = pop.mni; k <= pop.mxi; ++k)
            pop.c[static_cast<std::size_t>(k)] = {
                w.sumEnvLite(pop.v[static_cast<std::size_t>(k)], first, last), static_cast<int>(k)};
        if (++pop.loops_ == 1) {
            // Ties keep their order, so the survivors do not depend on the sort.
            std::vector<Criterion> order = pop.c;
            std::stable_sort(order.begin(), order.end(),
                             [](const Criterion& a, const Criterion& b) { return a.val < b.val; });
            ShftVects kept(kSurvivors);
            // The count must travel with the survivors: if it were lost in the assignment below,
            // the first-pass test could succeed again and repeat the selection.
            kept.loops_ = pop.loops_;
            for (long i = 0; i < kSurvivors; ++i) {
                // The list is ascending, so the survivors are its tail: with 157 entries, i = 0
                // takes index 132 and i = 24 takes index 156, the highest sum.
                const Criterion& from = order[order.size() - static_cast<std::size_t>(kSurvivors - i)];
                kept.v[static_cast<std::size_t>(i)] = pop.v[static_cast<std::size_t>(from.idx)];
                kept.c[static_cast<std::size_t>(i)] = {from.val, static_cast<int>(i)};
            }
            pop = std::move(kept);
        }
        long hi = 0, lo = 0;
        for (long k = 0; k < pop.len(); ++k) {
            if (pop.c[static_cast<std::size_t>(k)].val >= pop.c[static_cast<std::size_t>(hi)].val)
                hi = k;
            if (pop.c[static_cast<std::size_t>(k)].val <= pop.c[static_cast<std::size_t>(lo)].val)
                lo = k;
        }
        pop.mxi = hi;
        pop.mni = lo;
        const double best = pop.c[static_cast<std::size_t>(hi)].val,
                     worst = pop.c[static_cast<std::size_t>(lo)].val;
        pop.v[static_cast<std::size_t>(lo)] = pop.v[static_cast<std::size_t>(hi)].ralt(rng);
        // The 0.97 test waits for pass 50 and pass 101 is the last, so at most 157 + 100 = 257
        // vectors are scored. Testing best for 0 first also keeps the division from seeing a zero
        // divisor.
        if (best == 0.0 || (pop.loops_ > 49 && worst / best > 0.97) || pop.loops_ > 100)
            return pop.v[static_cast<std::size_t>(hi)];
        // Narrows the next scoring loop to the one slot that was just overwritten; the other sums
        // are still valid.
        pop.mxi = pop.mni;
    }
}

} // namespace qkcore
