// KeptPeaks.h -- what a band event works out from its samples and keeps until they may change: its
// peak count and the places of its first and last peaks, each asked many times per event.
#pragma once

namespace callkernel {

struct KeptPeaks {
    /// Not worked out since the samples last changed.
    static constexpr int kUnknown = -2;

    int count = kUnknown;
    /// Relative indices, -1 for none.
    int first = kUnknown;
    int last = kUnknown;
};

} // namespace callkernel
