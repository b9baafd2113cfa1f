// BaseCalling.cpp -- procedure 5: the read is started in its most reliable region, extended base by
// base towards both ends, repaired, and every base scored; the longest confidently called stretch
// gives the overall quality.
#include <callplug/ZQCapSequen.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace callplug {

double ZQCapSequen::callBase()
{
    // Calling needs the model the band filter fitted; without it there is nothing to call by.
    if (!mobilityModel)
        return 0.0;
    refineBandEvents();
    // From here on the calling only reads the traces, so every search may use the peak index.
    const EventScope indexed(*this);
    const ZQRange region = findLongestNonoverlappingRegion();
    if (!initiateSeq(region, refHeight * 0.50000001))
        return 0.0;
    extendSequence(refHeight * 0.65000001, -1);
    extendSequence(refHeight * 0.65000001, 1);
    if (baseList.getNumBases() < 10)
        return 0.0;
    assignBaseConfidence();
    resolveTwoPeakBases();
    fillGaps();
    splitLargeBase();
    removeSplitBase();
    checkTripplet();
    splitHighPeakBase();
    removeNullBase();
    splitIsolatedLargeBase();
    removeDuplicatedPeakBases();
    baseList.resolveAmbiguity();
    assignBaseConfidence();
    return baseList.assignOverallQuality(1000, 0.96) * 0.85;
}

} // namespace callplug
