// graphs/PeakReadout.h -- the texts the Area Review pane shows for one peak of a profile.
#pragma once

#include <plotkit/LineData.h>

#include <string>

namespace blotara {

struct PeakReadout {
    std::string peak; // 1-based number
    std::string apex, start, end; // "Pixel: " and a sample index; end is the last sample
    std::string area, height, percent; // fixed, 3 decimals
    std::string separation; // "BB", "BV", "VB" or "VV"
};

/// The readout of peak `index` (brought into the list) of `peaks`; all texts empty for no peaks.
/// Percent is the peak's share of the list's total area, "0.000" when the areas add up to 0.
PeakReadout peakReadout(const CPeakList& peaks, int index);

} // namespace blotara
