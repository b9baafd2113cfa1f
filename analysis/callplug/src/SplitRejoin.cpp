// SplitRejoin.cpp -- classification steps that redraw where one channel's signal divides into band
// events: rejoining an over-split band, and splitting at camel dips, by spacing and at shoulders.
#include <callplug/adapter/ZQCapSequen.h>

#include "ForwardWalk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace callplug {

namespace {

// Whether the search back over all channels from scan from finds an event whose last peak lies at
// or after scan p, as channel c's band peak (a positive strict maximum) there shows: the search
// meets every band peak inside the signal range at or before from, except those of a run holding
// from, which it may pass over whole; a peak whose run ends before from is met, or passed for a
// later one, and the event found ends at or after the peak it met.
bool bandPeakBoundsSearchBack(const ZQCapSequen& well, int c, int p, int from)
{
    const int S1 = std::min(well.getSignalEndPnt(), well.getNumScans() - 1);
    if (c < 0 || c >= std::min(well.getNumChnls(), 4) ||
        !(well.getSignalStartPnt() < p && p < S1 && p <= from))
        return false;
    const tracekit::ZQTrace& t = well.getTrace(c);
    if (!(t[p] > 0 && t.scanIsMaximum(p)))
        return false;
    for (int x = p + 1; x <= from; ++x)
        if (!(t[x] > 0))
            return true;
    return false;
}

// The same forward: the search after scan from finds an event whose first peak lies at or before
// scan p, as channel c's band peak there shows, when the peak is not in a run holding from and
// the scan before it (a search from inside a run past its peak passes over the rest of the run).
bool bandPeakBoundsSearchAfter(const ZQCapSequen& well, int c, int p, int from)
{
    const int S1 = std::min(well.getSignalEndPnt(), well.getNumScans() - 1);
    if (c < 0 || c >= std::min(well.getNumChnls(), 4) ||
        !(well.getSignalStartPnt() < p && p < S1 && p >= from && from > 0))
        return false;
    const tracekit::ZQTrace& t = well.getTrace(c);
    if (!(t[p] > 0 && t.scanIsMaximum(p)))
        return false;
    for (int x = from - 1; x < p; ++x)
        if (!(t[x] > 0))
            return true;
    return false;
}

} // namespace

int ZQCapSequen::undoOverdoOfsplitMultiPeakEvents()
{
    const ZQMobilShift& mm = model();
    const double H = refHeight;
    int count = 0;
    // The neighbours are read only after a search filled them: they keep their storage.
    ZQBandEvent next, prev;
    // This walk meets every event of every channel, so it becomes the record the pass's first
    // forward walk reads.
    ChannelWalkRecord walk(*this);
    for (int c = 0; c < m_numChnls; ++c) {
        ZQBandEvent* e1 = &walk.slot();
        bool found = findChannelEvent(c, m_signalStartPnt, *e1);
        if (!found)
            walk.discard();
        while (found) {
            walk.keep(c, *e1);
            const int a = e1->getEndScan();
            // The channel's next event, when it was searched for (from just past e1, as the walk
            // would search next).
            ZQBandEvent* e2 = nullptr;
            bool searched = false;
            if (a + 2 < m_signalEndPnt && getValue(c, a + 2) > 0 && e1->getNumPeaks() == 1) {
                searched = true;
                e2 = &walk.slot();
                if (!findChannelEvent(c, a + 1, *e2)) {
                    walk.discard();
                    e2 = nullptr;
                }
            }
            // Only two single-peak events that one zero sample keeps apart.
            if (e2 == nullptr || e2->getNumPeaks() != 1) {
                if (searched) {
                    // The search from a + 1 was made: its answer is the next event.
                    found = e2 != nullptr;
                    e1 = e2;
                    continue;
                }
                e1 = &walk.slot();
                found = findChannelEvent(c, a + 1, *e1);
                if (!found)
                    walk.discard();
                continue;
            }
            walk.keep(c, *e2);
            int posN[4], posP[4];
            std::fill_n(posN, 4, e2->getEndScan() + 1);
            std::fill_n(posP, 4, e1->getStartScan() - 1);
            if (findNextEvent(posN, next, 1) && findNextEvent(posP, prev, -1)) {
                const double x = a + 1;
                const double I = mm.calculateInterval(x);
                const double D = (next.getFirstPeakLocatn() - prev.getLastPeakLocatn()) -
                                 mm.calculateMobShift(x, next.getChnlID()) +
                                 mm.calculateMobShift(x, prev.getChnlID());
                const double T1 = std::min(0.7000001 * H, e1->getMaxHeight());
                const double T2 = std::min(0.7000001 * H, e2->getMaxHeight());
                const bool rejoin = next.getPeakHeight(0) > T2 &&
                                    prev.getPeakHeight(prev.getNumPeaks() - 1) > T1 && 2.3000001 * I > D &&
                                    !(prev.getChnlID() == c && e1->getStartScan() - prev.getEndScan() < 4) &&
                                    !(next.getChnlID() == c && next.getStartScan() - e2->getEndScan() < 4);
                if (rejoin) {
                    setValue(c, a + 1, 0.9 * std::min(getValue(c, a), getValue(c, a + 2)));
                    // Counted by where the first event ends.
                    if (a <= dataEndPnt)
                        ++count;
                }
            }
            const int n = e2->getEndScan() + 1;
            e1 = &walk.slot();
            found = findChannelEvent(c, n, *e1);
            if (!found)
                walk.discard();
        }
    }
    walk.finish();
    return count;
}

int ZQCapSequen::splitCamel()
{
    const ZQMobilShift& mm = model();
    int count = 0;
    ForwardWalk walk(*this);
    while (const ZQBandEvent* found = walk.next()) {
        const ZQBandEvent& e = *found;
        const int c = e.getChnlID();
        const int n = e.getNumPeaks();
        if (n <= 1)
            continue;
        const double S = e.getSummitLocatn();
        const double I = mm.calculateInterval(S);
        if (!(e.getLastPeakLocatn() - e.getFirstPeakLocatn() > 0.6000001 * I))
            continue;
        double dmax = e.getDipHeightAfterPeak(0);
        for (int k = 1; k <= n - 2; ++k)
            dmax = std::max(dmax, e.getPeakHeight(k));
        const double hOut = std::min(e.getPeakHeight(0), e.getPeakHeight(n - 1));
        if (!(0.8000001 * hOut > dmax))
            continue;
        double sh[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k)
            sh[k] = mm.calculateMobShift(S, k);
        const int d0 = e.getDipLocatnAfterPeak(0);
        const double r = d0 - sh[c];
        double m = 0;
        for (int k = 0; k < 4 && k < m_numChnls; ++k) {
            const int t = static_cast<int>(r + sh[k] + 0.500001);
            if (t >= 0 && t < m_numScans)
                m = std::max(m, getValue(k, t));
        }
        if (!(0.8000001 * m > dmax))
            continue;
        if (n == 2) {
            const int d = d0;
            setValue(c, d, 0.0);
            if (d + 2 < m_numScans)
                setValue(c, d + 1, 0.500001 * getValue(c, d + 2));
            if (d - 2 >= 0)
                setValue(c, d - 1, 0.500001 * getValue(c, d - 2));
        } else {
            for (int t = d0 + 1; t <= e.getDipLocatnAfterPeak(n - 2) - 1; ++t)
                setValue(c, t, 0.0);
        }
        if (e.getStartScan() <= dataEndPnt)
            ++count;
    }
    return count;
}

int ZQCapSequen::splitMultiPeakEventsUsingSpacing()
{
    const ZQMobilShift& mm = model();
    const double H = refHeight;
    int count = 0;
    // The neighbours are read only after both searches filled them: they keep their storage.
    ZQBandEvent next, prev;
    // Most passes edit nothing here or just before: the channels' events are the recorded walk's.
    ChannelReplay walk(*this);
    for (int c = 0; c < m_numChnls; ++c) {
        for (const ZQBandEvent* found = walk.first(c); found != nullptr; found = walk.next()) {
            const ZQBandEvent& e = *found;
            const int n = e.getNumPeaks();
            const bool counted = e.getStartScan() <= dataEndPnt;
            if (n == 2) {
                const double hMin = std::min(e.getPeakHeight(0), e.getPeakHeight(1));
                const double hMax = std::max(e.getPeakHeight(0), e.getPeakHeight(1));
                const double I = mm.calculateInterval(e.getStartScan() + e.getCentroid(0, e.getLength() - 1));
                const double span = e.getLastPeakLocatn() - e.getFirstPeakLocatn();
                const double dip = e.getDipHeightAfterPeak(0);
                // The event's own shape decides most events; the neighbours are searched only for the rest.
                if (!(hMin / hMax > 0.750000001 && 0.40000001 * I < span && span < 1.00000001 * I &&
                      hMin > 0.80000001 * H && dip < 0.750000001 * hMin))
                    continue;
                int posN[4], posP[4];
                std::fill_n(posN, 4, e.getEndScan() + 1);
                std::fill_n(posP, 4, e.getStartScan() - 1);
                if (!findNextEvent(posN, next, 1) || !findNextEvent(posP, prev, -1))
                    continue;
                const double dN = next.getFirstPeakLocatn() - e.getFirstPeakLocatn();
                const double dP = e.getLastPeakLocatn() - prev.getLastPeakLocatn();
                const double gap = next.getFirstPeakLocatn() - prev.getLastPeakLocatn();
                const bool split = 1.40000001 * I < dN && dN < 2.10000001 * I && 1.40000001 * I < dP &&
                                   dP < 2.10000001 * I && prev.getChnlID() != c && next.getChnlID() != c &&
                                   2.10000001 * I < gap && gap < 3.10000001 * I;
                if (split) {
                    setValue(c, e.getDipLocatnAfterPeak(0), 0.0);
                    if (counted)
                        ++count;
                }
            } else if (n >= 4) {
                // The dips are those of the event as found, so one split does not move the next.
                for (int k = 1; k <= n - 3; ++k) {
                    const double d = e.getDipHeightAfterPeak(k);
                    if (d < e.getDipHeightAfterPeak(k - 1) && d < e.getDipHeightAfterPeak(k + 1)) {
                        setValue(c, e.getDipLocatnAfterPeak(k), 0.0);
                        if (counted)
                            ++count;
                    }
                }
            }
        }
    }
    return count;
}

int ZQCapSequen::splitShoulder()
{
    const ZQMobilShift& mm = model();
    const int chnls = std::min(m_numChnls, 4);
    int count = 0;
    ForwardWalk walk(*this);
    // o is read only after a search filled it: it keeps its sample storage from event to event.
    ZQBandEvent o;
    // The channel and last peak of the event the walk gave before: usually the event the search
    // back from the next one finds.
    int prevChnl = -1, prevPeak = -1;
    const ZQBandEvent* found = walk.next();
    while (found != nullptr) {
        const ZQBandEvent& e = *found;
        const int cE = e.getChnlID();
        const int bChnl = prevChnl, bPeak = prevPeak;
        prevChnl = cE;
        prevPeak = e.getLastPeakLocatn();
        if (e.getNumPeaks() != 1) {
            found = walk.next();
            continue;
        }
        const double S = e.getSummitLocatn();
        const double I18 = 1.8000001 * mm.calculateInterval(S);
        const double hS = 0.35000001 * e.getMaxHeight();
        // Every channel's shift at the summit, each as calculateMobShift gives it.
        double sh[4] = {0.0, 0.0, 0.0, 0.0};
        double shMax = -std::numeric_limits<double>::infinity(),
               shMin = std::numeric_limits<double>::infinity();
        for (int c = 0; c < chnls; ++c) {
            sh[c] = mm.calculateMobShift(S, c);
            shMax = std::max(shMax, sh[c]);
            shMin = std::min(shMin, sh[c]);
        }
        int around[4];
        const int from = e.getPeakLocatn(0) - 1;
        // The search back finds a last peak at or after any band peak it meets or passes, so a
        // near one bounds the distance the rule reads from above, whatever channel answers: below
        // the bar, the search cannot lead to a split.
        const bool nearBefore = bChnl >= 0 && (S - bPeak) - sh[cE] + shMax <= I18 &&
                                bandPeakBoundsSearchBack(*this, bChnl, bPeak, from);
#ifndef NDEBUG
        if (nearBefore) {
            std::fill_n(around, 4, from);
            if (findNextEvent(around, o, -1) &&
                (o.getLastPeakLocatn() < bPeak ||
                 (S - o.getLastPeakLocatn()) - sh[cE] + sh[static_cast<int>(o.getChnlID())] > I18)) {
                std::fprintf(stderr, "splitShoulder: a near peak at %d did not bound the search back\n",
                             bPeak);
                std::abort();
            }
        }
#endif
        // The events the walk gave usually answer the search before the peak.
        const ZQBandEvent* b = nullptr;
        if (!nearBefore && !walk.eventBefore(e, b)) {
            std::fill_n(around, 4, from);
            b = findNextEvent(around, o, -1) ? &o : nullptr;
        }
        if (b != nullptr) {
            const int cO = b->getChnlID();
            const int p = b->getLastPeakLocatn();
            const double D = (S - p) - sh[cE] + sh[cO];
            if (D > I18) {
                const int m = static_cast<int>((p + S) * 0.5 + 0.500001);
                const double v = getValue(cE, m);
                const int m2 = static_cast<int>((m + S) * 0.5 + 0.500001);
                if (v > hS && m2 > m && getValue(cO, m) == 0) {
                    setValue(cE, m2, 0.8000001 * v);
                    m_traces[cE]->replaceWithParabola(m, m2, 0.0);
                    samplesChanged(cE, m, m2);
                }
            }
        }
        // The event the walk gives next bounds the search after the peak as the one before bounded
        // the search back; it is then taken without a search of its own, unless an edit came first.
        const ZQBandEvent* np = walk.peek();
        const unsigned long long peekedAt = editCount();
        const int nPeak = np != nullptr ? np->getFirstPeakLocatn() : 0;
        const bool nearAfter = np != nullptr && (nPeak - S) + sh[cE] - shMin <= I18 &&
                               bandPeakBoundsSearchAfter(*this, np->getChnlID(), nPeak, from + 2);
#ifndef NDEBUG
        if (nearAfter) {
            std::fill_n(around, 4, from + 2);
            if (findNextEvent(around, o, 1) &&
                (o.getFirstPeakLocatn() > nPeak ||
                 (o.getFirstPeakLocatn() - S) + sh[cE] - sh[static_cast<int>(o.getChnlID())] > I18)) {
                std::fprintf(stderr, "splitShoulder: a near peak at %d did not bound the search after\n",
                             nPeak);
                std::abort();
            }
        }
#endif
        // The walk's next events usually answer the search after the peak.
        const ZQBandEvent* n = nullptr;
        const bool askedAfter = !nearAfter;
        if (askedAfter && !walk.eventAfter(from + 2, n)) {
            std::fill_n(around, 4, from + 2);
            n = findNextEvent(around, o, 1) ? &o : nullptr;
        }
        if (n != nullptr) {
            const int cO = n->getChnlID();
            const int q = n->getFirstPeakLocatn();
            const double D = (q - S) + sh[cE] - sh[cO];
            if (D > I18) {
                const int m = static_cast<int>((q + S) * 0.5 + 0.500001);
                const double v = getValue(cE, m);
                const int m2 = static_cast<int>((m + S) * 0.5 + 0.500001);
                if (v > hS && m2 < m && getValue(cO, m) == 0) {
                    setValue(cE, m2, 0.8000001 * v);
                    m_traces[cE]->replaceWithParabola(m2, m, 0.0);
                    samplesChanged(cE, m2, m);
                    // Only the after side counts.
                    if (e.getStartScan() <= dataEndPnt)
                        ++count;
                }
            }
        }
        // Asking the walk's next events may change how the walk keeps them: the event it showed
        // is then found again, as after an edit.
        if (askedAfter || editCount() != peekedAt || np == nullptr) {
            found = walk.next();
        } else {
            found = np;
            walk.advance();
        }
    }
    return count;
}

} // namespace callplug
