// ZQSeqDataResolutn.h -- how well the channels are separated in a window of scans that slides toward the run's start.
#pragma once

#include <callkernel/SeparationWindow.h>

namespace seqfit {

/// The window both callers share, with this generation's sums: the loaded window summed channel
/// by channel, and no signal only for a positive sum of exactly 0.
class ZQSeqDataResolutn : public callkernel::SeparationWindow {
public:
    ZQSeqDataResolutn()
        : SeparationWindow(callkernel::SeparationSums{.channelByChannel = true, .signalUnlessZero = true})
    { }
};

} // namespace seqfit
