// EventPosition.h -- where a neighbouring band event stands for the spacing rules of classification.
#pragma once

#include <callplug/adapter/ZQBandEvent.h>

namespace callplug {

/// A one-peak event stands at its centroid; a longer one at the peak nearest the event looked from.
inline double centroidPosition(const ZQBandEvent& ev)
{
    return ev.getStartScan() + ev.getCentroid(0, ev.getEndScan() - ev.getStartScan());
}

/// The position of an event met before the one under test (its last peak when it has several).
inline double positionBefore(const ZQBandEvent& ev)
{
    return ev.getNumPeaks() == 1 ? centroidPosition(ev) : ev.getLastPeakLocatn();
}

/// The position of an event met after the one under test (its first peak when it has several).
inline double positionAfter(const ZQBandEvent& ev)
{
    return ev.getNumPeaks() == 1 ? centroidPosition(ev) : ev.getFirstPeakLocatn();
}

} // namespace callplug
