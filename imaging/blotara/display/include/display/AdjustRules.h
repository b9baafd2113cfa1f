// display/AdjustRules.h -- the arithmetic of the Gray/Color Adjust window that needs no window:
// when a typed value waits for more digits, shown values, slider ranges and the preview's fit.
#pragma once

#include <ui/Types.h>

#include <string>
#include <string_view>

namespace blotara {

/// Typed values are accepted from 0 to this value.
inline constexpr double kAdjustValueMax = 100009.0;

/// True while a typed value is not to be taken yet: empty, or holding a point and ending in "0"
/// or "." (so "12." and "12.50" wait for a further digit).
bool EditTextWaits(std::string_view text);

/// A value as the window shows it: truncated (not rounded) to two decimals.
double TruncateTwoDecimals(double value);
/// "%.2f" of the truncated value.
std::string FormatTwoDecimals(double value);

/// The sliders' range: `lo` widened to the data minimum, `hi` to the data maximum, and a line
/// step of (hi − lo) ÷ 256 + 1.
struct SliderRange {
    int lo = 0;
    int hi = 0;
    int step = 1;
};
SliderRange SliderRangeFor(int lo, int hi, int dataMin, int dataMax);

/// The preview's sub-sampling: the larger of the region's height and width ratios to the client
/// (at least 1), and the region divided by it with the width raised to a multiple of 4.
struct PreviewFit {
    double factor = 1.0;
    CRect fitted;
};
PreviewFit FitPreview(const CRect& region, int clientWidth, int clientHeight);

/// Where a w × h picture is stretched to in the client: scaled by the smaller ratio, centred.
CRect PreviewPlacement(int w, int h, int clientWidth, int clientHeight);

} // namespace blotara
