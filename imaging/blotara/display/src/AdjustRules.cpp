// AdjustRules.cpp -- typed values, shown values, slider ranges and the preview's fit.
#include "display/AdjustRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace blotara {

// Arithmetic behind typed and shown values, slider limits and the preview's size, kept free of
// windows and shared state. Text being typed can be held back while it is empty or ends in a zero
// or point after a decimal point, so "1.0" can still grow into "1.05". Numbers are cut, not
// rounded, to two decimals before they are shown. FitPreview gives the reduction and the reduced
// region, PreviewPlacement the centred rectangle for a picture of a given size.
bool EditTextWaits(std::string_view text)
{
    if (text.empty())
        return true;
    return text.find('.') != std::string_view::npos && (text.back() == '0' || text.back() == '.');
}

double TruncateTwoDecimals(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    // A value such as 0.29 is stored a hair below itself, and its hundredfold rounds below 29: a
    // product within rounding of a whole number counts as that number.
    double hundreds = value * 100.0;
    const double whole = std::round(hundreds);
    if (std::fabs(hundreds - whole) <= 1e-9 * std::max(1.0, std::fabs(whole)))
        hundreds = whole;
    // Cuts toward zero on both sides: 1.239 gives 1.23 and -1.239 gives -1.23.
    return std::trunc(hundreds) / 100.0;
}

std::string FormatTwoDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", TruncateTwoDecimals(value));
    return text;
}

SliderRange SliderRangeFor(int lo, int hi, int dataMin, int dataMax)
{
    SliderRange r;
    r.lo = std::min(lo, dataMin);
    r.hi = std::max(hi, dataMax);
    // The added 1 keeps the step from being zero on short ranges: 0 to 255 steps by 1, 0 to 65535
    // by 256.
    r.step = (r.hi - r.lo) / 256 + 1;
    return r;
}

PreviewFit FitPreview(const CRect& region, int clientWidth, int clientHeight)
{
    PreviewFit fit;
    if (clientWidth > 0 && clientHeight > 0)
        fit.factor = std::max(static_cast<double>(region.Height()) / clientHeight,
                              static_cast<double>(region.Width()) / clientWidth);
    if (!(fit.factor >= 1.0))
        fit.factor = 1.0;
    const auto div = [&](int v) { return static_cast<int>(v / fit.factor); };
    fit.fitted = CRect(div(region.left), div(region.top), div(region.right), div(region.bottom));
    const int w = fit.fitted.Width();
    // Rounds the width up to a multiple of four, so 101 becomes 104 and the right edge can pass
    // the reduced region's.
    fit.fitted.right = fit.fitted.left + (w + 3) / 4 * 4;
    return fit;
}

CRect PreviewPlacement(int w, int h, int clientWidth, int clientHeight)
{
    if (w <= 0 || h <= 0)
        return {};
    const double s = std::min(static_cast<double>(clientHeight) / h, static_cast<double>(clientWidth) / w);
    const int dw = static_cast<int>(w * s), dh = static_cast<int>(h * s);
    const int x = (clientWidth - dw) >> 1, y = (clientHeight - dh) >> 1;
    return CRect(x, y, x + dw, y + dh);
}

} // namespace blotara
