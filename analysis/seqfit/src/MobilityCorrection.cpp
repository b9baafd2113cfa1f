// MobilityCorrection.cpp -- moving each channel's events by the modelled mobility shift, and the cuts and
// deletions of events that the band filter runs around it.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace seqfit {

namespace {

// Rounded half away from zero; a shift no trace could hold counts as none.
int roundShift(double m, int limit)
{
    if (!std::isfinite(m) || std::fabs(m) > limit)
        return 0;
    return static_cast<int>(std::lround(m));
}

// The latest run met on each channel and the scans it answers for. A run search from a scan inside
// a run settles on that run, and one from a scan before it settles on it when nothing between is
// positive: so the run found from q answers every search from min(q, its start) to its end, until
// its channel is written.
class KeptRuns {
public:
    template <class Find>
    const ZQBandEvent* from(int c, int scan, Find&& find)
    {
        const auto k = static_cast<std::size_t>(c);
        ZQBandEvent& run = runs[k];
        if (!(held[k] && reach[k] <= scan && scan <= run.getEndScan())) {
            held[k] = find(c, scan, run) != 0;
            reach[k] = std::min(scan, run.getStartScan());
        }
        return held[k] ? &run : nullptr;
    }
    void written(int c) { held[static_cast<std::size_t>(c)] = false; }

private:
    std::array<ZQBandEvent, 4> runs;
    std::array<int, 4> reach{};
    std::array<bool, 4> held{};
};

} // namespace

int ZQCapSequen::mobShiftCorrectn()
{
    if (rawSignalStartPnt == -1) {
        rawSignalStartPnt = signalStartPnt;
        rawSignalEndPnt = signalEndPnt;
    }
    {
        const WalkIndexScope indexed(*this);
        if (!modelSpacingAndMobShift())
            return 0;
    }
    shiftEventsByModel();
    return 1;
}

void ZQCapSequen::shiftEventsByModel()
{
    if (!mobilShift)
        return;
    const int chnls = std::min(numTraces, 4);
    for (int c = 1; c < chnls; ++c) {
        int scan = signalStartPnt;
        ZQBandEvent ev, more;
        for (long step = 0; step < walkLimit() && findFirstEvent(c, scan, ev); ++step) {
            const int k = roundShift(shiftAt(ev.getCentroid(), c), numData);
            const int a = ev.getStartScan();
            int b = ev.getEndScan();
            if (k == 0) {
                scan = b + 1;
                continue;
            }
            if (k < 0)
                while (findFirstEvent(c, b + 1, more) && more.getStartScan() - b <= 1 - k &&
                       more.getEndScan() > b)
                    b = more.getEndScan();
            traces[c].shift(a, b, -k);
            scan = b + 1 + (k < 0 ? -k : 0);
        }
    }
    if (chnls < 2)
        return;
    int lo = traces[1].getSignalStartPnt(), hi = traces[1].getSignalEndPnt();
    for (int c = 2; c < chnls; ++c) {
        lo = std::min(lo, traces[c].getSignalStartPnt());
        hi = std::max(hi, traces[c].getSignalEndPnt());
    }
    signalStartPnt = lo;
    setSignalEndPnt(hi);
}

void ZQCapSequen::splitMultiPeakEvents()
{
    const double nH = normalizedHeight;
    for (int c = 0; c < numTraces && c < 4; ++c) {
        int scan = signalStartPnt;
        ZQBandEvent ev;
        for (long step = 0; step < walkLimit() && findFirstEvent(c, scan, ev); ++step) {
            scan = ev.getEndScan() + 1;
            for (int i = ev.getNumPeaks() - 2; i >= 0; --i) {
                const double hi = std::max(ev.getPeakHeight(i), ev.getPeakHeight(i + 1));
                const double lo = std::min(ev.getPeakHeight(i), ev.getPeakHeight(i + 1));
                const double dip = ev.getDipHeightAfterPeak(i);
                if ((dip < 0.4000001 * lo && lo / hi > 0.750000001 && hi > 0.80000001 * nH) ||
                    (lo > 1.0000001 * nH && dip < 0.200000001 * nH) || dip < 0.010000001 * nH)
                    put(c, ev.getDipLocatnAfterPeak(i), 0.0);
            }
        }
    }
}

int ZQCapSequen::splitMultiPeakEventsUsingSpacing()
{
    if (!mobilShift)
        return 0;
    const double nH = normalizedHeight;
    int count = 0;
    for (int c = 0; c < numTraces && c < 4; ++c) {
        int scan = signalStartPnt;
        ZQBandEvent ev, before, after;
        for (long step = 0; step < walkLimit() && findFirstEvent(c, scan, ev); ++step) {
            scan = ev.getEndScan() + 1;
            const int n = ev.getNumPeaks();
            const bool counts = ev.getStartScan() <= seqEndPnt;
            if (n == 2) {
                const double hi = std::max(ev.getPeakHeight(0), ev.getPeakHeight(1));
                const double lo = std::min(ev.getPeakHeight(0), ev.getPeakHeight(1));
                if (!(lo / hi > 0.750000001))
                    continue;
                const double I = intervalAt(ev.getCentroid());
                auto within = [&](double v, double a, double b) { return a * I < v && v < b * I; };
                const double first = ev.getFirstPeakLocatn(), last = ev.getLastPeakLocatn();
                // The tests of the event alone come before the walks to its neighbours (all of them
                // pure, so their order changes no answer).
                if (!within(last - first, 0.40000001, 1.00000001) || !(lo > 0.80000001 * nH) ||
                    !(ev.getDipHeightAfterPeak(0) < 0.750000001 * lo))
                    continue;
                Cursors cur;
                cur.fill(ev.getStartScan() - 1);
                if (!findNextEvent(cur, before, -1))
                    continue;
                cur.fill(ev.getEndScan() + 1);
                if (!findNextEvent(cur, after, 1))
                    continue;
                const double pLast = before.getLastPeakLocatn(), nFirst = after.getFirstPeakLocatn();
                if (within(nFirst - first, 1.40000001, 2.10000001) &&
                    within(last - pLast, 1.40000001, 2.10000001) && before.getChnlID() != c &&
                    after.getChnlID() != c && within(nFirst - pLast, 2.10000001, 3.10000001)) {
                    put(c, ev.getDipLocatnAfterPeak(0), 0.0);
                    count += counts;
                }
            } else if (n > 3) {
                for (int i = 1; i <= n - 3; ++i) {
                    const double dip = ev.getDipHeightAfterPeak(i);
                    if (dip < ev.getDipHeightAfterPeak(i - 1) && dip < ev.getDipHeightAfterPeak(i + 1)) {
                        put(c, ev.getDipLocatnAfterPeak(i), 0.0);
                        count += counts;
                    }
                }
            }
        }
    }
    return count;
}

void ZQCapSequen::deResidualXTalk(double maxHeight)
{
    // Only the walked channel is written (by a kill): the other channels' runs are kept.
    KeptRuns runs;
    auto find = [this](int c, int scan, ZQBandEvent& run) { return findFirstEvent(c, scan, run); };
    for (int c = 0; c < numTraces && c < 4; ++c) {
        int scan = signalStartPnt;
        ZQBandEvent ev;
        for (long step = 0; step < walkLimit() && findFirstEvent(c, scan, ev); ++step) {
            scan = ev.getEndScan() + 1;
            if (!(ev.getMaxHeight() < maxHeight))
                continue;
            // A run enclosing the event is at least as high as it at the event's start.
            const int S = ev.getStartScan();
            for (int i = 0; i < numTraces && i < 4; ++i) {
                if (i == c || ev.getHeight(S) > sample(i, S))
                    continue;
                const ZQBandEvent* other = runs.from(i, S, find);
                if (other && other->enclose(ev) && ev.getMaxHeight() < 0.5000001 * other->getMaxHeight()) {
                    killEvent(ev);
                    runs.written(c);
                    break;
                }
            }
        }
    }
}

int ZQCapSequen::deLowOverlappingBands(double maxHeight, int useShift)
{
    const bool shifted = useShift && mobilShift;
    int count = 0;
    // Only the walked channel is written (by a kill): the other channels' runs are kept.
    KeptRuns runs;
    auto find = [this](int c, int scan, ZQBandEvent& run) { return findFirstEvent(c, scan, run); };
    for (int c = 0; c < numTraces && c < 4; ++c) {
        int scan = signalStartPnt;
        ZQBandEvent ev;
        for (long step = 0; step < walkLimit() && findFirstEvent(c, scan, ev); ++step) {
            scan = ev.getEndScan() + 1;
            const double h = ev.getMaxHeight();
            if (!(h < maxHeight))
                continue;
            const int s = ev.getSummitLocatn();
            // The model's shifts at the summit, each taken once.
            const double mC = shifted ? shiftAt(s, c) : 0.0;
            const int shC = shifted ? roundShift(mC, numData) : 0;
            const bool onePeak = ev.getNumPeaks() == 1;
            const int peak = onePeak ? ev.getPeakLocatn(0) : 0;
            int coverL = 0, coverR = 0;
            bool kill = false;
            for (int i = 0; i < numTraces && i < 4 && !kill; ++i) {
                if (i == c)
                    continue;
                const double mI = shifted ? shiftAt(s, i) : 0.0;
                const double d = shifted ? mC - mI : 0.0;
                const int at = s - roundShift(std::trunc(0.5 + d), numData);
                // The run found from s encloses h at `at` only where the trace is at least h there.
                if (sample(i, at) >= h) {
                    const ZQBandEvent* x = runs.from(i, s, find);
                    if (x && x->enclose(h, at) && h < 0.5000001 * x->getMaxHeight()) {
                        kill = true;
                        break;
                    }
                }
                if (!onePeak)
                    continue;
                const int shI = shifted ? roundShift(mI, numData) : 0;
                const int a = ev.getStartScan() - shC, b = ev.getEndScan() - shC;
                const int p = peak - shC + shI;
                const double tall = h / 0.5000001;
                // A neighbour's extent is tested before its peak height, which walks its samples.
                if (const ZQBandEvent* l = runs.from(i, p - 1, find)) {
                    const int le = l->getEndScan() - shI, ls = l->getStartScan() - shI;
                    const bool into = a <= le && le < b, around = ls <= a && b <= le;
                    if ((into || around) && l->getLastPeakHeight() > tall) {
                        coverL = std::max(coverL, le - a + 1);
                        if (around)
                            coverR = std::max(coverR, b - ls + 1);
                    }
                }
                if (const ZQBandEvent* r = runs.from(i, p + 1, find)) {
                    const int rs = r->getStartScan() - shI;
                    if (a < rs && rs <= b && r->getFirstPeakHeight() > tall)
                        coverR = std::max(coverR, b - rs + 1);
                }
            }
            if (!kill && coverL > 0 && coverR > 0 &&
                coverL + coverR > static_cast<int>(ev.getLength() * static_cast<double>(0.400001f)))
                kill = true;
            if (kill) {
                killEvent(ev);
                runs.written(c);
                count += ev.getStartScan() <= seqEndPnt;
            }
        }
    }
    return count;
}

} // namespace seqfit
