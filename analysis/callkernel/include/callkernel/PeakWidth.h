// PeakWidth.h -- the typical band width of normalised traces, and the smoothing it sets: one model
// for both callers.
#pragma once

#include <algorithm>

namespace callkernel {

/// The count-weighted mean of the channels' widths of their excursions above half the reference
/// height over the first 30 % of the signal (start..end), rounded by adding rounding (0.5 in the
/// older caller, 0.50001 in the newer) and truncating; -1 when no channel has an excursion.
/// measure(c, from, to, level, count, width) gives channel c's count and mean width (width is read
/// only when count is above 0).
template <class Measure>
int typicalPeakWidth(int start, int end, int channels, double refHeight, double rounding, Measure measure)
{
    const int to = start + static_cast<int>((end - start) * static_cast<double>(0.300001f));
    const double level = refHeight * 0.500001;
    double weighted = 0.0;
    int total = 0;
    for (int c = 0; c < channels; ++c) {
        int count = 0;
        double width = 0.0;
        measure(c, start, to, level, count, width);
        if (count > 0) {
            weighted += count * width;
            total += count;
        }
    }
    return total > 0 ? static_cast<int>(weighted / total + rounding) : -1;
}

/// Smooths normalised traces over 0.6 of their typical band width, at least 4 scans; nothing
/// without a reference height or a width. measureWidth() measures the width (keeping it where the
/// caller keeps it) and answers it, -1 for none; smooth(window) smooths the traces.
template <class MeasureWidth, class Smooth>
void smoothUsingPeakWidth(double refHeight, MeasureWidth measureWidth, Smooth smooth)
{
    if (!(refHeight > 0))
        return;
    // The factors in single precision, as the older caller wrote them; its sum in float and this one
    // in double truncate alike for every width below a million scans.
    if (const int width = measureWidth(); width > 0)
        smooth(std::max(
            4, static_cast<int>(width * static_cast<double>(0.6f) + static_cast<double>(0.500001f))));
}

} // namespace callkernel
