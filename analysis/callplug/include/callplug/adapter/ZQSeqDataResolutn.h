// ZQSeqDataResolutn.h -- a sliding window over all channels that measures how well they are separated.
#pragma once

#include <callkernel/SeparationWindow.h>

#include <cstddef>
#include <span>

namespace callplug {

/// The window both callers share, with this generation's sums: the loaded window summed scan by
/// scan, and no signal whenever the positive sum is not above 0.
class ZQSeqDataResolutn : public callkernel::SeparationWindow {
public:
    ZQSeqDataResolutn() : SeparationWindow(callkernel::SeparationSums{}) { }

    /// Puts one scan (a value per channel) in front of the window and drops its last scan; the
    /// resolution. Nothing changes on an empty window.
    double pushAtBegining(const double* values)
    {
        return SeparationWindow::pushAtBegining(
            std::span<const double>(values, static_cast<std::size_t>(numChannels())));
    }
};

} // namespace callplug
