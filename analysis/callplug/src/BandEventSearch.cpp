// BandEventSearch.cpp -- how the well walks its channels as band events: per channel and merged, in
// either direction, the overlap test, and the events between two called bases.
#include <callplug/ZQBandEventList.h>
#include <callplug/ZQCapSequen.h>

#include <algorithm>

namespace callplug {

namespace {
// Searches that move past what they reject end after this many rejections at most, whatever the
// data; each rejection moves one channel past an event, so a real walk needs far fewer.
int searchLimit(int scans, int chnls)
{
    return std::max(scans, 1) * std::max(chnls, 1) + 4;
}
} // namespace

bool ZQCapSequen::findNextEvent(int c, int scan, ZQBandEvent& E) const
{
    if (c < 0 || c >= m_numChnls || scan > m_signalEndPnt)
        return false;
    scan = std::max(scan, 0);
    const tracekit::ZQTrace& t = *m_traces[c];
    while (scan <= m_signalEndPnt && scan < m_numScans && !t.scanIsMaximum(scan))
        ++scan;
    return findChannelEvent(c, scan, E);
}

bool ZQCapSequen::nextEventForward(int* pos, ZQBandEvent& E) const
{
    if (!findNextEvent(pos, E, 1))
        return false;
    pos[static_cast<int>(E.getChnlID())] = E.getLastPeakLocatn() + 1;
    return true;
}

bool ZQCapSequen::findNextEvent(int* pos, ZQBandEvent& E, int dir) const
{
    const int S0 = m_signalStartPnt, S1 = std::min(m_signalEndPnt, m_numScans - 1);
    dir = dir >= 0 ? 1 : -1;
    int best = dir == 1 ? S1 : S0;
    int bestChnl = -1;
    auto inside = [&](int p) { return p > S0 && p < S1; };
    for (int c = 0; c < m_numChnls && c < 4; ++c) {
        const tracekit::ZQTrace& t = *m_traces[c];
        int p = pos[c];
        // Inside a run whose peak is already behind the position: go on to the end of that run.
        if (inside(p) && t[p] > 0 && t[p - dir] > 0) {
            bool passed = false;
            for (int q = p - dir; inside(q) && t[q] > 0; q -= dir)
                if (t.scanIsMaximum(q)) {
                    passed = true;
                    break;
                }
            if (passed)
                while (inside(p) && t[p] > 0)
                    p += dir;
        }
        if (p < S0 || p > S1)
            continue;
        // A maximum among samples at or below 0 is no band's peak: the event found from it would be
        // the one after it, which searching backwards lies behind the start.
        while (p >= S0 && p <= S1 && !(t.scanIsMaximum(p) && t[p] > 0))
            p += dir;
        if (p < S0 || p > S1)
            continue;
        ZQBandEvent F;
        if (!findChannelEvent(c, p, F))
            continue;
        const int peak = dir == 1 ? F.getFirstPeakLocatn() : F.getLastPeakLocatn();
        if (peak * dir < best * dir) {
            best = peak;
            bestChnl = c;
        }
    }
    return bestChnl >= 0 && findChannelEvent(bestChnl, best, E);
}

bool ZQCapSequen::findNextHighEvent(const int* pos, ZQBandEvent& E, double level, int dir) const
{
    int p[4] = {pos[0], pos[1], pos[2], pos[3]};
    for (int tries = searchLimit(m_numScans, m_numChnls); tries > 0; --tries) {
        if (!findNextEvent(p, E, dir))
            return false;
        if (E.getMaxHeight() >= level)
            return true;
        p[static_cast<int>(E.getChnlID())] = dir == 1 ? E.getEndScan() + 1 : E.getStartScan() - 1;
    }
    return false;
}

bool ZQCapSequen::eventIsOverlapping(const ZQBandEvent& E) const
{
    const int c = E.getChnlID();
    const int s = E.getStartScan(), e = E.getEndScan();
    const int fp = E.getFirstPeakLocatn(), lp = E.getLastPeakLocatn();
    if (c < 0 || c >= m_numChnls)
        return false;
    const tracekit::ZQTrace& own = *m_traces[c];
    auto valid = [&](int x) { return x >= 0 && x < m_numScans; };
    for (int k = 0; k < m_numChnls; ++k) {
        if (k == c)
            continue;
        const tracekit::ZQTrace& t = *m_traces[k];
        for (int x = std::max(s, 0); x <= fp - 1 && valid(x); ++x)
            if (t.scanIsMaximum(x) && t[x] <= own[x])
                return true;
        for (int x = std::max(fp, 0); x <= lp && valid(x); ++x)
            if (t.scanIsMaximum(x) || t[x] >= own[x])
                return true;
        for (int x = std::max(lp + 1, 0); x <= e - 1 && valid(x); ++x)
            if (t.scanIsMaximum(x) && t[x] <= own[x])
                return true;
        // Maxima of the other channel hidden beside a valley of it inside the event.
        for (int x = std::max(s, 1); x <= e && x < m_numScans - 1; ++x) {
            if (!(t.scanIsMinimum(x) && t[x] > 0))
                continue;
            if (x >= fp) {
                if (x <= lp)
                    return true;
                for (int y = x; y > 1 && t[y] != 0; --y)
                    if (t.scanIsMaximum(y)) {
                        if (y <= lp || own[y] >= t[y])
                            return true;
                        break;
                    }
            } else {
                for (int y = x; y < m_signalEndPnt && y < m_numScans && t[y] != 0; ++y)
                    if (t.scanIsMaximum(y)) {
                        if (y >= fp || own[y] >= t[y])
                            return true;
                        break;
                    }
            }
        }
        // An event of the other channel that encloses this one.
        if (s < 1 || e >= m_numScans - 1)
            continue;
        const bool atStart = t[s] > 0, atEnd = t[e] > 0;
        if (!atStart && !atEnd)
            continue;
        bool check = atStart && atEnd;
        if (!check) {
            const int from = atStart ? fp + 1 : s;
            const int to = atStart ? e : lp - 1;
            for (int x = from; x <= to && valid(x); ++x) {
                if (!(t[x] > 0))
                    break;
                if (t.scanIsMaximum(x)) {
                    check = true;
                    break;
                }
            }
        }
        ZQBandEvent F;
        if (check && findChannelEvent(k, s, F) && F.getFirstPeakLocatn() < fp && F.getLastPeakLocatn() > lp)
            return true;
    }
    return false;
}

bool ZQCapSequen::findHighIsolatedSingleEvent(ZQBandEvent& E, double threshold, int start, int dir) const
{
    int p[4] = {start, start, start, start};
    for (int tries = searchLimit(m_numScans, m_numChnls); tries > 0; --tries) {
        if (!findNextEvent(p, E, dir))
            return false;
        if (!eventIsOverlapping(E) && E.getNumPeaks() == 1 && E.getPeakHeight(0) >= threshold)
            return true;
        p[static_cast<int>(E.getChnlID())] =
            dir == 1 ? E.getLastPeakLocatn() + 1 : E.getFirstPeakLocatn() - 1;
    }
    return false;
}

bool ZQCapSequen::findNextGoodEvent(int start, double lo, double hi, int flag, ZQBandEvent& E) const
{
    int p[4] = {start, start, start, start};
    for (int tries = searchLimit(m_numScans, m_numChnls); tries > 0; --tries) {
        if (!findNextEvent(p, E, 1))
            return false;
        if (!eventIsOverlapping(E) && E.isGoodEvent(lo, hi, flag))
            return true;
        p[static_cast<int>(E.getChnlID())] = E.getEndScan() + 1;
    }
    return false;
}

bool ZQCapSequen::eventsInGap(double lo, double hi, ZQBandEventList& out, bool cutAtHi) const
{
    bool any = false;
    for (int c = 0; c < m_numChnls; ++c) {
        int scan =
            std::clamp(static_cast<int>(lo + 1.0), m_signalStartPnt, std::max(dataEndPnt, m_signalStartPnt));
        ZQBandEvent F;
        while (findNextEvent(c, scan, F)) {
            if (F.getFirstPeakLocatn() >= hi)
                break;
            if (F.getLastPeakLocatn() >= hi) {
                if (cutAtHi) {
                    while (F.getLastPeakLocatn() >= hi && F.getNumPeaks() > 1)
                        F.truncatLastPeak();
                    out.addEvent(F);
                    any = true;
                }
                break;
            }
            out.addEvent(F);
            any = true;
            scan = std::max(F.getLastPeakLocatn() + 1, scan + 1);
        }
    }
    return any;
}

bool ZQCapSequen::findEventsInGap(double lo, double hi, ZQBandEventList& out) const
{
    return eventsInGap(lo, hi, out, true);
}

bool ZQCapSequen::findEventsInGapIncludingPartial(double lo, double hi, ZQBandEventList& out) const
{
    return eventsInGap(lo, hi, out, false);
}

int ZQCapSequen::getEndOfNthEvent(int n) const
{
    if (n < 0)
        return m_signalStartPnt;
    int p[4] = {m_signalStartPnt, m_signalStartPnt, m_signalStartPnt, m_signalStartPnt};
    ZQBandEvent E;
    for (int k = 0; k < n; ++k) {
        if (!findNextEvent(p, E, 1))
            return -1;
        p[static_cast<int>(E.getChnlID())] = E.getEndScan() + 1;
    }
    return E.getEndScan();
}

} // namespace callplug
