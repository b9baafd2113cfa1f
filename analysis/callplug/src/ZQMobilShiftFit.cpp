// ZQMobilShiftFit.cpp -- the least-squares fit of the interval and mobility-shift series to pairs of
// consecutive clean band events.
#include <callplug/ZQCapSequen.h>
#include <callplug/ZQMobilShift.h>

#include <math/LegPol.h>
#include <math/ZQdbTensor.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace callplug {

bool ZQMobilShift::modelSpacingAndMobShift(ZQCapSequen& well, int start, int end)
{
    startScan = start;
    endScan = end;
    // An empty or one-scan range has no normalised scan coordinate.
    if (end <= start)
        return false;
    if (!fit(well))
        return false;
    const double meanInterval = lastMeanInterval;
    if (intervalDegree == 3 && (endScan - startScan) / meanInterval > 1000) {
        // More than a thousand bases: one more degree for the interval, fitted again.
        intervalDegree = 4;
        intervalCoef.assign(5, 0.0);
        fit(well);
    }
    return true;
}

bool ZQMobilShift::fit(ZQCapSequen& well)
{
    // The fit only reads the traces: its walk over event pairs searches through the peak index.
    const ZQCapSequen::EventScope indexed(well);
    const int stride = mobShiftDegree + 1;
    const int N = intervalDegree + 1 + (numChnls - 1) * stride;
    ZQdbMatrix A(0, N - 1, 0, N - 1);
    ZQdbVector b(0, N - 1), x(0, N - 1);
    A = 0.0;
    b = 0.0;
    int count = 0;
    double sum = 0.0;

    const double lo = 0.7500001 * well.getRefHeight();
    const double hi = 1.3000001 * well.getRefHeight();
    auto centroid = [](const ZQBandEvent& e) {
        return e.getStartScan() + e.getCentroid(0, e.getLength() - 1);
    };
    auto shiftEntries = [&](int chnl, double t, double sign) {
        for (int j = 0; j <= mobShiftDegree; ++j)
            x(intervalDegree + 1 + (chnl - 1) * stride + j) = sign * LegPol(j, t);
    };

    std::vector<int> used; // the terms of x a pair can make non-zero
    used.reserve(static_cast<std::size_t>(N));
    ZQBandEvent first, second;
    const int s0 = std::max(well.getEndOfNthEvent(30), startScan);
    bool more = well.findNextGoodEvent(s0, lo, hi, 4, first);
    while (more && first.getStartScan() <= endScan) {
        const int cursor = first.getSummitLocatn() + 1;
        int pos[4] = {cursor, cursor, cursor, cursor};
        if (!well.findNextEvent(pos, second, 1))
            break;
        for (;;) {
            // Every test only reads: the overlap search, the costly one, goes last.
            if (second.getEndScan() > endScan || !second.isGoodEvent(lo, hi, 4) ||
                (first.getChnlID() == second.getChnlID() && second.getStartScan() - first.getEndScan() < 3) ||
                well.eventIsOverlapping(second))
                break;
            const double cA = centroid(first), cB = centroid(second);
            const double d = cB - cA;
            const double t = getNormalizedLocatn((cA + cB) / 2);
            x = 0.0;
            for (int i = 0; i <= intervalDegree; ++i)
                x(i) = LegPol(i, t);
            if (first.getChnlID() > 0)
                shiftEntries(first.getChnlID(), t, -1.0);
            if (second.getChnlID() > 0)
                shiftEntries(second.getChnlID(), t, 1.0);
            if (d > 0) {
                // The normal equations gain d x and x x^T, added in place. Only the interval terms
                // and the shift terms of the pair's channels can be non-zero; the rest add a zero
                // to a sum that is never -0, which changes nothing as long as x is finite.
                used.clear();
                auto use = [&](int from, int count) {
                    for (int k = 0; k < count; ++k)
                        used.push_back(from + k);
                };
                bool finite = true;
                for (int i = 0; i < N && finite; ++i)
                    finite = std::isfinite(x(i));
                const int c1 = first.getChnlID(), c2 = second.getChnlID();
                if (finite) {
                    use(0, intervalDegree + 1);
                    if (c1 > 0)
                        use(intervalDegree + 1 + (c1 - 1) * stride, stride);
                    if (c2 > 0 && c2 != c1)
                        use(intervalDegree + 1 + (c2 - 1) * stride, stride);
                } else {
                    use(0, N);
                }
                for (const int i : used) {
                    b(i) += d * x(i);
                    for (const int j : used)
                        A(i, j) += x(i) * x(j);
                }
                sum += d;
                ++count;
            }
            first = second;
            pos[static_cast<int>(first.getChnlID())] = first.getEndScan() + 1;
            if (!well.findNextEvent(pos, second, 1)) {
                more = false;
                break;
            }
        }
        if (more)
            more = well.findNextGoodEvent(second.getLastPeakLocatn() + 1, lo, hi, 4, first);
    }

    if (count == 0)
        return false;
    lastMeanInterval = sum / count;
    const double m = A.trace() / N;
    if (!(m > 0))
        return false;
    for (int i = 0; i < N; ++i)
        A(i, i) += m * 0.010000001;
    ZQdbMatrix inverse;
    if (!inverse.beInverseOf(A))
        return false;
    ZQdbVector coef(0, N - 1);
    coef.beProductOf(inverse, b);
    for (int i = 0; i <= intervalDegree; ++i)
        intervalCoef[static_cast<std::size_t>(i)] = coef(i);
    for (int c = 1; c < numChnls; ++c)
        for (int j = 0; j <= mobShiftDegree; ++j)
            mobShiftCoef[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)] =
                coef(intervalDegree + 1 + (c - 1) * stride + j);
    return true;
}

} // namespace callplug
