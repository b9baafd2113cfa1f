// DyeRatios.h -- the most probable ratio of every other dye to one dye over a list of scans, as the
// cross-talk measurement takes them from the scans that dye dominates.
#pragma once

#include <math/ZQdbAry.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace callplug::detail {

/// Writes to out[c], for every channel c but d, what ZQWell::mostProbableRatioOf(c, d, maxRatio)
/// answers on a well holding only the listed scans of cols, in their order. The scans are read in
/// place rather than copied out, and the test of dye d's sample, the same for every other dye, is
/// made once per scan; each dye keeps its ratios in the same order, so each mode is the same.
/// kept holds one list per channel and keeps its room from call to call.
inline void ratiosToDye(std::span<double* const> cols, std::span<const int> scans, int d, double maxRatio,
                        std::span<double> out, std::vector<std::vector<double>>& kept)
{
    const std::size_t n = cols.size();
    const double* const xb = cols[static_cast<std::size_t>(d)];
    double top = 0.0;
    for (const int i : scans)
        top = std::max(top, xb[i]);
    if (top <= 0) {
        for (std::size_t c = 0; c < n; ++c)
            if (c != static_cast<std::size_t>(d))
                out[c] = 0.0;
        return;
    }
    kept.resize(n);
    std::vector<double> smallest(n, 1.0);
    for (auto& list : kept) {
        list.clear();
        list.reserve(scans.size());
    }
    for (const int i : scans) {
        if (!(xb[i] > 0.2 * top))
            continue;
        for (std::size_t c = 0; c < n; ++c) {
            if (c == static_cast<std::size_t>(d))
                continue;
            const double r = cols[c][i] / xb[i];
            if (r < maxRatio) {
                kept[c].push_back(r);
                smallest[c] = std::min(smallest[c], r);
            }
        }
    }
    for (std::size_t c = 0; c < n; ++c) {
        if (c == static_cast<std::size_t>(d))
            continue;
        if (kept[c].empty()) {
            out[c] = 0.0;
            continue;
        }
        double bin = (1 - smallest[c]) / static_cast<double>(kept[c].size());
        if (!(bin > 0.02))
            bin = 0.02;
        const double mode = mostProbableValueOf(std::span<const double>(kept[c]), bin);
        out[c] = mode < 0 ? 0.0 : mode;
    }
}

} // namespace callplug::detail
