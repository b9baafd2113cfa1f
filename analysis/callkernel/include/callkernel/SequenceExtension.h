// SequenceExtension.h -- growing the called sequence from one end: the next high, clean single
// band beyond the end, and the gap before it filled from the expected base interval.
#pragma once

#include <cmath>

namespace callkernel {

/// Extends the list toward dir (1: its right end, -1: its left end) one isolated band at a time,
/// until no band above threshold is left before the data end. Nothing is done for another dir, or
/// an end base without a peak or at a location no scan can hold. Host offers: canExtend(), whether
/// its interval source is ready; beginExtension(dir) and endExtension(dir) around the walk;
/// intervalAt(scan, dir, interval), false ending the walk; walkLimit(); dataEnd();
/// findHighIsolatedSingleEvent(event, threshold, scan, dir); treatDataInGap(lo, hi, interval, dir);
/// insertSingle(event, dir); and its Event type.
template <class Host, class List>
void extendSequence(Host& host, List& list, double threshold, int dir)
{
    if (dir != 1 && dir != -1)
        return;
    const auto* end = list.firstBasePnter(-dir);
    if (!end || end->getNumPeaks() == 0 || !host.canExtend())
        return;
    const double from = end->getLocatn(0);
    if (!std::isfinite(from) || std::fabs(from) > 2e9)
        return;
    int start = static_cast<int>(from) + dir;
    if (!host.beginExtension(dir))
        return;
    // Every step moves start past the event it took, so the walk is bounded like any other.
    for (long step = 0; step < host.walkLimit(); ++step) {
        double interval = 0.0;
        if (!host.intervalAt(start, dir, interval))
            break;
        typename Host::Event E;
        if (!host.findHighIsolatedSingleEvent(E, threshold, start, dir) || E.getStartScan() > host.dataEnd())
            break;
        end = list.firstBasePnter(-dir);
        if (!end)
            break;
        if (dir == 1)
            host.treatDataInGap(end->getLocatn(0), E.getFirstPeakLocatn(), interval, dir);
        else
            host.treatDataInGap(E.getLastPeakLocatn(), end->getLocatn(0), interval, dir);
        host.insertSingle(E, -dir);
        start = dir == 1 ? E.getLastPeakLocatn() + 1 : E.getFirstPeakLocatn() - 1;
    }
    host.endExtension(dir);
}

} // namespace callkernel
