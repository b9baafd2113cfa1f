// ZQBandEvent.cpp -- what a band event asks of the other channels of its well.
#include <callplug/adapter/ZQBandEvent.h>

namespace callplug {

// Compares an event's summit scan with the well's other channels: one test asks whether another
// channel is strictly higher there, the other whether another channel has a strict local maximum
// at that very scan.
bool ZQBandEvent::isSummitCoveredByOtherChnl(const tracekit::ZQWell& well) const
{
    const int t = getSummitLocatn();
    if (t < 0 || t >= well.getNumScans())
        return false;
    for (int c = 0; c < well.getNumChnls(); ++c)
        if (c != getChnlID() && well.getValue(c, t) > getMaxHeight())
            return true;
    return false;
}

bool ZQBandEvent::hasOtherChnlPeakAtSummit(const tracekit::ZQWell& well) const
{
    const int t = getSummitLocatn();
    // The loop reads scans t - 1 and t + 1, so both must exist.
    if (t < well.getSignalStartPnt() + 1 || t > well.getSignalEndPnt() - 1 || t < 1 ||
        t + 1 >= well.getNumScans())
        return false;
    for (int c = 0; c < well.getNumChnls(); ++c)
        if (c != getChnlID() && well.getValue(c, t) > well.getValue(c, t - 1) &&
            well.getValue(c, t) > well.getValue(c, t + 1))
            return true;
    return false;
}

} // namespace callplug
