// ZQBandEvent.h -- a run of scans of one processed channel with its own samples, peaks and shape measures.
#pragma once

#include <callplug/adapter/ZQPeakSequen.h>

#include <callkernel/BandEvent.h>
#include <callkernel/VectorSamples.h>
#include <tracekit/ZQTrace.h>
#include <tracekit/ZQWell.h>

#include <cstddef>
#include <span>

namespace callplug {

/// This generation's answers where the callers part (see BandEventRules).
inline constexpr callkernel::BandEventRules kBandEventRules{
    .zeroFillOutsideTrace = true,
    .onePeakAnswersEveryNumber = true,
    .endPeaksOfAllSamples = true,
    .asymmetryNeedsPositiveTop = true,
    .peaklessAsymmetryOfWhole = true,
    .peaklessWellSeparated = true,
    .cutCopiedTail = true,
    .splitTailHeight = true,
};

/// A run of consecutive scans of one channel (normally a maximal run of positive samples); the
/// model is the caller kernel's, and the questions put to the other channels of a well are this
/// generation's own. The walks keep events by the thousand, so the samples live in a vector of
/// their own length.
class ZQBandEvent
    : public callkernel::BandEvent<ZQPeakSequen, ZQBandEvent, kBandEventRules, callkernel::VectorSamples> {
public:
    using BandEvent::set;

    /// The trace's samples at scans start..end; a range that leaves the trace gives zeros.
    void set(int start, int end, char chnl, const tracekit::ZQTrace& trace)
    {
        const double* x = trace.getSamples().getDataAddress(0);
        set(start, end, chnl,
            x ? std::span<const double>(x, static_cast<std::size_t>(trace.getNumData()))
              : std::span<const double>());
    }

    bool isSummitCoveredByOtherChnl(const tracekit::ZQWell& well) const;
    bool hasOtherChnlPeakAtSummit(const tracekit::ZQWell& well) const;
};

} // namespace callplug
