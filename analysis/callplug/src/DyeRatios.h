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
    if (n == 4) {
        // The instrument's four dyes: the three others' columns, lists and smallest ratios are held
        // in locals, each list filled in scan order as the general loop fills it.
        std::size_t o[3];
        for (std::size_t c = 0, j = 0; c < 4; ++c)
            if (c != static_cast<std::size_t>(d))
                o[j++] = c;
        const double* const a0 = cols[o[0]];
        const double* const a1 = cols[o[1]];
        const double* const a2 = cols[o[2]];
        std::vector<double>& k0 = kept[o[0]];
        std::vector<double>& k1 = kept[o[1]];
        std::vector<double>& k2 = kept[o[2]];
        double s0 = 1.0, s1 = 1.0, s2 = 1.0;
        for (const int i : scans) {
            const double b = xb[i];
            if (!(b > 0.2 * top))
                continue;
            if (const double r = a0[i] / b; r < maxRatio) {
                k0.push_back(r);
                s0 = std::min(s0, r);
            }
            if (const double r = a1[i] / b; r < maxRatio) {
                k1.push_back(r);
                s1 = std::min(s1, r);
            }
            if (const double r = a2[i] / b; r < maxRatio) {
                k2.push_back(r);
                s2 = std::min(s2, r);
            }
        }
        smallest[o[0]] = s0;
        smallest[o[1]] = s1;
        smallest[o[2]] = s2;
    } else {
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
