// SampleIndex.h -- where one trace's samples are positive and where they peak, as bit sets the event
// walkers search a word at a time instead of stepping scan by scan.
#pragma once

#include <cstdint>
#include <vector>

namespace seqfit {

/// Two bit sets over the scans of one trace: positive samples (x > 0) and interior strict maxima
/// (0 < i < n - 1, x[i] above both neighbours), the same tests the walkers make in place. The index
/// never looks at the samples between calls: whoever writes a sample tells it the changed stretch
/// (update) or drops it (clear), and an index that was not built answers nothing.
class SampleIndex {
public:
    void build(const double* x, int n);
    void clear();
    bool built() const { return data != nullptr; }
    /// True when built over exactly these samples.
    bool covers(const double* x, int n) const { return built() && data == x && count == n; }
    /// Recomputes the bits that a change of samples from..to can move (from - 1 .. to + 1).
    void update(int from, int to);

    /// The first (last) scan of [from, to] whose bit is set, or -1; an empty or reversed range
    /// answers -1.
    int nextMaximum(int from, int to) const { return next(maxima, from, to, true); }
    int prevMaximum(int from, int to) const { return prev(maxima, from, to, true); }
    int nextPositive(int from, int to) const { return next(positive, from, to, true); }
    int nextNonPositive(int from, int to) const { return next(positive, from, to, false); }
    int prevNonPositive(int from, int to) const { return prev(positive, from, to, false); }

private:
    int next(const std::vector<std::uint64_t>& bits, int from, int to, bool set) const;
    int prev(const std::vector<std::uint64_t>& bits, int from, int to, bool set) const;
    void setBits(int i);
    /// The range held to the samples; false when nothing of it is left.
    bool clampToSamples(int& from, int& to) const;

    const double* data = nullptr;
    int count = 0;
    std::vector<std::uint64_t> positive;
    std::vector<std::uint64_t> maxima;
};

} // namespace seqfit
