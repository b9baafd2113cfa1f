// HighTail.h -- the end of the signal before a high tail: a run whose last stretch climbs to
// three times its typical peak height in every channel ends before that climb.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace callkernel {

/// How a generation derives the tail's reference height from its channels' mean peak height.
/// The newer generation compares with the mean itself; the older one takes a third of the high
/// level (three times the mean), which rounds differently in the last bits and so calls its own
/// reads differently at the margin.
struct TailReference {
    bool thirdOfHighLevel = false;
};

/// The end before a high tail. a..b - 1 is the stretch whose mean peak height is each channel's
/// typical height; the first scan of b..end - 1 where every channel reaches three times it starts
/// the tail. Walking back from there to b + 1, the new end is the first scan where some channel is
/// below half the reference height and none above it; `end` itself when there is no such scan.
/// Nothing when the run has no high tail. sample(c, s) reads channel c at scan s; peak(c, s) says
/// whether that sample is a peak.
template <class Sample, class Peak>
std::optional<int> endBeforeHighTail(int numChannels, int a, int b, int end, TailReference gen, Sample sample,
                                     Peak peak)
{
    const auto n = static_cast<std::size_t>(numChannels < 0 ? 0 : numChannels);
    std::vector<double> high(n), ref(n);
    // Peaks fall where the noise puts them, so a branch on each scan would often be mispredicted:
    // every scan is written at the end of the list, which moves on only past a peak, and the
    // peaks are summed afterwards in scan order.
    // Every entry is written before it is read, so the list is not cleared first.
    const auto peaks = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(b > a ? b - a : 0));
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t count = 0;
        for (int s = a; s <= b - 1; ++s) {
            peaks[count] = s;
            count += peak(static_cast<int>(c), s) ? 1 : 0;
        }
        double sum = 0.0;
        for (std::size_t k = 0; k < count; ++k)
            sum += sample(static_cast<int>(c), peaks[k]);
        const double mean = count > 0 ? sum / static_cast<double>(count) : 0.0;
        high[c] = 3.0000000001 * mean;
        ref[c] = gen.thirdOfHighLevel ? high[c] * 0.3333333333222222 : mean;
    }
    int tail = -1;
    for (int s = b; s < end && tail < 0; ++s) {
        bool all = true;
        for (std::size_t c = 0; c < n && all; ++c)
            all = sample(static_cast<int>(c), s) >= high[c];
        if (all)
            tail = s;
    }
    if (tail < 0)
        return std::nullopt;
    for (int s = tail; s > b; --s) {
        bool someLow = false, someHigh = false;
        for (std::size_t c = 0; c < n; ++c) {
            const double v = sample(static_cast<int>(c), s);
            someLow = someLow || v < ref[c] * 0.50000000001;
            someHigh = someHigh || v > ref[c] * 1.0000000001;
        }
        if (someLow && !someHigh)
            return s;
    }
    return end;
}

} // namespace callkernel
