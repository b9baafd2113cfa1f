// NoisePasses.cpp -- deleting band events that are noise between strong neighbours, and cutting extra triplet middles.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace seqfit {

namespace {

// A one-peak event stands at its centroid, a multi-peak one at its end peak facing the event.
double lastLoc(const ZQBandEvent& e)
{
    return e.getNumPeaks() == 1 ? e.getCentroid() : e.getLastPeakLocatn();
}

double firstLoc(const ZQBandEvent& e)
{
    return e.getNumPeaks() == 1 ? e.getCentroid() : e.getFirstPeakLocatn();
}

// E's place between its neighbours; NaN (no edge holds) when they coincide.
double place(double x, double locP, double locN)
{
    const double span = locN - locP;
    return span != 0.0 ? (x - locP) / span : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

void ZQCapSequen::killEvent(const ZQBandEvent& ev)
{
    // The scans put would write, reported once: the walkers' bit sets and the kept walks then see
    // the same samples as after a report per scan.
    const int c = ev.getChnlID();
    const int from = std::max({ev.getStartScan(), signalStartPnt, 0});
    const int to = std::min({ev.getEndScan(), signalEndPnt, numData - 1});
    if (!validChannel(c) || from > to)
        return;
    for (int s = from; s <= to; ++s)
        traces[c][s] = 0.0;
    noteWrite(c, from, to);
}

bool ZQCapSequen::highNeighbours(double minH, ZQBandEvent& p, ZQBandEvent& n, NeighbourWalks& walks) const
{
    return findNextHighEvent(walks.before, p, minH) && findNextHighEvent(walks.after, n, minH);
}

bool ZQCapSequen::noiseMeasures(const ZQBandEvent& ev, NoiseMeasures& m, double farGapLimit,
                                NeighbourWalks& walks) const
{
    if (!mobilShift || ev.getStartScan() < 0)
        return false;
    const double H = ev.getMaxHeight();
    const double nH = normalizedHeight;
    const double minH = std::min(0.500001 * nH, 1.2500001 * H);
    ZQBandEvent P, N;
    if (!highNeighbours(minH, P, N, walks))
        return false;
    const double x = ev.getFirstPeakLocatn();
    const double I = intervalAt(x);
    if (!(I > 0.0))
        return false;
    m = NoiseMeasures{};
    m.H = H;
    m.hRel = H / nH;
    m.interval = I;
    m.chE = ev.getChnlID();
    m.chP = P.getChnlID();
    m.chN = N.getChnlID();
    const double shP = shiftAt(x, m.chP), shN = shiftAt(x, m.chN);
    m.locP = lastLoc(P) - shP;
    m.locN = firstLoc(N) - shN;
    m.gap = (m.locN - m.locP) / I;
    if (m.gap > farGapLimit)
        return true;
    m.nE = ev.getNumPeaks();
    m.nP = P.getNumPeaks();
    m.nN = N.getNumPeaks();
    const double shE = shiftAt(x, m.chE);
    m.xE = x - shE;
    m.pos = place(m.xE, m.locP, m.locN);
    m.hPLast = P.getLastPeakHeight();
    m.hNFirst = N.getFirstPeakHeight();
    m.rP = m.hPLast / H;
    m.rN = m.hNFirst / H;
    m.hMin = std::min(m.rP, m.rN);
    m.lenRel = ev.getLength() < 3 ? 0.0 : ev.getLength() / I;
    m.aP = P.getArea() / ev.getArea();
    m.aN = N.getArea() / ev.getArea();
    m.aMin = std::min(m.aP, m.aN);
    m.lenP = P.getLength() / I;
    m.lenN = N.getLength() / I;
    m.signalStart = signalStartPnt;
    m.sE = ev.getStartScan();
    m.eE = ev.getEndScan();
    m.sP = P.getStartScan();
    m.eP = P.getEndScan();
    m.sN = N.getStartScan();
    m.eN = N.getEndScan();
    m.pFirst = P.getFirstPeakLocatn() - shiftAt(m.xE, m.chP);
    m.nLast = N.getLastPeakLocatn() - shiftAt(m.xE, m.chN);
    m.pEnd = m.eP - shP;
    m.eStart = m.sE - shE;
    m.eEnd = m.eE - shE;
    m.nStart = m.sN - shN;
    if (m.chE == m.chP && m.nP > 1 && m.rP > 2.000001)
        m.d = (P.getLastPeakLocatn() - P.getPeakLocatn(m.nP - 2)) / I;
    if (m.chE == m.chN && m.nN > 1 && m.rN > 2.000001)
        m.d = (N.getPeakLocatn(1) - N.getFirstPeakLocatn()) / I;
    const int c = m.chE;
    m.around2Inside = (m.sE - 2 > signalStartPnt && sample(c, m.sE - 2) > 0) ||
                      (m.eE + 2 < signalEndPnt && sample(c, m.eE + 2) > 0);
    m.around2 = (m.sE - 2 >= signalStartPnt && sample(c, m.sE - 2) > 0) ||
                (m.eE + 2 <= signalEndPnt && sample(c, m.eE + 2) > 0);
    // The second neighbours carry no mobility shift; each is walked to only where a rule can ask
    // for it (a walk to nowhere costs as much as the rest of the measures).
    ZQBandEvent far;
    Cursors cur;
    if (secondNeighbourAsked(m, -1)) {
        cur.fill(P.getFirstPeakLocatn() - 1);
        m.p2Near = findNextHighEvent(cur, far, minH, -1) && far.getChnlID() == c &&
                   (x - far.getLastPeakLocatn()) / I < 1.50000000001 &&
                   far.getLastPeakHeight() / H > 1.5000001;
    }
    if (secondNeighbourAsked(m, 1)) {
        cur.fill(N.getFirstPeakLocatn() + 1);
        m.n2Near = findNextHighEvent(cur, far, minH, 1) && far.getChnlID() == c &&
                   (far.getFirstPeakLocatn() - ev.getLastPeakLocatn()) / I < 1.50000000001 &&
                   far.getFirstPeakHeight() / H > 1.5000001;
    }
    return true;
}

int ZQCapSequen::eventIsNoisePeak(const ZQBandEvent& ev) const
{
    NeighbourWalks walks(ev);
    return eventIsNoisePeak(ev, walks);
}

int ZQCapSequen::eventIsNoisePeak(const ZQBandEvent& ev, NeighbourWalks& walks) const
{
    // An event too high for every rule is no noise, whatever its neighbours: they are not looked
    // up (the multiplet test then walks to its own, which meets the same events).
    if (!(ev.getMaxHeight() / normalizedHeight < noiseRuleHeightBound()))
        return 0;
    NoiseMeasures m;
    if (!noiseMeasures(ev, m, 1.800001, walks) || m.gap > 1.800001)
        return 0;
    return noiseRule(m) != 0 ? 1 : 0;
}

bool ZQCapSequen::multipletMeasures(const ZQBandEvent& ev, MultipletMeasures& m, NeighbourWalks& walks) const
{
    if (!mobilShift || ev.getStartScan() < 0)
        return false;
    ZQBandEvent P, N;
    const int c = ev.getChnlID();
    const double minH = 0.500001 * normalizedHeight;
    // Both neighbours must be of E's channel: the one after is not looked for when the one before is not.
    if (!findNextHighEvent(walks.before, P, minH) || P.getChnlID() != c ||
        !findNextHighEvent(walks.after, N, minH) || N.getChnlID() != c)
        return false;
    const double x = ev.getFirstPeakLocatn();
    const double I = intervalAt(x);
    if (!(I > 0.0))
        return false;
    m = MultipletMeasures{};
    const double locP = lastLoc(P), locN = firstLoc(N);
    m.gap = (locN - locP) / I;
    m.lenE = ev.getLength() / I;
    m.lenP = P.getLength() / I;
    m.lenN = N.getLength() / I;
    m.lenMin = std::min(m.lenP, m.lenN);
    m.H = ev.getMaxHeight();
    m.nH = normalizedHeight;
    m.hMin = std::min(P.getLastPeakHeight(), N.getFirstPeakHeight()) / m.H;
    m.pos = place(x, locP, locN);
    m.aMin = std::min(P.getArea(), N.getArea()) / ev.getArea();
    m.interval = I;
    m.x = x;
    m.signalStart = signalStartPnt;
    m.rate = samplingRate;
    m.dP = ev.getStartScan() - P.getEndScan();
    m.dN = N.getStartScan() - ev.getEndScan();
    m.nP = P.getNumPeaks();
    m.nN = N.getNumPeaks();
    m.sE = ev.getStartScan();
    m.eE = ev.getEndScan();
    m.sP = P.getStartScan();
    m.eN = N.getEndScan();
    m.lenPScans = P.getLength();
    m.lenNScans = N.getLength();
    return true;
}

int ZQCapSequen::eventIsExtraMultiplet(const ZQBandEvent& ev) const
{
    NeighbourWalks walks(ev);
    return eventIsExtraMultiplet(ev, walks);
}

int ZQCapSequen::eventIsExtraMultiplet(const ZQBandEvent& ev, NeighbourWalks& walks) const
{
    if (ev.getNumPeaks() >= 2)
        return 0;
    MultipletMeasures m;
    return multipletMeasures(ev, m, walks) && multipletRule(m) != 0 ? 1 : 0;
}

int ZQCapSequen::removeNoisePeaks()
{
    if (!mobilShift)
        return 0;
    int count = 0;
    PassWalk walk(*this);
    ZQBandEvent e;
    while (walk.next(e)) {
        // The noise test's threshold is never above the multiplet test's, and neither test writes:
        // the multiplet test resumes the noise test's walks to the high neighbours.
        NeighbourWalks walks(e);
        if (eventIsNoisePeak(e, walks) || eventIsExtraMultiplet(e, walks)) {
            killEvent(e);
            if (e.getStartScan() <= seqEndPnt)
                ++count;
        }
    }
    return count;
}

int ZQCapSequen::middleOfTrippletIsExtra(const ZQBandEvent& ev) const
{
    if (ev.getNumPeaks() != 3 || !mobilShift)
        return 0;
    ZQBandEvent P, N;
    NeighbourWalks walks(ev);
    if (!highNeighbours(0.500001 * normalizedHeight, P, N, walks))
        return 0;
    const double x = ev.getFirstPeakLocatn();
    const double I = intervalAt(x);
    if (!(I > 0.0))
        return 0;
    const double locP = lastLoc(P) - shiftAt(x, P.getChnlID());
    const double locN = firstLoc(N) - shiftAt(x, N.getChnlID());
    double hi = ev.getPeakHeight(0), lo = hi;
    for (int k = 1; k < 3; ++k) {
        hi = std::max(hi, ev.getPeakHeight(k));
        lo = std::min(lo, ev.getPeakHeight(k));
    }
    return tripletMiddleIsExtra((locN - locP) / I, (ev.getPeakLocatn(2) - ev.getPeakLocatn(0)) / I, hi / lo)
               ? 1
               : 0;
}

int ZQCapSequen::removeMiddleOfTripplet()
{
    if (!mobilShift)
        return 0;
    int count = 0;
    PassWalk walk(*this);
    ZQBandEvent e;
    while (walk.next(e)) {
        const int c = e.getChnlID();
        if (!middleOfTrippletIsExtra(e))
            continue;
        const int d0 = e.getDipLocatnAfterPeak(0);
        const int d1 = e.getDipLocatnAfterPeak(1);
        const int mid = (d0 + d1) / 2;
        put(c, mid, 0.0);
        // The dips lie inside the event, so the parabolas stay inside the trace and the signal.
        traces[c].replaceWithParabola(d0, mid, 0.0);
        traces[c].replaceWithParabola(mid, d1, 0.0);
        noteWrite(c, d0, d1);
        if (e.getStartScan() <= seqEndPnt)
            ++count;
    }
    return count;
}

} // namespace seqfit
