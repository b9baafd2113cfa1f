// EventIndex.h -- where every channel's band peaks lie, so that event searches jump to the next one
// instead of stepping over every scan; the well's edits keep it current.
#pragma once

#include <cstdint>
#include <vector>

namespace tracekit {
class ZQTrace;
class ZQWell;
} // namespace tracekit

namespace callplug {

/// One bit per scan of the well's signal range and channel: set where the sample is positive and a
/// strict maximum of its trace (ZQTrace::scanIsMaximum), the scans where a search meets a band. It
/// holds only while every channel's signal range is the well's; a query notices a changed range or
/// channel order and rebuilds. Samples changed since must be reported through changed().
class EventIndex {
public:
    explicit EventIndex(const tracekit::ZQWell& well);

    /// The first scan from q on in direction dir (1 forward, -1 backward) inside the signal range
    /// whose bit is set in channel c; -1 when none. usable() must hold.
    int nextPeakScan(int c, int q, int dir);
    /// False when the channels' ranges differ from the well's: searches then step as before.
    bool usable();
    /// Samples a..b of channel c changed: their bits and those of their neighbours are read again.
    void changed(int c, int a, int b);
    /// Brings a kept index up to the samples after writes it was not told of (whole-trace
    /// rewrites between scopes): only the channels whose samples differ from those the bits were
    /// read from, and there only the scans between the first and the last difference, are read
    /// again; a changed range or channel order rebuilds.
    void refresh();

    /// What a search from scan pos in direction dir last found in channel c: kept until the channel
    /// changes, so that a walk looks again only in the channel it stepped in, and a search from a
    /// position looked from before does not look again. Only the stamp has a default: the tables
    /// read the other fields under a stamp that a kept look set, so a new index writes a word per
    /// slot instead of all 2 MB; whoever makes a look sets every field.
    struct Look {
        int pos, dir;
        long stamp = -1;
        bool found;
        int start, end, peak;
    };
    /// The remembered look of channel c for pos and dir, or null.
    const Look* remembered(int c, int pos, int dir) const;
    /// Starts loading the slot that remembered(c, pos, dir) reads: a walk's first looks in the four
    /// channels then miss the cache together instead of one after another.
    void prefetchLook(int c, int pos, int dir) const
    {
        __builtin_prefetch(&looks[c][dir == 1 ? 1 : 0][static_cast<unsigned>(pos) % lookSlots]);
    }
    void remember(int c, const Look& look);
    /// Starts loading the slot that rememberedRun(c, pos, dir) reads.
    void prefetchRun(int c, int pos, int dir) const
    {
        __builtin_prefetch(&runs[c][dir == 1 ? 1 : 0][static_cast<unsigned>(pos) % lookSlots]);
    }
    /// The same for the run around band peak pos of channel c, as a search in direction dir finds
    /// it: searches from different positions meet the same peak.
    const Look* rememberedRun(int c, int pos, int dir) const;
    void rememberRun(int c, const Look& run);

private:
    void build();
    bool reorder();
    bool current() const;
    void set(int c, int i);
    void mark(int c, int lo, int hi);
#ifndef NDEBUG
    void verify() const;
#endif

    const tracekit::ZQWell& well;
    int S0 = 0, S1 = -1, chnls = 0;
    bool fits = false;
    // An edit arrived while the bits did not match the well: rebuild at the next query.
    bool stale = false;
    const tracekit::ZQTrace* traces[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<std::uint64_t> bits[4];
    // The samples of the signal range each channel's bits were read from, as the edits reported
    // since left them: a kept index compares them with the trace to find the writes it missed.
    std::vector<double> seen[4];
    // Raised by every change of a channel (and by a rebuild), so that older looks no longer match.
    long stamps[4] = {0, 0, 0, 0};
    // Walks look again from positions an earlier walk looked from (the neighbours of the events
    // they test), so the looks are kept by position, a slot per position modulo the table's size.
    // The index lives as long as the well, so the tables are sized for a whole read's walks rather
    // than one scope's (two tables of 32 K looks, 2 MB a well).
    static constexpr int lookSlots = 4096;
    using Slots = Look[4][2][lookSlots];
    Slots looks;
    Slots runs;
    const Look* find(const Slots& slots, int c, int pos, int dir) const;
    void keep(Slots& slots, int c, const Look& look);
};

} // namespace callplug
