// MergePasses.cpp -- fusing events of one band that came out as two close one-peak events.
#include <seqfit/MergeRules.h>
#include <seqfit/ZQCapSequen.h>

#include <algorithm>
#include <cmath>

namespace seqfit {

std::vector<double> ZQCapSequen::peakWidthsOverSignal() const
{
    const int n = signalEndPnt - signalStartPnt + 1;
    const int m = std::min(seqEndPnt - signalStartPnt + 1, n);
    if (n < 1 || m < 1)
        return {};
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    if (!modelingPeakWidth(w.data(), m, 1.0, nullptr))
        return {};
    std::fill(w.begin() + m, w.end(), w[static_cast<std::size_t>(m) - 1]);
    return w;
}

int ZQCapSequen::mergeTwoPeaks()
{
    if (!mobilShift)
        return 0;
    const std::vector<double> widths = peakWidthsOverSignal();
    if (widths.empty())
        return 0;
    const double nH = normalizedHeight;
    double locP = -1.0, hP = nH, locN = -1.0, hN = nH;
    int chP = -1, nP = 0, lenP = 0, chN = -1, nN = 0, lenN = 0;
    int count = 0;
    Cursors cur;
    cur.fill(signalStartPnt);
    ZQBandEvent a, b, nx;
    for (long step = 0; step < walkLimit() && findNextEvent(cur, a, 1); ++step) {
        if (a.getLastPeakLocatn() + 1 >= signalEndPnt)
            break;
        const int chA = a.getChnlID();
        cur[static_cast<std::size_t>(chA)] = a.getLastPeakLocatn() + 1;
        const bool ok = a.getNumPeaks() <= 1 && findFirstEvent(chA, a.getEndScan() + 1, b) &&
                        b.getNumPeaks() <= 1 && b.getStartScan() - a.getEndScan() <= 5;
        const double t = a.getSummitLocatn();
        const double sA = shiftAt(t, chA);
        if (ok && t - sA >= locP) {
            Cursors after;
            after.fill(b.getLastPeakLocatn());
            after[static_cast<std::size_t>(chA)] = b.getEndScan() + 1;
            if (findNextEvent(after, nx, 1)) {
                locN = (nx.getNumPeaks() == 1 ? nx.getCentroid() : nx.getFirstPeakLocatn()) -
                       shiftAt(nx.getSummitLocatn(), nx.getChnlID());
                hN = nx.getFirstPeakHeight();
                chN = nx.getChnlID();
                nN = nx.getNumPeaks();
                lenN = nx.getLength();
            } else {
                // Far past the end, so the room between the neighbours exceeds every rule.
                locN = signalEndPnt + 10000.0;
                hN = nH;
                chN = -1;
            }
            const int k = std::clamp(static_cast<int>(t + 0.5), signalStartPnt, signalEndPnt);
            const double w = widths[static_cast<std::size_t>(k - signalStartPnt)];
            MergeMeasures m;
            m.nH = nH;
            m.interval = intervalAt(t);
            m.hMax = std::max(a.getMaxHeight(), b.getMaxHeight());
            m.hNb = std::min(hP, hN);
            m.locP = locP;
            m.locN = locN;
            m.xA = a.getPeakLocatn(0) - sA;
            m.xB = b.getPeakLocatn(0) - sA;
            m.wA = a.getWidthAtHalfHeight() / w;
            m.wB = b.getWidthAtHalfHeight() / w;
            m.chA = chA;
            m.chP = chP;
            m.chN = chN;
            m.nP = nP;
            m.nN = nN;
            m.dAB = b.getStartScan() - a.getEndScan();
            m.lenAB = a.getLength() + b.getLength();
            m.lenMin = std::min(lenP, lenN);
            m.late = m.xA > signalStartPnt + 150 * m.interval;
            if (mergeRule(m)) {
                const double c = (a.getStartScan() + b.getEndScan()) * 0.5 + 0.0001;
                const double h = (a.getMaxHeight() + b.getMaxHeight()) * 0.5;
                const double len = m.lenAB * 0.5;
                for (int s = a.getStartScan(); s <= b.getEndScan(); ++s)
                    put(chA, s, h * std::exp(-((s - c) / len) * ((s - c) / len)));
                if (a.getStartScan() <= seqEndPnt)
                    ++count;
            }
        }
        nP = a.getNumPeaks();
        lenP = a.getLength();
        locP = (nP == 1 ? a.getCentroid() : a.getLastPeakLocatn()) - sA;
        hP = a.getLastPeakHeight();
        chP = chA;
        for (int& c : cur)
            c = std::max(c, a.getFirstPeakLocatn() + 1);
        cur[static_cast<std::size_t>(chA)] = a.getEndScan() + 1;
    }
    return count;
}

} // namespace seqfit
