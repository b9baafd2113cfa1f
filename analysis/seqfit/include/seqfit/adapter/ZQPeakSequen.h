// ZQPeakSequen.h -- a candidate peak of a called base: a first-generation peak with a quality level and an asymmetry index.
#pragma once

#include <callkernel/PeakSequen.h>
#include <traceanl/ZQPeak.h>
#include <traceanl/ZQTrace.h>

namespace seqfit {

/// A value type; the model is the caller kernel's, and the mobility-shift move is this
/// generation's own.
class ZQPeakSequen : public callkernel::PeakSequen<traceanl::ZQPeak, ZQPeakSequen> {
public:
    using PeakSequen::PeakSequen;
    using PeakSequen::operator=;

    /// Moves the peak by a channel's mobility shift: the location by -shift, each end to the
    /// lower of its two candidate scans, then the location into [start, end]. The int is unused.
    /// Candidate scans outside the trace read as +infinity, so an end never moves off the trace
    /// when the other candidate lies on it.
    void mobShiftCorrection(double shift, const traceanl::ZQTrace& trace, int);
};

} // namespace seqfit
