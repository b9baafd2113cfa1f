// ChannelRunList.h -- a channel's runs of positive samples over a range, each with its height, found
// in one pass, for a step that asks for the runs of channels it does not edit many times over.
#pragma once

#include "ChannelRun.h"
#include "ChannelRunHeight.h"

#include <tracekit/ZQTrace.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace callplug {

/// The runs findChannelRun finds over lo..hi, in scan order, with their highest samples. It answers
/// findChannelRun while the channel's samples are those it was made from, or differ only by runs
/// zeroed whole and dropped from it: zeroing a run joins no runs and changes no other.
class ChannelRunList {
public:
    struct Run {
        ChannelRun run;
        double height = 0.0;
        bool zeroed = false;
    };

    /// Lists every run of t from lo to hi (as findRunAndHeight finds them one after the other),
    /// reusing the storage of the last list, in one pass that reads each run once.
    void make(const tracekit::ZQTrace& t, int lo, int hi)
    {
        runs.clear();
        cursor = 0;
        const int from = std::max(lo, 0), to = std::min(hi, t.getNumData() - 1);
        if (to < from)
            return;
        const double* x = t.getSamples().getDataAddress(0);
        // Where a gap or a run ends is noise: a walk that stops there mispredicts its exit once a gap
        // and once a run. The range's signs are read into words of 64 scans instead, and every run's
        // first and last scan comes from a word's bits, with no test on where a run ends.
        const int n = to - from + 1;
        edges(x + from, n);
        runs.reserve(edgeCount);
        for (std::size_t k = 0; k < edgeCount; ++k) {
            Run r;
            const int s = from + starts[k], e = from + ends[k];
            r.run.start = s;
            r.run.end = e;
            r.height = e - s < 8 && to - s >= 7 ? leadingMax8(x + s, e - s + 1) : runMax(x, s, e);
            runs.push_back(r);
        }
    }

    std::span<Run> all() { return runs; }

    /// findChannelRun(t, scan, lo, hi) of the list's range: the run holding scan or the first after
    /// it, null when none. Lookups usually move forward a little, so the last answer is the start.
    const Run* find(int scan)
    {
        // The ends rise strictly: the answer is the first run ending at or after scan.
        while (cursor > 0 && runs[cursor - 1].run.end >= scan)
            --cursor;
        while (cursor < runs.size() && runs[cursor].run.end < scan)
            ++cursor;
        return cursor < runs.size() ? &runs[cursor] : nullptr;
    }

    /// Takes out the runs marked zeroed.
    void dropZeroed()
    {
        std::erase_if(runs, [](const Run& r) { return r.zeroed; });
        cursor = 0;
    }

private:
    // The highest of the n first of the eight samples at p (n from 1 to 8, all positive): those past
    // n count as zero, below every sample of the run, and the largest of positive numbers is the same
    // whatever order they are compared in.
    static double leadingMax8(const double* p, int n)
    {
#if defined(__SSE2__)
        const __m128d count = _mm_set1_pd(static_cast<double>(n));
        auto pair = [&](int j) {
            const __m128d index = _mm_set_pd(static_cast<double>(j + 1), static_cast<double>(j));
            return _mm_and_pd(_mm_loadu_pd(p + j), _mm_cmplt_pd(index, count));
        };
        const __m128d m = _mm_max_pd(_mm_max_pd(pair(0), pair(2)), _mm_max_pd(pair(4), pair(6)));
        return std::max(_mm_cvtsd_f64(m), _mm_cvtsd_f64(_mm_unpackhi_pd(m, m)));
#else
        double m = 0.0;
        for (int j = 0; j < n; ++j)
            m = std::max(m, p[j]);
        return m;
#endif
    }

    static double runMax(const double* x, int s, int e)
    {
        double m = 0.0;
        for (int i = s; i <= e; ++i)
            m = std::max(m, x[i]);
        return m;
    }

    // Bit j set when x[j] is positive, for the n first of 64 samples (n from 1 to 64): samples past
    // n are not read and count as not positive.
    static std::uint64_t positiveWord(const double* x, int n)
    {
        std::uint64_t m = 0;
        int j = 0;
        for (; j + 8 <= n; j += 8)
            m |= static_cast<std::uint64_t>(positiveMask8(x + j)) << j;
        for (; j < n; ++j)
            m |= static_cast<std::uint64_t>(x[j] > 0) << j;
        return m;
    }

    // Appends base plus the place of each set bit of b, lowest first. Most words hold at most four
    // run ends: those four places are written without a test on how many there are (the slots past
    // the count are written over by the next word), and only a word with more loops.
    static void appendBits(std::uint64_t b, int base, int* out, std::size_t& count)
    {
        const int c = __builtin_popcountll(b);
        int* p = out + count;
        for (int i = 0; i < 4; ++i) {
            p[i] = base + __builtin_ctzll(b | (std::uint64_t{1} << 63));
            b &= b - 1;
        }
        for (int i = 4; b != 0; ++i) {
            p[i] = base + __builtin_ctzll(b);
            b &= b - 1;
        }
        count += static_cast<std::size_t>(c);
    }

    // The first and last scan of every run of positive samples of x[0..n), relative to x, into
    // starts and ends: a run starts where a positive sample follows one that is not (or the range's
    // first), and ends where one is followed by one that is not (or the range's last).
    void edges(const double* x, int n)
    {
        // At most one run in two scans, and four slots written past the last one; left uncleared, as
        // every slot read is written first.
        const std::size_t room = static_cast<std::size_t>(n) / 2 + 1 + 4;
        if (room > edgeRoom) {
            starts = std::make_unique_for_overwrite<int[]>(room);
            ends = std::make_unique_for_overwrite<int[]>(room);
            edgeRoom = room;
        }
        std::size_t ns = 0, ne = 0;
        const int words = (n + 63) / 64;
        std::uint64_t cur = positiveWord(x, std::min(n, 64));
        std::uint64_t carry = 0; // the last bit of the word before, as bit 0
        for (int w = 0; w < words; ++w) {
            const int base = w * 64;
            const std::uint64_t next =
                w + 1 < words ? positiveWord(x + base + 64, std::min(n - base - 64, 64)) : 0;
            appendBits(cur & ~((cur << 1) | carry), base, starts.get(), ns);
            appendBits(cur & ~((cur >> 1) | (next << 63)), base, ends.get(), ne);
            carry = cur >> 63;
            cur = next;
        }
        edgeCount = ns;
#ifndef NDEBUG
        // Each run has one first and one last scan.
        if (ns != ne)
            std::abort();
#endif
    }

    std::vector<Run> runs;
    std::size_t cursor = 0;
    // The runs' first and last scans, counted from the range's first, as the last list found them.
    std::unique_ptr<int[]> starts, ends;
    std::size_t edgeRoom = 0, edgeCount = 0;
};

} // namespace callplug
