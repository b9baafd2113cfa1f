// ZQBandEventList.h -- the band events of a stretch over all channels, and how their peaks are shared out to bases.
#pragma once

#include <seqfit/adapter/ZQBandEvent.h>
#include <seqfit/adapter/ZQPeakSequen.h>

#include <callkernel/BandEventList.h>

namespace seqfit {

/// This generation's answers where the callers part (see BandEventListRules): every rule its own.
inline constexpr callkernel::BandEventListRules kBandEventListRules{};

/// The band events of a stretch; the list is the caller kernel's.
class ZQBandEventList : public callkernel::BandEventList<ZQBandEvent, ZQPeakSequen, kBandEventListRules> { };

} // namespace seqfit
