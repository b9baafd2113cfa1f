// CallplugSequenceSeedingStep.cpp -- the start of a read's calls: seeds from the high single bands of the
// longest clean region, the expected band width along the read, and the gaps between the seeds
// filled by the caller kernel from the band events found there.
#include "CallplugKernelHost.h"

#include <callkernel/SequenceSeeding.h>
#include <callplug/adapter/ZQCapSequen.h>

#include <algorithm>
#include <vector>

namespace callplug {

bool ZQCapSequen::initiateSeq(ZQRange region, double height)
{
    const int S0 = m_signalStartPnt;
    const double one = 1.0;
    int pos[4] = {region.getMin(), region.getMin(), region.getMin(), region.getMin()};
    ZQBandEvent E;
    while (nextEventForward(pos, E) && E.getLastPeakLocatn() <= region.getMax()) {
        if (E.getNumPeaks() != 1)
            continue;
        const double h = E.getPeakHeight(0);
        bool seed = h >= height;
        if (!seed && 0.80000001 * height < h && h < height) {
            seed = true;
            for (int c = 0; c < m_numChnls && seed; ++c)
                for (int t = std::max(E.getStartScan(), 0);
                     c != E.getChnlID() && t <= E.getEndScan() && t < m_numScans; ++t)
                    if (getValue(c, t) > 0) {
                        seed = false;
                        break;
                    }
        }
        if (seed) {
            ZQPeakSequen p;
            E.fitSinglePeak(p, false);
            baseList.insert(1, &p, &one, -1, 1.0);
        }
    }
    if (baseList.getNumBases() == 0)
        return false;

    const int n = dataEndPnt - S0 + 1;
    std::vector<double> widths(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    if (!modelingPeakWidth(widths, n, 1.0))
        return false;

    auto interval = [&](double x) {
        return mobilityModel ? mobilityModel->calculateInterval(x) : 3.00000001;
    };
    auto widthAt = [&](int summit) {
        const int s = std::clamp(summit, S0, std::max(dataEndPnt, S0));
        return widths[static_cast<std::size_t>(std::min(s - S0, n - 1))];
    };
    CallplugKernelHost host{*this};
    callkernel::fillSeedGaps(host, baseList, interval, widthAt);
    baseList.setSpanLimits();
    return true;
}

} // namespace callplug
