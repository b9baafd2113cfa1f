// ZQBandEventList.h -- the owned band events of one region, and how base calling shares out their peaks.
#pragma once

#include <callplug/adapter/ZQBandEvent.h>
#include <callplug/adapter/ZQPeakSequen.h>

#include <callkernel/BandEventList.h>

namespace callplug {

/// This generation's answers where the callers part (see BandEventListRules).
inline constexpr callkernel::BandEventListRules kBandEventListRules{
    .neighbourBySampleAtPeak = true,
    .donorMetFirst = true,
    .groupOnePerChannel = true,
};

/// The band events of a region across all channels, in the order they were added; the list is the
/// caller kernel's.
class ZQBandEventList : public callkernel::BandEventList<ZQBandEvent, ZQPeakSequen, kBandEventListRules> {
public:
    /// The first member, under the name this generation's passes know it by.
    ZQBandEvent* getFirstEvent() const { return getFirstPnter(); }
};

} // namespace callplug
