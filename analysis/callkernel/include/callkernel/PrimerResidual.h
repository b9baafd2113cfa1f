// PrimerResidual.h -- the start after the primer's smooth remains: a run at the start of the signal
// that stands above twice the usual dip height of the stretch after 300 s, rises to its top inside
// and whose dips stand high against its wiggle, is cut off at the first dip after it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace callkernel {

/// Where the generations part. Real is the precision each takes its shares of lengths in (the
/// newer single, the older double), so a length that lands on a boundary truncates as it did.
/// stretchShare: the part of the signal after the 300 s mark whose dips and peaks set the levels;
/// runShare: the part of the time before it that a run must hold to be taken; wiggleShare: how
/// high a residual's dips must stand against its mean step; dropShare: the part of the stretch's
/// mean peak height a fall over three scans must exceed to end a run. topByChannel: the highest sample before the cut is sought channel by channel, the
/// first channel winning ties (newer), or scan by scan, the first scan winning (older).
template <class Real>
struct PrimerResidualRules {
    Real stretchShare;
    Real runShare;
    double wiggleShare;
    double dropShare;
    bool topByChannel;
};

inline constexpr PrimerResidualRules<float> kNewerPrimerResidual{
    .stretchShare = 0.3f,
    .runShare = 0.60001f,
    .wiggleShare = 0.50001f,
    .dropShare = static_cast<double>(0.500001f),
    .topByChannel = true,
};

inline constexpr PrimerResidualRules<double> kOlderPrimerResidual{
    .stretchShare = 0.3,
    .runShare = 0.6,
    .wiggleShare = 0.50001,
    .dropShare = 0.5,
    .topByChannel = false,
};

namespace detail {

/// Truncates toward zero; out-of-range values (a hostile rate) saturate, NaN gives 0.
inline int scanCount(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

} // namespace detail

/// The new signal start after a primer residual over start..end at rate scans a second, or nothing
/// when the rule does not apply. value(c, s) reads channel c at scan s; dip(c, s) and peak(c, s)
/// are the caller's strict local minimum and maximum. Only scans from start - 3 to the 300 s mark
/// and the stretch after it are read; the caller zeroes what lies before the answer.
template <class Real, class Value, class Dip, class Peak>
std::optional<int> startAfterPrimerResidual(int numChannels, int start, int end, double rate,
                                            const PrimerResidualRules<Real>& rules, const Value& value,
                                            const Dip& dip, const Peak& peak)
{
    if (!(rate > 0.0))
        return std::nullopt;
    const int a = start + detail::scanCount(300 * rate);
    const int minLen = detail::scanCount(25 * rate);
    const int b = a + detail::scanCount(rules.stretchShare * static_cast<Real>(end - a));
    if (a >= end || b >= end || numChannels < 1)
        return std::nullopt;
    std::vector<double> lift(static_cast<std::size_t>(numChannels)), drop(lift.size());
    for (int c = 0; c < numChannels; ++c) {
        double sumMin = 0.0, sumMax = 0.0;
        int nMin = 0, nMax = 0;
        for (int s = a + 1; s <= b - 1; ++s) {
            if (dip(c, s)) {
                sumMin += value(c, s);
                ++nMin;
            } else if (peak(c, s)) {
                sumMax += value(c, s);
                ++nMax;
            }
        }
        if (nMin == 0 || nMax == 0)
            return std::nullopt;
        lift[static_cast<std::size_t>(c)] = 2 * sumMin / nMin;
        drop[static_cast<std::size_t>(c)] = rules.dropShare * sumMax / nMax;
    }
    auto allLifted = [&](int s) {
        for (int c = 0; c < numChannels; ++c)
            if (value(c, s) < lift[static_cast<std::size_t>(c)])
                return false;
        return true;
    };
    int runStart = -1, runEnd = -1;
    for (int s = start; s <= a; ++s) {
        if (runStart < 0) {
            if (allLifted(s))
                runStart = s;
            continue;
        }
        bool ends = !allLifted(s);
        if (!ends && s - runStart > minLen)
            for (int c = 0; c < numChannels && !ends; ++c)
                ends = value(c, s - 3) - value(c, s) > drop[static_cast<std::size_t>(c)];
        if (!ends)
            continue;
        const int len = s - runStart;
        if (static_cast<Real>(len) > rules.runShare * static_cast<Real>(s - start) || len > minLen) {
            runEnd = s;
            break;
        }
        // Only a fall below the lift ends a run this short, so the scan that ended it opens none.
        runStart = -1;
    }
    if (runEnd < 0 || runEnd - start < minLen)
        return std::nullopt;
    int top = start;
    if (rules.topByChannel) {
        int topChannel = 0;
        for (int c = 0; c < numChannels; ++c)
            for (int s = start; s < runEnd; ++s)
                if (value(c, s) > value(topChannel, top)) {
                    top = s;
                    topChannel = c;
                }
    } else {
        double best = -std::numeric_limits<double>::infinity();
        for (int s = start; s < runEnd; ++s)
            for (int c = 0; c < numChannels; ++c)
                if (value(c, s) > best) {
                    best = value(c, s);
                    top = s;
                }
    }
    if (top < runStart || top - start < detail::scanCount(4 * rate))
        return std::nullopt;
    for (int c = 0; c < numChannels; ++c) {
        double sumMin = 0.0, wiggle = 0.0;
        int nMin = 0;
        for (int s = start + 1; s <= runEnd - 1; ++s) {
            if (dip(c, s)) {
                sumMin += value(c, s);
                ++nMin;
            }
            wiggle += std::fabs(value(c, s) - value(c, s - 1));
        }
        // A residual is smooth: its dips stand high against its wiggle.
        if (nMin == 0 || rules.wiggleShare * wiggle / (2 * nMin) > sumMin / nMin)
            return std::nullopt;
    }
    for (int s = runEnd + 1; s < a; ++s)
        for (int c = 0; c < numChannels; ++c)
            if (dip(c, s))
                return s;
    return a;
}

} // namespace callkernel
