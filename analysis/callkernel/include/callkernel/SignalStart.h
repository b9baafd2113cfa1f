// SignalStart.h -- where a run's signal starts and ends, as both base callers settle it: the
// common plateau of the channels, the level of the primer, the restart after high peaks early in
// the run, the cut of a low early stretch and the end before a low tail.
#pragma once

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

namespace callkernel {

/// The range covering every channel's plateau: the earliest start and the latest end, from the
/// signal range's own ends crossed over (start from signalEnd, end from signalStart), so the
/// range only grows to take in the plateaus. plateauOf(c, start, end) reports channel c's plateau.
template <class PlateauOf>
std::pair<int, int> plateauUnion(int numChannels, int signalStart, int signalEnd, PlateauOf plateauOf)
{
    int start = signalEnd, end = signalStart;
    for (int c = 0; c < numChannels; ++c) {
        int a = 0, b = 0;
        plateauOf(c, a, b);
        start = std::min(start, a);
        end = std::max(end, b);
    }
    return {start, end};
}

/// The level of the primer in one channel: the highest sample of mid..searchEnd, raised, walking
/// back from mid - 1 to start, to each higher sample below 1.5 times the level so far, then once
/// more to each higher sample below 3 times the level the first walk reached. read(s) is sample s.
namespace detail {

/// Walks back from last to first, raising level to each higher sample that accept(sample, level)
/// takes. Few samples rise above the level, and the test on each mispredicted where the noise put
/// them: eight scans are asked at once, and only those above the level as it stood are taken, in
/// the walk's order. The level only rises, so a scan not above it then is not above it later.
template <class Read, class Accept>
double raiseWalkingBack(int first, int last, double level, Read read, Accept accept)
{
    constexpr int kBlock = 8;
    int s = last;
    for (; s - kBlock + 1 >= first; s -= kBlock) {
        double v[kBlock];
        for (int k = 0; k < kBlock; ++k)
            v[k] = read(s - kBlock + 1 + k);
        unsigned marked = 0;
        for (int k = 0; k < kBlock; ++k)
            marked |= static_cast<unsigned>(v[k] > level) << k;
        while (marked != 0) {
            const int k = std::bit_width(marked) - 1;
            marked &= ~(1u << k);
            if (v[k] > level && accept(v[k], level))
                level = v[k];
        }
    }
    for (; s >= first; --s) {
        const double v = read(s);
        if (v > level && accept(v, level))
            level = v;
    }
    return level;
}

} // namespace detail

/// The level of the primer in one channel: the highest sample of mid..searchEnd, raised, walking
/// back from mid - 1 to start, to each higher sample below 1.5 times the level so far, then once
/// more to each higher sample below 3 times the level the first walk reached. read(s) is sample s.
template <class Read>
double primerLevel(int start, int mid, int searchEnd, Read read)
{
    // Four running maxima side by side instead of one chain: the highest value is the same in any
    // order, and a level that stays at its +0 start stays so in every lane.
    double top[4] = {0.0, 0.0, 0.0, 0.0};
    int s = mid;
    for (; s + 3 <= searchEnd; s += 4)
        for (int k = 0; k < 4; ++k)
            top[k] = std::max(top[k], read(s + k));
    double level = std::max(std::max(top[0], top[1]), std::max(top[2], top[3]));
    for (; s <= searchEnd; ++s)
        level = std::max(level, read(s));
    level = detail::raiseWalkingBack(start, mid - 1, level, read,
                                     [](double v, double now) { return v < now * 1.500001; });
    const double cap = 3.00000001 * level;
    return detail::raiseWalkingBack(start, mid - 1, level, read, [cap](double v, double) { return v < cap; });
}

/// Above this a channel counts as high in the primer: a fifth of the way from its noise to its
/// primer level.
inline double primerThreshold(double noise, double level)
{
    return noise + (level - noise) * 0.20000001;
}

/// The restart after high peaks early in the run, top being the highest sample of the stretch
/// a..b that follows them: the latest scan p before a (from a - 1 down to start) where some channel
/// exceeds 1.8 top, then the first scan of p..b - 1 where no channel exceeds 0.7 top and some
/// channel has a dip. Nothing when there is no such peak or no such scan. sample(c, s) reads
/// channel c at scan s; dip(c, s) says whether that sample is below both neighbours.
template <class Sample, class Dip>
std::optional<int> restartAfterHighPeaks(int numChannels, int start, int a, int b, double top, Sample sample,
                                         Dip dip)
{
    int p = -1;
    for (int s = a - 1; s >= start && p < 0; --s)
        for (int c = 0; c < numChannels; ++c)
            if (sample(c, s) > 1.800001 * top) {
                p = s;
                break;
            }
    if (p < 0)
        return std::nullopt;
    for (int s = p; s <= b - 1; ++s) {
        bool high = false, dipped = false;
        for (int c = 0; c < numChannels; ++c) {
            high = high || sample(c, s) > 0.700001 * top;
            dipped = dipped || dip(c, s);
        }
        if (!high && dipped)
            return s;
    }
    return std::nullopt;
}

/// The early stretch is cut off when, in every channel, its highest sample is below the typical
/// height after it (largest ratio below 1) and in some channel below half of it.
inline bool earlyStretchIsLow(double largestRatio, double smallestRatio)
{
    return largestRatio < 1.000001 && smallestRatio < 0.500001;
}

/// The end before a low tail: the latest scan from `from` down to start where some channel has a
/// minimum below 0.3 times level (the tail's level). Nothing when there is no such valley.
/// minimum(c, s) says whether channel c has a minimum at scan s; sample(c, s) reads it.
template <class Sample, class Minimum>
std::optional<int> valleyBeforeTail(int numChannels, int from, int start, double level, Sample sample,
                                    Minimum minimum)
{
    for (int s = from; s >= start; --s)
        for (int c = 0; c < numChannels; ++c)
            if (minimum(c, s) && sample(c, s) < 0.30001 * level)
                return s;
    return std::nullopt;
}

/// The last scan of the longest quiet stretch of from..to, quiet meaning no channel above level,
/// when that stretch is longer than minLength scans; a stretch still quiet at `to` does not count.
/// Nothing when no stretch is that long. sample(c, s) reads channel c at scan s.
template <class Sample>
std::optional<int> longestQuietStretchEnd(int numChannels, int from, int to, double level, int minLength,
                                          Sample sample)
{
    int runStart = -1, longest = 0, runEnd = -1;
    for (int s = from; s <= to; ++s) {
        bool quiet = true;
        for (int c = 0; c < numChannels && quiet; ++c)
            quiet = sample(c, s) <= level;
        if (quiet) {
            if (runStart < 0)
                runStart = s;
        } else if (runStart >= 0) {
            if (s - runStart > longest) {
                longest = s - runStart;
                runEnd = s - 1;
            }
            runStart = -1;
        }
    }
    if (runEnd < 0 || longest <= minLength)
        return std::nullopt;
    return runEnd;
}

/// The latest scan from `from` down to start where some channel has a minimum, so a new start
/// falls in a valley. minimum(c, s) says whether channel c has one at scan s.
template <class Minimum>
std::optional<int> latestMinimum(int numChannels, int from, int start, Minimum minimum)
{
    for (int s = from; s >= start; --s)
        for (int c = 0; c < numChannels; ++c)
            if (minimum(c, s))
                return s;
    return std::nullopt;
}

} // namespace callkernel
