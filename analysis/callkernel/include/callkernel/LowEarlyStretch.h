// LowEarlyStretch.h -- the start after a low early stretch: the run's first 150 s hold a few low
// peaks before the first channel's maximum, lower in every channel than the typical block height
// after it.
#pragma once

#include <callkernel/SignalStart.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace callkernel {

/// Where the generations part. maxAtWindowEnd: a channel whose highest sample of the first 150 s
/// lies on the window's last scan may set the reference maximum (newer), or is passed over, and a
/// read where every channel's does is left as it is (older). meanOfTwentieths: the threshold of a
/// high block is the mean of the twenty block maxima summed as twentieths (older), or their sum
/// times 0.05 (newer), which round apart in the last bit.
struct LowEarlyStretchRules {
    bool maxAtWindowEnd = false;
    bool meanOfTwentieths = false;
};

inline constexpr LowEarlyStretchRules kNewerLowEarlyStretch{.maxAtWindowEnd = true,
                                                            .meanOfTwentieths = false};
inline constexpr LowEarlyStretchRules kOlderLowEarlyStretch{.maxAtWindowEnd = false,
                                                            .meanOfTwentieths = true};

/// The new start, the last dip below a fifth of the reference maximum before it, when the stretch
/// up to that dip is low against the twenty blocks of 15 s after the maximum; nothing otherwise.
/// value(c, s) reads channel c at scan s, dip(c, s) is the caller's strict local minimum and
/// maxOver(c, lo, hi) the highest sample of lo..hi.
template <class Value, class Dip, class MaxOver>
std::optional<int> startAfterLowEarlyStretch(int numChannels, int start, int end, double rate,
                                             LowEarlyStretchRules rules, const Value& value, const Dip& dip,
                                             const MaxOver& maxOver)
{
    auto scans = [](double v) { return v == v ? static_cast<int>(std::clamp(v, -2.0e9, 2.0e9)) : 0; };
    const int lim = start + scans(150 * rate);
    if (lim >= end || numChannels < 1)
        return std::nullopt;
    int ref = -1, maxLoc = std::numeric_limits<int>::max();
    double refMax = 0.0;
    for (int c = 0; c < numChannels; ++c) {
        int at = start;
        for (int s = start + 1; s <= lim; ++s)
            if (value(c, s) > value(c, at))
                at = s;
        if ((rules.maxAtWindowEnd || at < lim) && at < maxLoc) {
            ref = c;
            maxLoc = at;
            refMax = value(c, at);
        }
    }
    if (ref < 0)
        return std::nullopt;
    const double level = 0.200001 * refMax;
    int cut = -1;
    for (int s = maxLoc - 1; s > start; --s)
        if (dip(ref, s) && value(ref, s) < level) {
            cut = s;
            break;
        }
    if (cut < 0)
        return std::nullopt;
    const int w = scans(15 * rate);
    if (w < 1 || maxLoc + 21 * static_cast<long long>(w) >= end)
        return std::nullopt;
    double largest = -std::numeric_limits<double>::infinity();
    double smallest = std::numeric_limits<double>::infinity();
    for (int c = 0; c < numChannels; ++c) {
        const double early = maxOver(c, start, cut);
        double block[20], sum = 0.0;
        for (int k = 0; k < 20; ++k) {
            const int from = maxLoc + (k + 1) * w;
            block[k] = maxOver(c, from, from + w - 1);
            sum += rules.meanOfTwentieths ? block[k] / 20.0 : block[k];
        }
        const double threshold = (rules.meanOfTwentieths ? sum : 0.05 * sum) * 1.000001;
        double high = 0.0;
        int n = 0;
        for (const double m : block)
            if (m > threshold) {
                high += m;
                ++n;
            }
        const double typical = n > 0 ? high / n : 0.0;
        const double ratio = typical > 0.0 ? early / typical : 1.000001;
        largest = std::max(largest, ratio);
        smallest = std::min(smallest, ratio);
    }
    if (earlyStretchIsLow(largest, smallest))
        return cut;
    return std::nullopt;
}

} // namespace callkernel
