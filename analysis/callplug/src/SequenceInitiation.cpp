// SequenceInitiation.cpp -- where calling starts: the longest run of clean band events, the number
// of bases a gap can hold, and null bases where a base is due but nothing is seen.
#include <callplug/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cmath>

namespace callplug {

ZQRange ZQCapSequen::findLongestNonoverlappingRegion() const
{
    const int S0 = m_signalStartPnt;
    int pos[4] = {S0, S0, S0, S0};
    auto setAll = [&](int p) { std::fill(pos, pos + 4, p); };
    ZQBandEvent E;
    if (!findNextEvent(pos, E, 1))
        return ZQRange(0, 0);
    auto advance = [&] {
        pos[static_cast<int>(E.getChnlID())] = E.getLastPeakLocatn() + 1;
        return findNextEvent(pos, E, 1);
    };
    int best = 0, bestMin = 0, bestMax = 0;
    int restart = S0;
    for (;;) {
        if (E.getStartScan() > dataEndPnt)
            break;
        bool found = true;
        while (found && eventIsOverlapping(E))
            found = advance();
        if (!found)
            break;
        // A run is known by its first and last peaks alone; the events' samples are not kept.
        const int runFirst = E.getFirstPeakLocatn();
        int runLast = E.getLastPeakLocatn();
        while ((found = advance()) && !eventIsOverlapping(E))
            runLast = E.getLastPeakLocatn();
        if (found) {
            ZQBandEvent T = E;
            setAll(E.getFirstPeakLocatn() - 1);
            findNextEvent(pos, T, -1);
            runLast = T.getLastPeakLocatn();
        }
        const int len = runLast - runFirst + 1;
        if (len > best) {
            best = len;
            bestMin = runFirst;
            bestMax = runLast;
        }
        // The walk only moves on: a backward search can close a run on an event before its start.
        restart = std::max(runLast + 1, restart + 1);
        setAll(restart);
        if (!findNextEvent(pos, E, 1))
            break;
    }
    return ZQRange(bestMin, bestMax);
}

ZQRange ZQCapSequen::determMissingBases(double gap, double interval) const
{
    // Held to a range an int can take, whatever the model answers; real gaps are far inside it.
    const double q = std::clamp(gap / interval, -1.0e7, 1.0e7);
    const int n = std::isnan(q) ? 0 : static_cast<int>(q);
    const double f = (gap - n * interval) / interval;
    int lo = n, hi = n;
    if (f > 0.6999999)
        lo = hi = n + 1;
    else if (f > 0.3000001)
        hi = n + 1;
    lo = std::max(lo, 1) - 1;
    hi = std::max(hi, 1) - 1;
    const int w = ((lo + hi) / 2) / 4;
    return ZQRange(lo - w, hi + w);
}

void ZQCapSequen::insertNullBase(double loc, int dir)
{
    ZQPeakSequen p;
    p.setTraceCode(4);
    p.setLocatn(loc);
    p.setAsymmetryIndex(0.0);
    const double one = 1.0;
    baseList.insert(1, &p, &one, -dir, 0.0);
}

} // namespace callplug
