// EventIndex.cpp -- the per-channel bit index of band peaks behind the event searches.
#include "EventIndex.h"

#include <tracekit/ZQTrace.h>
#include <tracekit/ZQWell.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug {

namespace {

// Scans j0..j1 of the word at p (all with both neighbours in the samples): bit j set for each
// positive strict maximum, each sample copied to q. Where maxima fall is noise, so a test of each
// scan was mispredicted about every other scan: the tests are made without branches, two scans a
// compare where the machine has them.
std::uint64_t markWord(const double* p, double* q, int j0, int j1)
{
    std::uint64_t w = 0;
    int j = j0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    for (; j + 1 <= j1; j += 2) {
        const __m128d v = _mm_loadu_pd(p + j);
        _mm_storeu_pd(q + j, v);
        const __m128d peak = _mm_and_pd(
            _mm_and_pd(_mm_cmpgt_pd(v, _mm_loadu_pd(p + j - 1)), _mm_cmpgt_pd(v, _mm_loadu_pd(p + j + 1))),
            _mm_cmpgt_pd(v, zero));
        w |= static_cast<std::uint64_t>(_mm_movemask_pd(peak)) << j;
    }
#endif
    for (; j <= j1; ++j) {
        const double v = p[j];
        q[j] = v;
        w |= static_cast<std::uint64_t>((v > p[j - 1]) & (v > p[j + 1]) & (v > 0)) << j;
    }
    return w;
}

} // namespace

EventIndex::EventIndex(const tracekit::ZQWell& w) : well(w)
{
    build();
}

bool EventIndex::current() const
{
    if (stale)
        return false;
    if (well.getSignalStartPnt() != S0 || std::min(well.getSignalEndPnt(), well.getNumScans() - 1) != S1 ||
        std::min(well.getNumChnls(), 4) != chnls)
        return false;
    for (int c = 0; c < chnls; ++c) {
        const tracekit::ZQTrace& t = well.getTrace(c);
        if (&t != traces[c] || t.getSignalStartPnt() != S0 || t.getSignalEndPnt() != S1)
            return false;
    }
    return true;
}

void EventIndex::build()
{
    stale = false;
    S0 = well.getSignalStartPnt();
    S1 = std::min(well.getSignalEndPnt(), well.getNumScans() - 1);
    chnls = std::min(well.getNumChnls(), 4);
    // Only where every bit reads samples inside the trace: the channel's own range ends where the
    // well's do, and the range lies inside the samples.
    fits = S0 >= 0 && S0 <= S1 && S1 < well.getNumScans();
    for (int c = 0; c < chnls; ++c) {
        const tracekit::ZQTrace& t = well.getTrace(c);
        traces[c] = &t;
        fits = fits && t.getSignalStartPnt() == S0 && t.getSignalEndPnt() == S1 && t.getNumData() > S1;
    }
    for (long& s : stamps)
        ++s;
    if (!fits)
        return;
    const std::size_t words = static_cast<std::size_t>(S1 - S0) / 64 + 1;
    for (int c = 0; c < chnls; ++c) {
        bits[c].assign(words, 0);
        seen[c].resize(static_cast<std::size_t>(S1 - S0) + 1);
        mark(c, S0, S1);
    }
}

void EventIndex::mark(int c, int lo, int hi)
{
    const tracekit::ZQTrace& t = *traces[c];
    std::uint64_t* b = bits[c].data();
    auto put = [&](int i, bool on) {
        const std::uint64_t m = std::uint64_t{1} << ((i - S0) % 64);
        std::uint64_t& w = b[static_cast<std::size_t>(i - S0) / 64];
        w = on ? w | m : w & ~m;
    };
    const double* x = t.getSamples().getDataAddress(0);
    double* y = seen[c].data();
    if (lo == S0) {
        put(S0, t.scanIsMaximum(S0) && t[S0] > 0);
        y[0] = x[S0];
    }
    if (hi == S1 && S1 > S0) {
        put(S1, t.scanIsMaximum(S1) && t[S1] > 0);
        y[S1 - S0] = x[S1];
    }
    // Inside the range scanIsMaximum compares both neighbours; the samples are read directly and
    // a word's bits gathered without branches before it is written once, as a build passes over
    // all scans of all channels. The samples read are kept in the same pass.
    const int last = std::min(hi, S1 - 1);
    for (int i = std::max(lo, S0 + 1); i <= last;) {
        const int k = (i - S0) / 64, j0 = (i - S0) % 64, j1 = std::min(63, j0 + (last - i));
        const double* p = x + S0 + k * 64;
        double* q = y + k * 64;
        const std::uint64_t w = markWord(p, q, j0, j1);
        const std::uint64_t m =
            (j1 == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (j1 + 1)) - 1) & (~std::uint64_t{0} << j0);
        b[k] = (b[k] & ~m) | w;
        i += j1 - j0 + 1;
    }
}

namespace {

// The first and last sample where a and b differ bit for bit; false when none does. Blocks are
// compared whole first: most of a trace is usually the same.
bool differing(const double* a, const double* b, std::size_t n, std::size_t& first, std::size_t& last)
{
    constexpr std::size_t block = 128;
    auto same = [&](std::size_t from, std::size_t to) {
        return std::memcmp(a + from, b + from, (to - from) * sizeof(double)) == 0;
    };
    std::size_t lo = 0;
    while (lo < n && same(lo, std::min(lo + block, n)))
        lo += block;
    if (lo >= n)
        return false;
    while (same(lo, lo + 1))
        ++lo;
    std::size_t hi = n; // one past the last difference, which lies at lo or behind it
    while (same(std::max(hi - std::min(hi, block), lo), hi))
        hi -= std::min(hi - lo, block);
    while (same(hi - 1, hi))
        --hi;
    first = lo;
    last = hi - 1;
    return true;
}

} // namespace

bool EventIndex::reorder()
{
    if (stale || !fits || well.getSignalStartPnt() != S0 ||
        std::min(well.getSignalEndPnt(), well.getNumScans() - 1) != S1 ||
        std::min(well.getNumChnls(), 4) != chnls)
        return false;
    // Each channel's trace must be one the bits were read from, each taken once.
    int from[4] = {-1, -1, -1, -1};
    bool taken[4] = {false, false, false, false};
    for (int c = 0; c < chnls; ++c) {
        const tracekit::ZQTrace& t = well.getTrace(c);
        if (t.getSignalStartPnt() != S0 || t.getSignalEndPnt() != S1)
            return false;
        for (int k = 0; k < chnls && from[c] < 0; ++k)
            if (!taken[k] && traces[k] == &t) {
                from[c] = k;
                taken[k] = true;
            }
        if (from[c] < 0)
            return false;
    }
    std::vector<std::uint64_t> oldBits[4];
    std::vector<double> oldSeen[4];
    for (int k = 0; k < chnls; ++k) {
        oldBits[k] = std::move(bits[k]);
        oldSeen[k] = std::move(seen[k]);
    }
    for (int c = 0; c < chnls; ++c) {
        bits[c] = std::move(oldBits[from[c]]);
        seen[c] = std::move(oldSeen[from[c]]);
        traces[c] = &well.getTrace(c);
        // A channel's remembered looks are of the trace it held: a moved one forgets them.
        if (from[c] != c)
            ++stamps[c];
    }
    return true;
}

void EventIndex::refresh()
{
    // A new channel order of the same traces (the well orders them between steps) moves their bits
    // instead of reading every sample again.
    if (!current())
        reorder();
    // The trace objects are compared by address before they are read: a well may have made new ones.
    bool keep = fits && current();
    for (int c = 0; c < chnls && keep; ++c)
        keep = traces[c]->getNumData() > S1;
    if (!keep) {
        build();
        return;
    }
    for (int c = 0; c < chnls; ++c) {
        // Searches read only the samples of the signal range, which the kept ones cover.
        const double* x = traces[c]->getSamples().getDataAddress(S0);
        std::size_t first = 0, last = 0;
        if (!differing(x, seen[c].data(), seen[c].size(), first, last))
            continue;
        ++stamps[c];
        mark(c, std::max(S0 + static_cast<int>(first) - 1, S0),
             std::min(S0 + static_cast<int>(last) + 1, S1));
    }
#ifndef NDEBUG
    verify();
#endif
}

#ifndef NDEBUG
// Debug builds hold every bit of a refreshed index against the samples.
void EventIndex::verify() const
{
    for (int c = 0; c < chnls; ++c) {
        const tracekit::ZQTrace& t = *traces[c];
        for (int i = S0; i <= S1; ++i) {
            const bool bit = (bits[c][static_cast<std::size_t>(i - S0) / 64] >> ((i - S0) % 64)) & 1;
            if (bit != (t.scanIsMaximum(i) && t[i] > 0)) {
                std::fprintf(stderr, "EventIndex: channel %d scan %d kept a stale bit\n", c, i);
                std::abort();
            }
        }
    }
}
#endif

bool EventIndex::usable()
{
    if (!current())
        build();
    return fits;
}

void EventIndex::set(int c, int i)
{
    const tracekit::ZQTrace& t = *traces[c];
    const std::uint64_t m = std::uint64_t{1} << ((i - S0) % 64);
    std::uint64_t& w = bits[c][static_cast<std::size_t>(i - S0) / 64];
    w = t.scanIsMaximum(i) && t[i] > 0 ? w | m : w & ~m;
}

void EventIndex::changed(int c, int a, int b)
{
    if (c < 0 || c >= chnls || !fits)
        return; // the searches step over the trace; a changed range or order rebuilds
    if (!current()) {
        // The edit cannot be placed now, and the range or order may come back to what the bits
        // were built for before the next query: the bits would then look current but miss it.
        stale = true;
        return;
    }
    ++stamps[c];
    for (int i = std::max(a - 1, S0); i <= std::min(b + 1, S1); ++i)
        set(c, i);
    const double* x = traces[c]->getSamples().getDataAddress(0);
    for (int i = std::max(a, S0); i <= std::min(b, S1); ++i)
        seen[c][static_cast<std::size_t>(i - S0)] = x[i];
}

const EventIndex::Look* EventIndex::find(const Slots& slots, int c, int pos, int dir) const
{
    const Look& l = slots[c][dir == 1 ? 1 : 0][static_cast<unsigned>(pos) % lookSlots];
    return l.stamp == stamps[c] && l.pos == pos && l.dir == dir ? &l : nullptr;
}

void EventIndex::keep(Slots& slots, int c, const Look& look)
{
    Look& l = slots[c][look.dir == 1 ? 1 : 0][static_cast<unsigned>(look.pos) % lookSlots];
    l = look;
    l.stamp = stamps[c];
}

const EventIndex::Look* EventIndex::remembered(int c, int pos, int dir) const
{
    return find(looks, c, pos, dir);
}

void EventIndex::remember(int c, const Look& look)
{
    keep(looks, c, look);
}

const EventIndex::Look* EventIndex::rememberedRun(int c, int pos, int dir) const
{
    return find(runs, c, pos, dir);
}

void EventIndex::rememberRun(int c, const Look& run)
{
    keep(runs, c, run);
}

int EventIndex::nextPeakScan(int c, int q, int dir)
{
    int found = -1;
    if (q >= S0 && q <= S1) {
        const std::vector<std::uint64_t>& b = bits[c];
        const int r = q - S0;
        std::size_t k = static_cast<std::size_t>(r) / 64;
        if (dir == 1) {
            std::uint64_t w = b[k] & (~std::uint64_t{0} << (r % 64));
            while (w == 0 && ++k < b.size())
                w = b[k];
            if (w != 0)
                found = S0 + static_cast<int>(k * 64) + std::countr_zero(w);
        } else {
            const int up = r % 64;
            std::uint64_t w = b[k] & (up == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (up + 1)) - 1);
            while (w == 0 && k > 0)
                w = b[--k];
            if (w != 0)
                found = S0 + static_cast<int>(k * 64) + 63 - std::countl_zero(w);
        }
    }
#ifndef NDEBUG
    // Debug builds hold every answer against the step-by-step search it replaces.
    const tracekit::ZQTrace& t = well.getTrace(c);
    int p = q;
    while (p >= S0 && p <= S1 && !(t.scanIsMaximum(p) && t[p] > 0))
        p += dir;
    const int expect = p >= S0 && p <= S1 ? p : -1;
    if (expect != found) {
        std::fprintf(stderr, "EventIndex: channel %d from %d dir %d: %d, the trace says %d\n", c, q, dir,
                     found, expect);
        std::abort();
    }
#endif
    return found;
}

} // namespace callplug
