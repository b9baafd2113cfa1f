// ScanCount.h -- scan counts from double arithmetic, as the baseline, normalisation and separation
// passes take them.
#pragma once

#include <algorithm>
#include <limits>

namespace callplug::detail {

inline constexpr double kLargest = std::numeric_limits<double>::max();

/// Truncates toward zero. Every count and scan derived from a rate fits an int; out-of-range values
/// (a hostile rate) saturate instead of overflowing the conversion, and NaN gives 0.
inline int trunc(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

} // namespace callplug::detail
