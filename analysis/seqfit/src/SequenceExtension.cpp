// SequenceExtension.cpp -- growing the called sequence from its seed toward both ends of the run.
#include <seqfit/ZQCapSequen.h>

#include <cmath>
#include <span>

namespace seqfit {

void ZQCapSequen::extendSequence(double minHeight, int dir)
{
    if (dir != 1 && dir != -1)
        return;
    const ZQBase* end = baseList.firstBasePnter(-dir);
    if (!end || !std::isfinite(end->getLocatn(0)) || std::fabs(end->getLocatn(0)) > 2e9)
        return;
    int scan = static_cast<int>(end->getLocatn(0)) + dir;
    ZQBandEvent ev;
    // Every step moves scan past the event it took, so the walk is bounded like any other.
    for (long step = 0; step < walkLimit(); ++step) {
        if (!baseList.updatePredictn(10, 1, dir))
            return;
        const double interval = baseList.getPredBaseInterval();
        if (!findHighIsolatedSingleEvent(ev, minHeight, scan, dir) || ev.getStartScan() > seqEndPnt)
            return;
        end = baseList.firstBasePnter(-dir);
        if (!end)
            return;
        if (dir == 1)
            treatDataInGap(end->getLocatn(0), ev.getFirstPeakLocatn(), interval, dir);
        else
            treatDataInGap(ev.getLastPeakLocatn(), end->getLocatn(0), interval, dir);
        ZQPeakSequen peak;
        ev.fitSinglePeak(peak, 0);
        const double one = 1.0;
        baseList.insert(std::span<const ZQPeakSequen>(&peak, 1), std::span<const double>(&one, 1), -dir, 0.0);
        scan = dir == 1 ? ev.getLastPeakLocatn() + 1 : ev.getFirstPeakLocatn() - 1;
    }
}

} // namespace seqfit
