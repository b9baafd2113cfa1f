// EventIndex.cpp -- the per-channel bit index of band peaks behind the event searches.
#include "EventIndex.h"

#include <callplug/ZQCapSequen.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

namespace callplug {

EventIndex::EventIndex(const ZQCapSequen& w) : well(w)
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
        const tracekit::ZQTrace& t = well.getTrace(c);
        std::uint64_t* b = bits[c].data();
        auto mark = [&](int i) {
            b[static_cast<std::size_t>(i - S0) / 64] |= std::uint64_t{1} << ((i - S0) % 64);
        };
        if (t.scanIsMaximum(S0) && t[S0] > 0)
            mark(S0);
        if (S1 > S0 && t.scanIsMaximum(S1) && t[S1] > 0)
            mark(S1);
        // Inside the range scanIsMaximum compares both neighbours; read the samples directly, as
        // every build passes over all scans of all channels.
        const double* x = t.getSamples().getDataAddress(0);
        for (int i = S0 + 1; i < S1; ++i)
            if (x[i] > x[i - 1] && x[i] > x[i + 1] && x[i] > 0)
                mark(i);
    }
}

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
