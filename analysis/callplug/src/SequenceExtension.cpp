// SequenceExtension.cpp -- growing the called sequence from either end: the next high, clean single
// band beyond the end, and the gap before it filled from the expected base interval.
#include <callplug/ZQCapSequen.h>

#include <cassert>

namespace callplug {

void ZQCapSequen::extendSequence(double threshold, int dir)
{
    ZQBase* end = baseList.firstBasePnter(-dir);
    if (!end || end->getNumPeaks() == 0 || !mobilityModel)
        return;
    int start = static_cast<int>(end->getLocatn(0)) + dir;
    const double one = 1.0;
    // The walk reads no interval prediction and only adds bases, so the list stays long enough
    // to fit once it is; one fit over the list the walk ends with is the last of the per-step fits.
    if (!baseList.updatePredictn(10, dir))
        return;
    [[maybe_unused]] const int before = baseList.getNumBases();
    for (;;) {
        assert(baseList.getNumBases() >= before);
        const double interval = mobilityModel->calculateInterval(start);
        ZQBandEvent E;
        if (!findHighIsolatedSingleEvent(E, threshold, start, dir) || E.getStartScan() > dataEndPnt)
            break;
        if (dir == 1)
            treatDataInGap(baseList.firstBasePnter(-1)->getLocatn(0), E.getFirstPeakLocatn(), interval, dir);
        else
            treatDataInGap(E.getLastPeakLocatn(), baseList.firstBasePnter(1)->getLocatn(0), interval, dir);
        ZQPeakSequen p;
        E.fitSinglePeak(p, false);
        baseList.insert(1, &p, &one, -dir, 0.0);
        start = dir == 1 ? E.getLastPeakLocatn() + 1 : E.getFirstPeakLocatn() - 1;
    }
    baseList.updatePredictn(10, dir);
}

} // namespace callplug
