// EndingHump.h -- the shape test of a hump at the end of a run, on one channel's smoothed samples,
// as both base callers make it.
#pragma once

#include <algorithm>
#include <optional>
#include <span>

namespace callkernel {

/// Where a hump rises most steeply, tops out and falls most steeply, as indices into the samples.
struct Hump {
    int rise = 0;
    int peak = 0;
    int fall = 0;
};

/// The steepest rise, the top and the steepest fall of y over its inner samples 1..n-2, when they
/// come in that order, the hump between rise and fall is at most maxWidth wide, and its top stands
/// at least 1.4 times as high above the lowest sample as the highest sample a hump's width away
/// from it on either side. fallFromFirstStep is the one difference between the generations: the
/// first generation measures falls from the first step y[1] - y[0], the second from 0, so a
/// hump whose samples only rise has no fall. y must hold at least 2 samples.
inline std::optional<Hump> clearHump(std::span<const double> y, int maxWidth, bool fallFromFirstStep)
{
    const int n = static_cast<int>(y.size());
    double low = y[0], riseValue = y[1] - y[0], fallValue = fallFromFirstStep ? y[1] - y[0] : 0.0;
    Hump h;
    for (int i = 1; i <= n - 2; ++i) {
        low = std::min(low, y[i]);
        if (y[i] > y[h.peak])
            h.peak = i;
        if (y[i + 1] - y[i] > riseValue) {
            riseValue = y[i + 1] - y[i];
            h.rise = i;
        }
        if (y[i] - y[i - 1] < fallValue) {
            fallValue = y[i] - y[i - 1];
            h.fall = i;
        }
    }
    const int width = h.fall - h.rise + 1;
    if (!(h.rise < h.peak && h.peak < h.fall) || width > maxWidth)
        return std::nullopt;
    double outside = low;
    for (int i = 0; i <= h.rise - width; ++i)
        outside = std::max(outside, y[i]);
    for (int i = h.fall + width; i <= n - 1; ++i)
        outside = std::max(outside, y[i]);
    if (y[h.peak] - low < 1.4f * (outside - low))
        return std::nullopt;
    return h;
}

} // namespace callkernel
