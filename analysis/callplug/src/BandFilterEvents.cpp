// BandFilterEvents.cpp -- the band filter proper and its event-level repairs: dips cut into single
// bands, covered and residual cross-talk events, deep dips, comb-like events, restoring wrongly removed
// events, and writing the result back.
#include <callplug/adapter/ZQCapSequen.h>

#include "ChannelRunHeight.h"
#include "RunWalk.h"
#include "EventPosition.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace callplug {

namespace {
// The tent of a dip repair: apex v at m rising from a and falling to b; samples are only raised.
void raiseTent(ZQCapSequen& well, int c, int a, int m, int b, double v)
{
    for (int t = a; t <= m; ++t) {
        const double y = (t - a + 1) * v / (m - a + 1);
        if (well.getValue(c, t) < y)
            well.setValue(c, t, y);
    }
    for (int t = m + 1; t <= b; ++t) {
        const double y = (b - t + 1) * v / (b - m + 1);
        if (well.getValue(c, t) < y)
            well.setValue(c, t, y);
    }
}
#ifndef NDEBUG
bool sameEvent(const ZQBandEvent& a, const ZQBandEvent& b)
{
    if (a.getStartScan() != b.getStartScan() || a.getEndScan() != b.getEndScan() ||
        a.getChnlID() != b.getChnlID() || a.getNumPeaks() != b.getNumPeaks() ||
        std::bit_cast<std::uint64_t>(a.getMaxHeight()) != std::bit_cast<std::uint64_t>(b.getMaxHeight()))
        return false;
    for (int k = 0; k < a.getNumPeaks(); ++k)
        if (a.getPeakLocatn(k) != b.getPeakLocatn(k))
            return false;
    return true;
}
#endif
} // namespace

bool ZQCapSequen::MexicanHatFilter(double a, double b)
{
    const auto order = traceOrder();
    orderTracesInIncreasingL1Norm();

    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int n = E - S + 1;
    std::vector<std::vector<double>> raw(static_cast<std::size_t>(m_numChnls));
    std::vector<double*> rawPtr;
    // The signal range of a channel, copied as one block.
    auto signal = [&](int c) { return getTrace(c).getSamples().getDataAddress(S); };
    for (int c = 0; c < m_numChnls; ++c) {
        if (n > 0)
            raw[c].assign(signal(c), signal(c) + n);
        rawPtr.push_back(raw[c].data());
    }
    bool ok = false;
    {
        ZQCapSequen temp(m_numChnls, n, rawPtr.data(), m_sampleRate);
        temp.refHeight = refHeight;
        temp.trippleMexicanHatFilter(a, b, refHeight);
        std::vector<double> w(static_cast<std::size_t>(n), 0.0);
        // A channel with too few clean bands to fit the width along the read (a short read may
        // have two) is too little signal to filter: the read fails here and is not called.
        ok = temp.modelingPeakWidth(w, n, 0.36000001);
        // The width basis depends on the length alone, and the classification steps' first width
        // fits usually ask for this one.
        widthBasis = std::move(temp.widthBasis);
        if (ok) {
            regularTrend(w.data(), n);
            for (int c = 0; c < m_numChnls; ++c)
                std::copy(signal(c), signal(c) + n, raw[c].begin());
            // One width profile for every channel: each kernel is computed once.
            ZQTraceSequen::HatKernels kernels;
            for (int c = 0; c < m_numChnls; ++c)
                getTrace(c).variableWidthMexicanHatFilter(w, S, E, refHeight, &kernels);
            repareGaps(rawPtr.data(), S, w);
        }
    }

    restoreTraceOrder(order);
    return ok;
}

void ZQCapSequen::regularTrend(double* w, int n)
{
    if (n < 1)
        return;
    const int m = static_cast<int>(std::max_element(w, w + n) - w);
    const double slope = m == 0 ? 0.0 : (w[m] - w[0]) / m;
    for (int i = m + 1; i < n; ++i)
        w[i] = w[m] + (i - m) * slope;
}

void ZQCapSequen::removeCoveredSmallEvents(double** raw, const std::vector<double>& w)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int chnls = std::min(m_numChnls, 4);
    const int S1 = std::min(E, m_numScans - 1);
    const double level = refHeight * 0.100001;
    // Whether a run holds a band peak, the scan the merged walk reaches an event at: a run without
    // one is no event.
    auto hasBandPeak = [&](const tracekit::ZQTrace& t, const ChannelRun& r) {
        for (int q = std::max(r.start, S); q <= std::min(r.end, S1); ++q)
            if (t.scanIsMaximum(q) && t[q] > 0)
                return true;
        return false;
    };
#ifndef NDEBUG
    // The low events the merged walk meets, which the channel walks below must meet alike. Walking
    // reads only, and a removal zeroes only its own run, so the list holds for the whole pass.
    std::vector<std::array<int, 3>> merged, walked;
    {
        int at[4] = {S, S, S, S};
        ZQBandEvent m;
        while (nextEventForward(at, m))
            if (!(m.getMaxHeight() > level))
                merged.push_back({static_cast<int>(m.getChnlID()), m.getStartScan(), m.getEndScan()});
    }
#endif
    // A removal zeroes its own run only, and the cover test reads the unfiltered copy, so each
    // channel's verdicts do not depend on the other channels' nor on the order of the channels.
    // Most runs are too high to be judged: their height is read in place, and only a low run is
    // made an event.
    ZQBandEvent e;
    for (int c = 0; c < chnls; ++c) {
        const tracekit::ZQTrace& trace = *m_traces[c];
        ChannelRun run;
        double height = 0.0;
        RunWalk runs(trace, S, E);
        while (runs.next(run, height)) {
            if (height > level || !hasBandPeak(trace, run))
                continue;
            e.set(run.start, run.end, static_cast<char>(c), trace);
#ifndef NDEBUG
            walked.push_back({c, run.start, run.end});
#endif
            const int k =
                static_cast<int>(w[static_cast<std::size_t>(e.getPeakLocatn(0) - S)] * 1.5000001 + 0.500001);
            const int from = e.getStartScan() - k, to = e.getEndScan() + k;
            if (from < S || to > E)
                continue;
            for (int d = 0; d < chnls; ++d) {
                if (d == c)
                    continue;
                bool covers = true;
                for (int t = from; t <= to && covers; ++t)
                    covers = raw[d][t - S] * 0.2000001 >= raw[c][t - S];
                if (covers) {
                    killEvent(e);
                    break;
                }
            }
        }
    }
#ifndef NDEBUG
    // The merged walk may meet a run twice (once per band peak past its last event peak).
    for (auto* list : {&merged, &walked}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    if (merged != walked)
        std::abort();
#endif
}

void ZQCapSequen::repareGaps(double** raw, int s0, const std::vector<double>& w)
{
    // Every repair below edits through setValue or reports its edit.
    EventScope indexed(*this);
    removeCoveredSmallEvents(raw, w);
    if (!mobilityModel || !mobilityModel->modelSpacingAndMobShift(*this, m_signalStartPnt, dataEndPnt))
        return;
    const ZQMobilShift& mm = *mobilityModel;
    const int chnls = std::min(m_numChnls, 4);
    auto rawAt = [&](int c, int t) { return raw[c][t - s0]; };
    int pos[4] = {m_signalStartPnt, m_signalStartPnt, m_signalStartPnt, m_signalStartPnt};
    // The look-ahead event is the search nextEventForward makes next, from the same positions:
    // while no repair has edited the samples since, it is the next current event. The two trade
    // places instead of copying their samples (an event has no move, so a swap made three copies).
    ZQBandEvent events[2];
    ZQBandEvent* current = &events[0];
    ZQBandEvent* ahead = &events[1];
    bool lookedAhead = false, aheadFound = false;
    unsigned long long aheadStamp = 0;
    for (;;) {
        if (lookedAhead && editCount() == aheadStamp) {
            if (!aheadFound)
                break;
#ifndef NDEBUG
            int fresh[4] = {pos[0], pos[1], pos[2], pos[3]};
            ZQBandEvent again;
            if (!nextEventForward(fresh, again) || !sameEvent(again, *ahead))
                std::abort();
#endif
            std::swap(current, ahead);
            pos[static_cast<int>(current->getChnlID())] = current->getLastPeakLocatn() + 1;
        } else if (!nextEventForward(pos, *current)) {
            break;
        }
        ZQBandEvent& A = *current;
        ZQBandEvent& B = *ahead;
        const int c = A.getChnlID();
        aheadFound = findNextEvent(pos, B, 1);
        aheadStamp = editCount();
        lookedAhead = true;
        if (aheadFound && B.getChnlID() == c) {
            const int L = A.getLastPeakLocatn();
            const double I = mm.calculateInterval(L);
            bool clean = true;
            for (int t = A.getEndScan(); t <= B.getStartScan() && clean; ++t)
                for (int d = 0; d < chnls; ++d)
                    if (getValue(c, t) < getValue(d, t))
                        clean = false;
            const int f = B.getFirstPeakLocatn();
            const bool apart =
                f - L > I * 1.65000001 || (A.getNumPeaks() == 1 && B.getNumPeaks() == 1 &&
                                           centroidPosition(B) - centroidPosition(A) > I * 1.4000001);
            if (clean && apart) {
                if (B.getStartScan() - A.getEndScan() < 6) {
                    const int m = static_cast<int>((f + L) * 0.5 + 0.500001);
                    const int a = static_cast<int>((m + L) * 0.5 + 0.500001);
                    const int b = static_cast<int>((f + L) * 0.500001 + 0.5);
                    const double vm = rawAt(c, m), va = rawAt(c, a), vb = rawAt(c, b);
                    // A dip of the unfiltered data is real and stays.
                    if (!(va * 0.90000001 >= vm && vb * 0.90000001 >= vm))
                        raiseTent(*this, c, a, m, b, vm);
                } else {
                    const int p = B.getStartScan() - 2, q = A.getEndScan() + 2;
                    const int m = static_cast<int>((p + q) * 0.5 + 0.500001);
                    const double vm = rawAt(c, m), vq = rawAt(c, q), vp = rawAt(c, p);
                    if (!(vq * 0.90000001 >= vm && vp * 0.90000001 >= vm)) {
                        setValue(c, m, vm);
                        m_traces[c]->replaceWithParabola(q, m, 0.0);
                        m_traces[c]->replaceWithParabola(m, p, 0.0);
                        samplesChanged(c, q, p);
                    }
                }
            }
        }
        if (A.getNumPeaks() == 2) {
            const int p1 = A.getFirstPeakLocatn(), p2 = A.getLastPeakLocatn();
            const int mid = static_cast<int>((p1 + p2) * 0.500001);
            if (p2 - p1 > mm.calculateInterval(mid) * 1.5000001) {
                const double v = rawAt(c, mid);
                bool otherHigh = false;
                for (int d = 0; d < chnls && !otherHigh; ++d)
                    for (int t = p1; t <= p2 && d != c; ++t)
                        if (rawAt(d, t) > v * 0.5000001) {
                            otherHigh = true;
                            break;
                        }
                if (!otherHigh && A.getMaxHeight() * 0.8000001 < v) {
                    const int a = static_cast<int>((mid + p1) * 0.500001);
                    const int b = static_cast<int>((mid + p2) * 0.500001);
                    if (!(rawAt(c, a) * 0.90000001 >= v && rawAt(c, b) * 0.90000001 >= v))
                        raiseTent(*this, c, a, mid, b, v);
                }
            }
        }
    }
}

void ZQCapSequen::deResidualXTalk(double level)
{
    const double T = refHeight * 0.700001;
    const double limit = m_signalStartPnt + 80.0 * m_approxPeakWidth;
    std::vector<double> xt;
    for (int c = 0; c < m_numChnls; ++c)
        xt.push_back(getTrace(c).getXTalkRatio());
    // B is read only after a search filled it, so one event serves the whole walk.
    ZQBandEvent A, B;
    for (int c = 0; c < m_numChnls; ++c) {
        int position = m_signalStartPnt;
        while (findChannelEvent(c, position, A)) {
            const bool beyond = position > limit;
            position = A.getEndScan() + 1;
            if (A.getMaxHeight() >= level && xt[c] <= 2.40001)
                continue;
            for (int k = 0; k < m_numChnls; ++k) {
                if (k == c || !findChannelEvent(k, A.getStartScan(), B))
                    continue;
                const double r = xt[c] / xt[k];
                const int len = A.getLength();
                const double m = len * 0.20001;
                const bool encloses = B.enclose(A);
                const bool kill = (encloses && B.getMaxHeight() * 0.5000001 > A.getMaxHeight()) ||
                                  (encloses && B.getMaxHeight() > T && r > 7.0001 && beyond) ||
                                  (B.getMaxHeight() > T && r > 20.0001 && B.getLength() >= len &&
                                   A.getStartScan() + m >= B.getStartScan() &&
                                   A.getEndScan() - m <= B.getEndScan() && beyond) ||
                                  (r > 30.00001 && A.getNumPeaks() == 2 && B.getNumPeaks() == 1 &&
                                   refHeight * 0.7200001 > A.getMaxHeight() &&
                                   B.getMaxHeight() * 0.6300001 > A.getMaxHeight() &&
                                   std::abs(A.getDipLocatnAfterPeak(0) - B.getFirstPeakLocatn()) <= 1);
                if (kill) {
                    getTrace(c).getRemovedEvents().push_back(A);
                    killEvent(A);
                    break;
                }
            }
        }
    }
}

void ZQCapSequen::splitMultiPeakEvents()
{
    const double H = refHeight;
    for (int c = 0; c < m_numChnls; ++c) {
        ZQBandEvent e;
        for (bool found = findChannelEvent(c, m_signalStartPnt, e); found;
             found = findChannelEvent(c, e.getEndScan() + 1, e)) {
            for (int k = e.getNumPeaks() - 2; k >= 0; --k) {
                const double lo = std::min(e.getPeakHeight(k), e.getPeakHeight(k + 1));
                const double hi = std::max(e.getPeakHeight(k), e.getPeakHeight(k + 1));
                const double d = e.getDipHeightAfterPeak(k);
                if (d < H * 0.010000001 ||
                    (d < lo * 0.4000001 && lo / hi > 0.750000001 && hi > H * 0.80000001) ||
                    (lo > H * 1.0000001 && d < H * 0.200000001))
                    setValue(c, e.getDipLocatnAfterPeak(k), 0.0);
            }
        }
    }
}

void ZQCapSequen::replaceNarrowMultiPeakEvents()
{
    auto combLike = [](const ZQBandEvent& ev) {
        return ev.getLowestDipHeight() / ev.getMaxHeight() >= 0.350001;
    };
    int pos[4] = {m_signalStartPnt, m_signalStartPnt, m_signalStartPnt, m_signalStartPnt};
    ZQBandEvent M;
    while (nextEventForward(pos, M)) {
        if (M.getNumPeaks() == 1)
            continue;
        ZQBandEvent P;
        int around[4];
        std::fill_n(around, 4, M.getFirstPeakLocatn() - 1);
        if (!findNextEvent(around, P, -1) || !combLike(M))
            continue;
        std::vector<ZQBandEvent> chain{M};
        ZQBandEvent N;
        bool closed = false;
        for (;;) {
            ZQBandEvent X;
            std::fill_n(around, 4, chain.back().getLastPeakLocatn() + 1);
            if (!findNextEvent(around, X, 1))
                return;
            if (X.getNumPeaks() == 1) {
                N = X;
                closed = true;
                break;
            }
            if (!combLike(X))
                break;
            chain.push_back(X);
        }
        if (!closed || chain.size() < 2)
            continue;
        const double spacing =
            (N.getPeakLocatn(0) - P.getPeakLocatn(0)) / static_cast<double>(chain.size() + 1) * 0.500001;
        if (std::all_of(chain.begin(), chain.end(),
                        [&](const ZQBandEvent& ev) { return ev.getWidthAtHalfHeight() <= spacing; }))
            for (const ZQBandEvent& ev : chain)
                replaceByGaussian(ev);
    }
}

void ZQCapSequen::replaceByGaussian(const ZQBandEvent& e)
{
    const int c = e.getChnlID();
    const double c0 = (e.getStartScan() + e.getEndScan()) * 0.5 + 0.00001;
    // 0.6006 turns the width at half height into the Gaussian's scale.
    const double s = e.getWidthAtHalfHeight() * 0.6006006006006006;
    for (int t = e.getStartScan(); t <= e.getEndScan(); ++t) {
        const double z = (t - c0) / s;
        setValue(c, t, e.getMaxHeight() * std::exp(-z * z));
    }
}

void ZQCapSequen::restoreRemovedEvents()
{
    const int chnls = std::min(m_numChnls, 4);
    bool any = false;
    for (int c = 0; c < chnls; ++c)
        any = any || !getTrace(c).getRemovedEvents().empty();
    if (!any || !mobilityModel ||
        !mobilityModel->modelSpacingAndMobShift(*this, m_signalStartPnt, dataEndPnt))
        return;
    const ZQMobilShift& mm = *mobilityModel;
    for (int c = 0; c < chnls; ++c) {
        auto& removed = getTrace(c).getRemovedEvents();
        while (!removed.empty()) {
            const ZQBandEvent e = removed.back();
            removed.pop_back();
            // An event of several peaks is never put back.
            if (e.getNumPeaks() != 1)
                continue;
            const double summit = e.getSummitLocatn();
            const double pos = summit - mm.calculateMobShift(summit, c);
            ZQBandEvent L, R;
            if (!findNeighbourEvent(pos, L, -1) || !findNeighbourEvent(pos, R, 1))
                continue;
            const double I = mm.calculateInterval(pos);
            const double lPos = L.getLastPeakLocatn() - mm.calculateMobShift(pos, L.getChnlID());
            const double rPos = R.getFirstPeakLocatn() - mm.calculateMobShift(pos, R.getChnlID());
            const double gap = rPos - lPos;
            const double where = (pos - lPos) / gap;
            if (e.getMaxHeight() / refHeight > 0.300001 && gap / I > 1.80001 && 0.400001 < where &&
                where < 0.599999)
                for (int t = e.getStartScan(); t <= e.getEndScan(); ++t)
                    if (t >= 0 && t < m_numScans)
                        setValue(c, t, e.getHeight(t));
        }
    }
}

bool ZQCapSequen::findNeighbourEvent(double pos, ZQBandEvent& out, int dir) const
{
    const ZQMobilShift& mm = model();
    bool found = false;
    double best = 0.0;
    ZQBandEvent ev;
    for (int k = 0; k < std::min(m_numChnls, 4); ++k) {
        if (!findShiftedEvent(k, pos, ev, dir))
            continue;
        const double key = (ev.getFirstPeakLocatn() - pos - mm.calculateMobShift(pos, k)) * dir;
        if (!found || key < best) {
            found = true;
            best = key;
            out = ev;
        }
    }
    return found;
}

bool ZQCapSequen::findShiftedEvent(int c, double pos, ZQBandEvent& out, int dir) const
{
    const int t = static_cast<int>(model().calculateMobShift(pos, c) + pos + 0.5);
    if (!findEventInDirection(c, t, out, dir))
        return false;
    if (dir > 0 && out.getFirstPeakLocatn() <= t)
        return findEventInDirection(c, out.getEndScan() + 1, out, dir);
    if (dir < 0 && out.getLastPeakLocatn() >= t)
        return findEventInDirection(c, out.getStartScan() - 1, out, dir);
    return true;
}

bool ZQCapSequen::findEventInDirection(int c, int t, ZQBandEvent& out, int dir) const
{
    const int S = m_signalStartPnt, E = std::min(m_signalEndPnt, m_numScans - 1);
    if (c < 0 || c >= m_numChnls || t < S || t > E)
        return false;
    const int d = dir >= 0 ? 1 : -1;
    while (t >= S && t <= E && !(getValue(c, t) > 0))
        t += d;
    if (t < S || t > E)
        return false;
    int s = t, e = t;
    while (s > S && getValue(c, s - 1) > 0)
        --s;
    while (e < E && getValue(c, e + 1) > 0)
        ++e;
    out.set(s, e, static_cast<char>(c), *m_traces[c]);
    return true;
}

void ZQCapSequen::writeBackToRawData()
{
    if (!rawData)
        return;
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    for (int c = 0; c < m_numChnls; ++c) {
        double* raw = rawData[c];
        // Outside the signal range and inside it in loops of their own, without a test per scan.
        const int a = std::clamp(S, 0, std::max(m_numScans, 0));
        const int b = std::clamp(E + 1, a, std::max(m_numScans, 0));
        std::fill(raw, raw + a, 0.0);
        for (int t = a; t < b; ++t)
            raw[t] *= 0.70001;
        std::fill(raw + b, raw + std::max(m_numScans, 0), 0.0);
        ZQBandEvent e;
        for (bool found = findChannelEvent(c, S, e); found;
             found = findChannelEvent(c, e.getEndScan() + 1, e))
            for (int t = e.getStartScan(); t <= e.getEndScan(); ++t)
                raw[t] += e.getHeight(t);
    }
}

} // namespace callplug
