// RunWalkTest.cpp -- the walk over a channel's runs of positive samples, and the list made of them
// in one pass, against a plain reading of the samples, with runs and gaps ending at every place of a
// block and at the range's ends.
#include "../src/ChannelRun.h"
#include "../src/ChannelRunList.h"
#include "../src/RunWalk.h"

#include <tracekit/ZQTrace.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Run = std::tuple<int, int, double>;

// Each run of lo..hi (held inside the samples) with its highest sample, read one sample at a time.
std::vector<Run> plainRuns(const std::vector<double>& v, int lo, int hi)
{
    std::vector<Run> runs;
    const int from = std::max(lo, 0), to = std::min(hi, static_cast<int>(v.size()) - 1);
    for (int i = from; i <= to; ++i) {
        if (!(v[static_cast<std::size_t>(i)] > 0))
            continue;
        const int start = i;
        double top = 0.0;
        for (; i <= to && v[static_cast<std::size_t>(i)] > 0; ++i)
            top = std::max(top, v[static_cast<std::size_t>(i)]);
        runs.emplace_back(start, i - 1, top);
    }
    return runs;
}

void fill(tracekit::ZQTrace& t, const std::vector<double>& v)
{
    for (int i = 0; i < static_cast<int>(v.size()); ++i)
        t[i] = v[static_cast<std::size_t>(i)];
}

std::vector<Run> listedRuns(const std::vector<double>& v, int lo, int hi)
{
    tracekit::ZQTrace t(static_cast<int>(v.size()));
    fill(t, v);
    callplug::ChannelRunList list;
    list.make(t, lo, hi);
    std::vector<Run> runs;
    for (const callplug::ChannelRunList::Run& r : list.all())
        runs.emplace_back(r.run.start, r.run.end, r.height);
    return runs;
}

std::vector<Run> walkedRuns(const std::vector<double>& v, int lo, int hi)
{
    tracekit::ZQTrace t(static_cast<int>(v.size()));
    fill(t, v);
    std::vector<Run> runs;
    callplug::RunWalk walk(t, lo, hi);
    callplug::ChannelRun r;
    double h = 0.0;
    while (walk.next(r, h))
        runs.emplace_back(r.start, r.end, h);
    return runs;
}

TEST(RunWalk, FindsTheRunsAPlainReadingFinds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> v;
        int lo, hi;
    };
    std::vector<double> oneEach(21, 0.0); // one-sample runs at every other scan
    for (std::size_t i = 1; i < oneEach.size(); i += 2)
        oneEach[i] = static_cast<double>(i);
    // Runs against words of 64 scans: one filling a word, a gap over most of the next two, a run
    // across a word's end, a run to the range's end; and more runs in a word than the list writes
    // without counting them.
    std::vector<double> words(300, 0.0);
    for (int i = 0; i < 64; ++i)
        words[static_cast<std::size_t>(i)] = 1.0 + i % 7;
    words[191] = 2.0;
    words[192] = 3.0;
    for (std::size_t i = 255; i < words.size(); ++i)
        words[i] = 4.0;
    std::vector<double> dense(150, 0.0);
    for (std::size_t i = 0; i < dense.size(); i += 2)
        dense[i] = 1.0;
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 2, 1}, 0, 11}, // a run across a block's end, to the range's end
        {{0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 5}, 0, 17}, // each run first of a block
        {{1, 2, nan, 3, -0.0, 4, 0, 0, 0, nan, 0, 6, 6}, 0, 12}, // NaN ends a run and is no run
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2, 1}, -3, 40}, // one run, range beyond the samples
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7}, 3, 8}, // a range starting inside a run
        {{0, -1, 0, -2, 0, 0, 0, 0, 0, -3}, 0, 9}, // no run
        {{5, 0, 0}, 2, 1}, // an empty range
        {oneEach, 0, 20},
        {words, 0, 299},
        {words, 1, 298},
        {words, 63, 200},
        {dense, 0, 149},
        {dense, 3, 140},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(walkedRuns(c.v, c.lo, c.hi), plainRuns(c.v, c.lo, c.hi))
            << "range " << c.lo << ".." << c.hi;
        EXPECT_EQ(listedRuns(c.v, c.lo, c.hi), plainRuns(c.v, c.lo, c.hi))
            << "range " << c.lo << ".." << c.hi;
    }

    // Runs and gaps of every length up to two blocks, so that each end falls at each place of a block;
    // the one-scan gaps put a higher run's samples inside the block a short run's height is read from.
    std::vector<double> mixed;
    std::uint32_t state = 12345;
    for (int len = 1; len <= 17; ++len)
        for (int gap = 1; gap <= 17; gap += 4) {
            for (int k = 0; k < len; ++k) {
                state = state * 1664525U + 1013904223U;
                mixed.push_back(1.0 + static_cast<double>(state >> 20));
            }
            mixed.insert(mixed.end(), static_cast<std::size_t>(gap), 0.0);
        }
    const int n = static_cast<int>(mixed.size());
    for (const auto& [lo, hi] : {std::pair{0, n - 1}, std::pair{5, n - 9}, std::pair{13, 13 + 7}}) {
        EXPECT_EQ(walkedRuns(mixed, lo, hi), plainRuns(mixed, lo, hi)) << "range " << lo << ".." << hi;
        EXPECT_EQ(listedRuns(mixed, lo, hi), plainRuns(mixed, lo, hi)) << "range " << lo << ".." << hi;
    }
}

// The channel search from every scan of runs of every length up to three blocks and of the gaps
// between them (zeros of both signs, a negative sample, a NaN), with ranges that start and end
// inside runs: the run holding the scan, or the first after it, as the plain reading lists them.
TEST(ChannelSearch, FindsTheRunAPlainReadingFinds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> gaps[] = {{0.0}, {-0.0, 0.0}, {nan}, {0.0, -2.0, 0.0}};
    std::vector<double> v;
    std::uint32_t state = 777;
    for (int len = 1; len <= 25; ++len) {
        for (int k = 0; k < len; ++k) {
            state = state * 1664525U + 1013904223U;
            v.push_back(1.0 + static_cast<double>(state >> 20));
        }
        const auto& gap = gaps[static_cast<std::size_t>(len) % 4];
        v.insert(v.end(), gap.begin(), gap.end());
    }
    tracekit::ZQTrace t(static_cast<int>(v.size()));
    fill(t, v);
    const int n = static_cast<int>(v.size());
    for (const auto& [lo, hi] :
         {std::pair{0, n - 1}, std::pair{-4, n + 3}, std::pair{100, 300}, std::pair{7, 9}}) {
        const auto runs = plainRuns(v, lo, hi);
        for (int scan = lo - 2; scan <= hi + 2; ++scan) {
            const int from = std::max(scan, lo);
            const auto want = std::find_if(runs.begin(), runs.end(),
                                           [from](const auto& r) { return std::get<1>(r) >= from; });
            callplug::ChannelRun run;
            const bool found = callplug::findChannelRun(t, scan, lo, hi, run);
            ASSERT_EQ(found, want != runs.end()) << "from " << scan << " in " << lo << ".." << hi;
            if (found) {
                EXPECT_EQ(std::pair(run.start, run.end), std::pair(std::get<0>(*want), std::get<1>(*want)))
                    << "from " << scan << " in " << lo << ".." << hi;
            }
        }
    }
}

} // namespace
