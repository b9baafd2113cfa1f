// ZQBandEvent.h -- one run of positive samples of one dye trace, with its peaks, dips and shape measures.
#pragma once

#include <seqfit/adapter/ZQPeakSequen.h>

#include <callkernel/BandEvent.h>
#include <traceanl/ZQTrace.h>

#include <cstddef>
#include <span>

namespace seqfit {

/// This generation's answers where the callers part (see BandEventRules): a one-sample event
/// answers every peak number with its sample; every other rule its own.
inline constexpr callkernel::BandEventRules kBandEventRules{.onePeakAnswersEveryNumber = true};

/// One run of samples of a dye trace; the model is the caller kernel's.
class ZQBandEvent : public callkernel::BandEvent<ZQPeakSequen, ZQBandEvent, kBandEventRules> {
public:
    using BandEvent::set;

    /// The trace's samples at startScan..endScan; a range that is reversed or leaves the trace
    /// changes nothing.
    void set(int startScan, int endScan, int chnlID, const traceanl::ZQTrace& trace)
    {
        const double* x = trace.sampleAddress(0);
        set(startScan, endScan, chnlID,
            x ? std::span<const double>(x, static_cast<std::size_t>(trace.getNumData()))
              : std::span<const double>());
    }
};

} // namespace seqfit
