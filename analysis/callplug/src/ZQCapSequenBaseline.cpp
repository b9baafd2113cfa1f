// ZQCapSequenBaseline.cpp -- procedure 0: baseline subtraction, the trimming of the common signal
// range and the first estimate of the peak width.
#include <callplug/adapter/ZQCapSequen.h>

#include "LocalExtrema.h"
#include "ScanCount.h"

#include <callkernel/BigTail.h>
#include <callkernel/EndingHump.h>
#include <callkernel/HighTail.h>
#include <callkernel/LowEarlyStretch.h>
#include <callkernel/PrimerGap.h>
#include <callkernel/PrimerResidual.h>
#include <callkernel/SignalStart.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug {

namespace {

using detail::kLargest;
// These two seed the running minima and maxima below, so that the first channel's value replaces
// them whatever it is.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

using detail::trunc;

// Sample i of a trace, the nearest sample outside the array.
double sampleAt(const tracekit::ZQTrace& t, int i)
{
    // An index of -1 reads sample 0 and an index of n reads sample n - 1, so a caller may ask for
    // both neighbours of an edge scan. An empty trace reads as 0.
    const int n = t.getNumData();
    return n == 0 ? 0.0 : t[std::clamp(i, 0, n - 1)];
}

// Smooths in each channel of W only the scans the end detection reads afterwards: those of the
// common range, and of the channel's own range with one neighbour either side (its baseline reads
// them). A scan whose whole window lies inside the smoothed part gets the value a whole-trace
// smoothing gives it, so the part reaches half a window further out on each side.
void smoothReadScans(ZQCapSequen& W, int window)
{
    // A window of 24 scans gives a reach of 11. The floor of 0 covers windows shorter than 4
    // scans.
    const int reach = std::max(window / 2 - 1, 0);
    for (int c = 0; c < W.getNumChnls(); ++c) {
        ZQTraceSequen& t = W.getTrace(c);
        const int lo = std::min(W.getSignalStartPnt(), t.getSignalStartPnt()) - 1;
        const int hi = std::max(W.getSignalEndPnt(), t.getSignalEndPnt()) + 1;
        const int first = std::max(lo - reach, 0), last = std::min(hi + reach, t.getNumData() - 1);
#ifndef NDEBUG
        // Debug builds smooth a full copy as well and compare the scans read later bit for bit, so
        // a change to the reach or to smoothScans that alters even the last digit stops here.
        ZQTraceSequen whole(t.getNumData());
        for (int i = 0; i < t.getNumData(); ++i)
            whole[i] = t[i];
        whole.smoothing(window, 0);
#endif
        t.smoothScans(first, last, window);
#ifndef NDEBUG
        for (int i = std::max(lo, 0); i <= std::min(hi, t.getNumData() - 1); ++i)
            assert(std::memcmp(&t[i], &whole[i], sizeof(double)) == 0);
#endif
    }
}

} // namespace

// The order is remembered as the addresses of the traces, so it can be put back only while the
// same trace objects are still held in m_traces.
std::vector<const tracekit::ZQTrace*> ZQCapSequen::traceOrder() const
{
    std::vector<const tracekit::ZQTrace*> order;
    for (const auto& t : m_traces)
        order.push_back(t.get());
    return order;
}

// Settles the places from the front, swapping the wanted trace into place i and searching only
// from i on. With A, B, C wanted and C, A, B held, the first swap gives A, C, B and the second A,
// B, C. A remembered trace that is no longer held is passed over.
void ZQCapSequen::restoreTraceOrder(const std::vector<const tracekit::ZQTrace*>& order)
{
    for (std::size_t i = 0; i < order.size() && i < m_traces.size(); ++i)
        for (std::size_t j = i; j < m_traces.size(); ++j)
            if (m_traces[j].get() == order[i]) {
                std::swap(m_traces[i], m_traces[j]);
                break;
            }
}

// Both comparisons are strict, so no scan of a flat stretch counts. The first and last samples do
// not count either, because the clamped neighbour there is the sample itself.
bool ZQCapSequen::strictMin(int c, int i) const
{
    const tracekit::ZQTrace& t = *m_traces[c];
    return sampleAt(t, i) < sampleAt(t, i - 1) && sampleAt(t, i) < sampleAt(t, i + 1);
}

// Works on the samples in place and narrows the common range step by step. Each step starts from
// the samples and range the one before it left, so the order matters. Only the first two tests
// come before any change: a false from further down leaves the samples and the range partly
// processed.
bool ZQCapSequen::baselineRemove()
{
    const double r = m_sampleRate;
    if (m_signalStartPnt < 0 || m_signalEndPnt >= m_numScans || m_signalStartPnt > m_signalEndPnt)
        return false;
    // With 2 scans per second, at least 300 scans must follow the start.
    if (m_signalStartPnt + 150 * r > m_numScans)
        return false;
    deAnomalousHighPk();
    deSinglePntDip();
    cleaning(0.0, true);
    smoothByRegion();
    deLowBackground();
    dePrimer();
    // The result is kept for markTheEnds, which is asked to treat the start as well only if no
    // start was found here.
    const bool started = detectSignalStart();
    deBigTail();
    bool found = detectStartOfEndingHump();
    deBaseline(50);
    if (!found) {
        // The second search takes its levels from the low samples, so it runs only after the
        // baseline has been subtracted. The baseline is then taken again, since the end may have
        // moved.
        found = detectStartOfEndingHump2();
        deBaseline(50);
    }
    deAnomalousHighPk();
    deAnomalousNegativePeaks(false);
    if (!found)
        markTheEnds(!started);
    if (150 * r > m_signalEndPnt - m_signalStartPnt)
        return false;
    deAnomalousHighPk();
    cleaning(0.0, true);
    dePrimer();
    // The test above lets through a signal of 150 s, which may hold fewer than two baseline windows
    // of 50 (a short read whose end was cut back): it takes as many windows as it holds.
    bool lifted = deBaseline(50);
    // Tries 49, 48 and so on down to 1, and stops at the first count that every channel accepts.
    for (int m = 49; !lifted && m > 0; --m)
        lifted = deBaseline(m);
    if (!lifted)
        return false;
    deAnomalousHighPk();
    deAnomalousNegativePeaks(false);
    // From here on m_approxPeakWidth is at least 3. The flat-end, common-hump, smoothed-copy and
    // quiet-region steps measure their lengths in it, so they have to come after this call.
    estimatePeakWidth();
    fixScar();
    dePrimerResidual();
    deGapAfterPrimer();
    deFlatEnds();
    deHightTail();
    deLowFewPeaksBeforeMax();
    deHighPeaksAtStart();
    for (int c = 0; c < m_numChnls; ++c)
        getTrace(c).levelFirstBlock();
    delLowTail();
    cutCommonEndingHump();
    trimTailEnd();
    detectEndOnSmoothedCopy();
    skipInitialQuietRegion();
    // Both ends are read before either setter runs, so nothing the first setter does can change
    // the value handed to the second.
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    setSignalStartPnt(S);
    // Through this class's setter a smaller end also pulls dataEndPnt down. A larger end set later
    // does not raise it again while it is positive.
    setSignalEndPnt(E);
    return true;
}

// With a peak width of 6, a count of 50 gives 50 * 12.0006, or 600 scans. Before the width is
// known, 5 s stand for one unit: at 2 scans per second that is 10 * 50 = 500 scans.
int ZQCapSequen::baselineWindowScans(int m) const
{
    const int pw = m_approxPeakWidth;
    return pw > 0 ? trunc(m * std::max(2.0001 * pw, 10.0) + 0.5) : trunc(5 * m_sampleRate) * m;
}

// Without a peak width the channels get the bare count m and a false flag. With one they get a
// length in scans and a true flag. The first channel that refuses ends the loop, so the channels
// after it are not visited in that call.
bool ZQCapSequen::deBaseline(int m)
{
    const int pw = m_approxPeakWidth;
    double f = 2.0001 * pw;
    int window = m;
    bool flag = false;
    if (pw > 0) {
        // The floor of 10 scans takes effect for peak widths up to 4, since 2.0001 * 4 is about 8.
        // A width of 5 already gives 10.0005.
        f = std::max(f, 10.0);
        window = trunc(m * f + 0.5);
        flag = true;
    }
    // The limit is counted from the common start: a peak width of 6 puts it 4200 scans further on.
    const int limit = m_signalStartPnt + trunc(350 * f + 0.5);
    for (int c = 0; c < m_numChnls; ++c)
        if (!getTrace(c).deBaseline(window, limit, flag))
            return false;
    return true;
}

namespace {

// Hands each window of the anomalous-peak search over t's own range, in order, to visit(from, to),
// until visit answers false.
template <class Visit>
void forEachHighPkWindow(const ZQTraceSequen& t, Visit visit)
{
    const int s0 = t.getSignalStartPnt(), e0 = t.getSignalEndPnt();
    if (s0 < 0 || e0 >= t.getNumData() || s0 > e0)
        return;
    // Each window spans a fifth of the range and moves on by just under four fifths of itself, so
    // neighbours overlap and a peak cut by one edge can lie whole in the next window. For the
    // range 0..1000 the windows are 0..200, 159..359 and so on, the last one clipped at 1000.
    // Without the floor of 1, a w of 0 or 1 would give an advance of 0 and the loop would not end.
    const int w = trunc((e0 - s0) * 0.200000001);
    // A window too short to advance is the whole range once.
    const int advance = std::max(1, trunc(w * 0.799999f));
    for (int from = s0;; from += advance) {
        const int to = std::min(from + w, e0);
        if (!visit(from, to) || to >= e0)
            return;
    }
}

// Whether some window of some channel holds an anomalous peak on the samples as they are.
bool holdsAnomalousHighPk(ZQCapSequen& W)
{
    std::vector<ZQTraceSequen::AnomalousPeak> list;
    bool found = false;
    for (int c = 0; c < W.getNumChnls() && !found; ++c)
        forEachHighPkWindow(W.getTrace(c), [&](int from, int to) {
            // Only the number of peaks matters here. The first hit makes the visitor answer false,
            // which ends the windows, and then found ends the loop over the channels.
            found = W.getTrace(c).deAnomalousHighPk(from, to, list) > 0;
            return !found;
        });
    return found;
}

} // namespace

void ZQCapSequen::deAnomalousHighPk()
{
    // A channel is scaled only where its own search finds a peak, and the search reads that
    // channel alone: when no channel's windows hold one, every order leaves the samples as they
    // are, and the channels need not be ordered by height (a pass over every channel).
    if (!holdsAnomalousHighPk(*this))
        return;
    // Sorting by height rearranges m_traces itself, so during the loop c is a rank by height and
    // not the caller's channel number. The saved order has to be put back before returning, or
    // every later step would read the channels under the wrong index.
    const auto order = traceOrder();
    orderTracesInDecreasingMaxHeight();
    for (int c = 0; c < m_numChnls; ++c) {
        ZQTraceSequen& t = getTrace(c);
        forEachHighPkWindow(t, [&](int from, int to) {
            std::vector<ZQTraceSequen::AnomalousPeak> list;
            // The search runs afresh for each window, on samples that earlier windows and higher
            // channels may already have scaled. Collecting every peak of every channel first would
            // scale some of them twice.
            t.deAnomalousHighPk(from, to, list);
            for (auto peak : list) {
                // The peak is a copy of the list entry, so widening its bounds to the whole peak
                // leaves the list alone.
                t.extendBoundaries(peak.a, peak.b, kLargest);
                scaleDownPeak(c, peak.a, peak.b, peak.level);
            }
            return true;
        });
    }
    restoreTraceOrder(order);
}

// Multiplies all channels by the same factor at each scan, so their proportions there are kept
// while channel c's top comes down to level. The factor runs in a straight line from 1 at a to the
// ratio at the top and back to 1 at b, which leaves no step at the edges. With a top of 1000 at
// scan 110, a level of 400 and bounds 100..120, the factor is 0.7 at 105, 0.4 at 110 and 0.7 at
// 115.
void ZQCapSequen::scaleDownPeak(int c, int a, int b, double level)
{
    a = std::max(a, 0);
    b = std::min(b, m_numScans - 1);
    if (a >= b)
        return;
    const ZQTraceSequen& t = getTrace(c);
    int p = a;
    for (int i = a + 1; i <= b; ++i)
        if (t[i] > t[p])
            p = i;
    const double top = t[p];
    // Without this test a peak already below the level would be scaled up.
    if (!(top > level && level > 0))
        return;
    const double ratio = level / top;
    for (int i = a; i <= b; ++i) {
        double factor;
        // A top on the first scan would divide by zero, so it takes the ratio directly. A top on
        // the last scan needs no such care, because the falling branch is then not reached.
        if (i <= p)
            factor = p == a ? ratio : 1.0 + (ratio - 1.0) * (i - a) / (p - a);
        else
            factor = ratio + (1.0 - ratio) * (i - p) / (b - p);
        for (int k = 0; k < m_numChnls; ++k)
            setValue(k, i, getValue(k, i) * factor);
    }
}

void ZQCapSequen::smoothByRegion()
{
    for (int c = 0; c < m_numChnls; ++c)
        getTrace(c).smoothByRegion(0);
}

void ZQCapSequen::deLowBackground()
{
    const auto [start, end] =
        callkernel::plateauUnion(m_numChnls, m_signalStartPnt, m_signalEndPnt,
                                 [this](int c, int& a, int& b) { getTrace(c).findPlateauRegion(a, b); });
    setSignalStartPnt(start);
    setSignalEndPnt(end);
}

// Looks in the first 40 % of the range for a stretch where all channels are high at once, and
// moves the start behind it. In a range of 10000 scans, p40 lies 4000 scans after the start and
// p20 2000.
void ZQCapSequen::dePrimer()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int L = E - S + 1;
    const int p40 = S + trunc(L * 0.400001f);
    const int p20 = S + trunc((p40 - S) * 0.5);
    std::vector<double> level(static_cast<std::size_t>(m_numChnls));
    // Every scan read below lies in S..p40; when that is inside the samples, they are read as they
    // are, and the clamped reader stays for other ranges.
    bool direct = S >= 0;
    for (int c = 0; c < m_numChnls; ++c)
        direct = direct && p40 < m_traces[c]->getNumData();
    for (int c = 0; c < m_numChnls; ++c) {
        ZQTraceSequen& t = getTrace(c);
        const double base = t.findNoiseLevel(p40);
        const double* d = t.getSamples().getDataAddress(0);
        const double top = direct
                               ? callkernel::primerLevel(S, p20, p40, [d](int i) { return d[i]; })
                               : callkernel::primerLevel(S, p20, p40, [&t](int i) { return sampleAt(t, i); });
        level[c] = callkernel::primerThreshold(base, top);
    }
    // A single channel at or below its threshold is enough to take a scan out of the run.
    auto allAbove = [&](int i) {
        for (int c = 0; c < m_numChnls; ++c)
            if (!((direct ? (*m_traces[c])[i] : sampleAt(*m_traces[c], i)) > level[c]))
                return false;
        return true;
    };
    bool inside = allAbove(S);
    int runStart = S, runEnd = -1, interruptions = 0;
    const int w = trunc(m_sampleRate * 25.00001f);
    for (int i = S + 1; i <= p40 && interruptions <= 30; ++i) {
        if (inside && !allAbove(i)) {
            ++interruptions;
            // At 2 scans per second w is 50, so a run ending at scan 3000 must have lasted 25
            // scans and one ending at scan 1200 only 10. The first run that is long enough is
            // taken, and the search gives up after 31 runs that were too short.
            inside = false;
            // A primer run must last longer the later it ends.
            if (i - runStart >= static_cast<double>(w) * i * 0.00016666666f) {
                runEnd = i - 1;
                break;
            }
        } else if (!inside && allAbove(i)) {
            inside = true;
            runStart = i;
        }
    }
    // A run still open at p40 has no end recorded and leaves the start where it was.
    if (runEnd < 0)
        return;
    // The bounds are carried from channel to channel, so each channel widens what the previous
    // ones left. The start becomes the furthest right end reached.
    int a = runStart, b = runEnd, start = S;
    for (int c = 0; c < m_numChnls; ++c) {
        getTrace(c).extendBoundaries(a, b, kLargest);
        start = std::max(start, b);
    }
    // A start that leaves less than two baseline windows of signal behind it ends no primer and
    // would lose the read: on raw counts the widened run can reach the end of the read, and near
    // scan 0 of a read shorter than the host's start the length asked falls to a few scans, which
    // four overlapping bands reach in plain signal.
    if (2 * baselineWindowScans(50) > E - start + 1)
        return;
    setSignalStartPnt(start);
}

// The earliest start among the channels decides, so no channel loses signal to a later one. The
// start moves only forward, and false means it stayed.
bool ZQCapSequen::detectSignalStart()
{
    int s = m_signalEndPnt;
    for (int c = 0; c < m_numChnls; ++c)
        s = std::min(s, getTrace(c).detectSignalStart());
    if (s <= m_signalStartPnt)
        return false;
    setSignalStartPnt(s);
    return true;
}

void ZQCapSequen::deBigTail()
{
    const auto end = callkernel::endBeforeBigTail(
        m_numChnls, m_signalStartPnt, m_signalEndPnt, m_numScans, m_sampleRate, callkernel::BigTailBlocks{},
        [this](int c, int from, int to, int minLen, int block, int& a, int& b) {
            return getTrace(c).detectBigTail(from, to, minLen, block, 1.000000000001, a, b);
        });
    if (end)
        setSignalEndPnt(*end);
}

// Smooths the last 40 % of each channel and asks for one clear hump in every channel, with rises
// and falls that agree to within 50 s. The end is then set before the earliest rise, where the
// signal comes back near its level from before the hump.
bool ZQCapSequen::detectStartOfEndingHump()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const double r = m_sampleRate;
    const int h = trunc(1.5 * r + 0.500001);
    // The piece is shortened by the half window at both ends. With h = 3 and a range of 10000
    // scans, it starts 3997 scans before E and holds 3995 values.
    const int from = E - trunc((E - S) * 0.4f) + h;
    const int w300 = trunc(300 * r);
    const int m = E - from - h + 1;
    // The piece must hold 900 s. A rate near 0 makes h zero, which the third test turns away
    // before h is used as a divisor.
    if (m < 3 * w300 || m < 3 || h < 1 || m_numChnls == 0)
        return false;
    const int w50 = trunc(50 * r + 0.500001);
    std::vector<double> k(static_cast<std::size_t>(h), 0.0);
    // The weights fall like a quarter cosine: for h = 3 they are 1 at the centre, then 0.87 and
    // 0.5. The centre is added on its own, so k[0] is not read. The sum is not divided by the
    // weights, so the smoothed values are on a larger scale than the samples and should not be
    // compared with them.
    for (int j = 1; j < h; ++j)
        k[j] = std::cos(j * 1.570796325 / h);
    std::vector<int> rises, falls;
    // Each channel writes every smoothed scan before the hump search reads them.
    const auto smoothed = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(m));
    const std::span<const double> y(smoothed.get(), static_cast<std::size_t>(m));
    for (int c = 0; c < m_numChnls; ++c) {
        const tracekit::ZQTrace& t = *m_traces[c];
        // The windows reach from - h + 1 to E - 1: inside the samples, they are read as they are.
        if (from - h + 1 >= 0 && E - 1 < t.getNumData()) {
            const double* d = t.getSamples().getDataAddress(0) + from;
            for (int i = 0; i < m; ++i) {
                double v = d[i];
                for (int j = 1; j < h; ++j)
                    v += k[j] * (d[i - j] + d[i + j]);
                smoothed[i] = v;
            }
        } else {
            for (int i = 0; i < m; ++i) {
                double v = sampleAt(t, from + i);
                for (int j = 1; j < h; ++j)
                    v += k[j] * (sampleAt(t, from + i - j) + sampleAt(t, from + i + j));
                smoothed[i] = v;
            }
        }
        const auto hump = callkernel::clearHump(y, w300, false);
        if (!hump)
            return false;
        rises.push_back(hump->rise);
        falls.push_back(hump->fall);
    }
    const auto [riseLo, riseHi] = std::minmax_element(rises.begin(), rises.end());
    const auto [fallLo, fallHi] = std::minmax_element(falls.begin(), falls.end());
    if (*riseHi - *riseLo > w50 || *fallHi - *fallLo > w50)
        return false;
    // The hump positions count from the start of the smoothed piece, so from is added to get a
    // scan of the trace.
    const int cut = from + *riseLo;
    std::vector<double> level(static_cast<std::size_t>(m_numChnls));
    for (int c = 0; c < m_numChnls; ++c) {
        double sum = 0.0;
        int n = 0;
        // At 2 scans per second and a cut at scan 9000, the level is averaged over scans
        // 7800..8400. That stretch ends 300 s before the rise, so the foot of the hump stays out
        // of it.
        for (int i = cut - 2 * w300; i <= cut - w300; ++i, ++n)
            sum += sampleAt(*m_traces[c], i);
        level[c] = 1.4f * (n > 0 ? sum / n : 0.0);
    }
    int end = cut - w300;
    // Walks back from the rise to the first scan where at least one channel is under 1.4 times its
    // earlier mean. If there is none within 300 s, the end stays at cut - w300.
    for (int p = cut; p > cut - w300; --p) {
        bool below = false;
        for (int c = 0; c < m_numChnls && !below; ++c)
            below = sampleAt(*m_traces[c], p) < level[c];
        if (below) {
            end = p;
            break;
        }
    }
    setSignalEndPnt(std::clamp(end, S, E));
    return true;
}

// Finds a low level for each channel in two passes and takes the longest run well above it as that
// channel's hump. If the strict minima average 10, falling samples under 30 are averaged next. If
// that gives 12, the hump must stay above 36. A channel without such a run ends the search.
bool ZQCapSequen::detectStartOfEndingHump2()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int from = E - trunc((E - S) * 0.4f);
    if (m_numChnls == 0)
        return false;
    int minA = kIntMax, maxA = kIntMin, minB = kIntMax, maxB = kIntMin;
    for (int c = 0; c < m_numChnls; ++c) {
        const ZQTraceSequen& t = getTrace(c);
        // Away from the array's first scan, and with E inside the samples, every neighbour read
        // lies inside them and is read as it is; the clamped reader stays for the other ranges.
        const double* d = from >= 1 && E < t.getNumData() ? t.getSamples().getDataAddress(0) : nullptr;
        double sum = 0.0;
        int n = 0;
        if (d) {
            detail::forEachStrictMin(d, from, E - 1, [&](int i) {
                sum += d[i];
                ++n;
            });
        } else {
            for (int i = from; i <= E - 1; ++i)
                if (strictMin(c, i)) {
                    sum += t[i];
                    ++n;
                }
        }
        if (n == 0)
            return false;
        const double m1 = sum / n;
        sum = 0.0;
        n = 0;
        if (d) {
            // About half the scans fall from their neighbour before, at random.
            const double top = 3.0 * m1;
            // Only samples lower than the one before them count, and one followed by an exact zero
            // is left out.
            auto one = [&](int i) { return d[i] < top && d[i + 1] != 0 && d[i - 1] > d[i]; };
#if defined(__SSE2__)
            // Tests scans i and i + 1 together, with bit 0 for i and bit 1 for i + 1. It reads
            // samples i - 1 to i + 2, at addresses that need not be aligned. The answer has to
            // match that of one(), which the other build uses for both bits.
            auto pairs = [&](int i) {
                const __m128d x = _mm_loadu_pd(d + i);
                const __m128d low = _mm_and_pd(_mm_cmplt_pd(x, _mm_set1_pd(top)),
                                               _mm_cmpneq_pd(_mm_loadu_pd(d + i + 1), _mm_setzero_pd()));
                return _mm_movemask_pd(_mm_and_pd(low, _mm_cmpgt_pd(_mm_loadu_pd(d + i - 1), x)));
            };
#else
            auto pairs = [&](int i) { return static_cast<int>(one(i)) | static_cast<int>(one(i + 1)) << 1; };
#endif
            detail::forEachMarked(from, E - 1, pairs, one, [&](int i) {
                sum += d[i];
                ++n;
            });
        } else {
            for (int i = from; i <= E - 1; ++i)
                if (t[i] < 3.0 * m1 && sampleAt(t, i + 1) != 0 && sampleAt(t, i - 1) > t[i]) {
                    sum += t[i];
                    ++n;
                }
        }
        if (n == 0)
            return false;
        int a = 0, b = 0;
        if (!t.findLongestRunAbove(from, E, 3.0 * (sum / n), a, b))
            return false;
        minA = std::min(minA, a);
        maxA = std::max(maxA, a);
        minB = std::min(minB, b);
        maxB = std::max(maxB, b);
    }
    const int w50 = trunc(50 * m_sampleRate + 0.500001);
    const int w300 = trunc(300 * m_sampleRate + 0.500001);
    const int span = maxB - minA;
    // At 2 scans per second the starts may differ by 100 scans, as may the ends, and the span from
    // the earliest start to the latest end must lie between 120 and 600 scans. The cut is made at
    // the earliest start, so the hump is left out of every channel.
    if (maxA - minA <= w50 && maxB - minB <= w50 && trunc(0.2f * w300 + 0.500001) <= span && span <= w300) {
        setSignalEndPnt(minA);
        return true;
    }
    return false;
}

// Starts from the range all channels share and widens it towards channels that reach beyond it by
// less than the shortest channel's length. With channels at 100..900, 150..950 and 400..1000 the
// shared range is 400..900 and the shortest length 601, so the result is 100..1000.
void ZQCapSequen::markTheEnds(bool withStart)
{
    if (m_numChnls == 0)
        return;
    int len = kIntMax, start = kIntMin, end = kIntMax;
    for (int c = 0; c < m_numChnls; ++c) {
        ZQTraceSequen& t = getTrace(c);
        t.markTheEnds(0.35000001, withStart);
        len = std::min(len, t.getSignalEndPnt() - t.getSignalStartPnt() + 1);
        start = std::max(start, t.getSignalStartPnt());
        end = std::min(end, t.getSignalEndPnt());
    }
    // A channel whose own end lies close beyond the common one widens it; a far one is an outlier.
    for (int c = 0; c < m_numChnls; ++c) {
        const ZQTraceSequen& t = getTrace(c);
        // The comparison is with the bound as already widened by earlier channels, so the order of
        // the channels can affect the outcome.
        if (t.getSignalStartPnt() < start && start - t.getSignalStartPnt() < len)
            start = t.getSignalStartPnt();
        if (t.getSignalEndPnt() > end && t.getSignalEndPnt() - end < len)
            end = t.getSignalEndPnt();
    }
    setSignalStartPnt(std::clamp(start, 0, m_numScans - 1));
    setSignalEndPnt(std::clamp(end, 0, m_numScans - 1));
    for (auto& t : m_traces)
        t->zeroDataAtEnds();
}

// Adds the channels together and measures the mean width of the stretches above 30 % of the
// maximum, in three overlapping pieces near the start. Each piece is 15 % of the range long, and
// they begin 5, 10 and 15 % into it. A piece without such a stretch counts as width 0, and the sum
// is still divided by 3.
void ZQCapSequen::estimatePeakWidth()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int L = E - S;
    const int m = std::max(0, trunc(L * 0.15f));
    ZQTraceSequen sum(m);
    double total = 0.0;
    for (const float f : {0.05001f, 0.100001f, 0.150011f}) {
        const int start = S + trunc(L * f);
        for (int j = 0; j < m; ++j) {
            double v = 0.0;
            for (int c = 0; c < m_numChnls; ++c) {
                const tracekit::ZQTrace& t = *m_traces[c];
                const int i = start + j;
                v += i >= 0 && i < t.getNumData() ? t[i] : sampleAt(t, i);
            }
            // Every value is overwritten for each piece, so the sum needs no clearing in between.
            sum[j] = v;
        }
        const double level = m > 0 ? 0.300001 * sum.getSamples().getMaxData(0, m - 1) : 0.0;
        int count = 0;
        double w = 0.0;
        sum.getMeanExcursionWidth(0, m - 1, level, count, w);
        total += count >= 1 ? w : 0.0;
    }
    // The measured width is added to the value already held: from -1, mean widths of 8, 9 and 10
    // give 8. The floor of 3 keeps the later steps that divide by the width or scale with it
    // working.
    m_approxPeakWidth = std::max(3, m_approxPeakWidth + trunc(total / 3 + 0.500001));
}

void ZQCapSequen::fixScar()
{
    for (int c = 0; c < m_numChnls; ++c)
        getTrace(c).fixScar();
}

// Clears the samples from the old start up to the scan before the cut in every channel, then moves
// the start of each trace and of the well to the cut. Without a cut nothing changes.
void ZQCapSequen::dePrimerResidual()
{
    const int S = m_signalStartPnt;
    const auto cut = callkernel::startAfterPrimerResidual(
        m_numChnls, S, m_signalEndPnt, m_sampleRate, callkernel::kNewerPrimerResidual,
        [this](int c, int i) { return sampleAt(*m_traces[c], i); },
        [this](int c, int i) { return strictMin(c, i); },
        [this](int c, int i) {
            const tracekit::ZQTrace& t = *m_traces[c];
            const double v = sampleAt(t, i);
            return v > sampleAt(t, i - 1) && v > sampleAt(t, i + 1);
        });
    if (!cut)
        return;
    for (int c = 0; c < m_numChnls; ++c) {
        ZQTraceSequen& t = getTrace(c);
        for (int i = S; i <= *cut - 1; ++i)
            t[i] = 0.0;
        t.setSignalStartPnt(*cut);
    }
    m_signalStartPnt = *cut;
}

void ZQCapSequen::deGapAfterPrimer()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int w = trunc(150 * m_sampleRate);
    // The stretch of 150 s must fit five times into the range: at 2 scans per second that takes
    // 1500 scans.
    if (w > (E - S) / 5)
        return;
    setSignalStartPnt(
        callkernel::startAfterPrimerGap(m_numChnls, S, w, callkernel::PrimerGapReference{},
                                        [this](int c, int i) { return sampleAt(*m_traces[c], i); }));
}

// Cuts a flat, low stretch off the end and then off the start. Each pass splits the far 80 % of
// the range into segments and compares the mean heights of their peaks. The range is read again
// for the second pass because the first may have moved the end.
void ZQCapSequen::deFlatEnds()
{
    const int pw = m_approxPeakWidth;
    if (pw < 1)
        return;
    for (const int dir : {1, -1}) {
        const int S = m_signalStartPnt, E = m_signalEndPnt;
        // One segment stands for about 180 peak widths. A range of 12000 scans with a width of 10
        // gives 7 segments of 1371 scans each. Below about 810 peak widths there are fewer than 5
        // segments and the ends are left alone.
        const int K = std::min(12, trunc(static_cast<float>(E - S) / pw * 0.0055555557f + 0.5f));
        if (K < 5)
            return;
        const int off = trunc((E - S) * 0.2000001f);
        const int base = dir > 0 ? S + off : E - off;
        const int seglen = (E - (S + off)) / K;
        if (seglen < 1)
            return;
        // Segment k: its first and last scan in the direction of travel.
        auto first = [&](int k) { return base + dir * k * seglen; };
        auto last = [&](int k) { return base + dir * ((k + 1) * seglen - 1); };
        std::vector<double> mean(static_cast<std::size_t>(K), 0.0);
        for (int k = 0; k < K; ++k) {
            const int lo = std::min(first(k), last(k)), hi = std::max(first(k), last(k));
            double sum = 0.0;
            int n = 0;
            for (int c = 0; c < m_numChnls; ++c) {
                const tracekit::ZQTrace& t = *m_traces[c];
                // A segment whose neighbours lie inside the samples reads them as they are.
                if (lo >= 1 && hi + 1 < t.getNumData()) {
                    const double* d = t.getSamples().getDataAddress(0);
                    detail::forEachStrictMax(d, lo, hi, [&](int i) {
                        sum += d[i];
                        ++n;
                    });
                    continue;
                }
                for (int i = lo; i <= hi; ++i) {
                    const double v = sampleAt(t, i);
                    if (v > sampleAt(t, i - 1) && v > sampleAt(t, i + 1)) {
                        sum += v;
                        ++n;
                    }
                }
            }
            // The maxima of all channels go into one mean. A segment without a maximum counts as
            // 0.
            mean[k] = n > 0 ? sum / n : 0.0;
        }
        // Segment j is the transition and belongs to neither side. The bounds of j leave at least
        // three segments before it and one after it.
        for (int j = 3; j <= K - 2; ++j) {
            const double before = *std::min_element(mean.begin(), mean.begin() + j);
            const double after = *std::max_element(mean.begin() + j + 1, mean.end());
            // The weakest segment before the drop is compared with the strongest one after it.
            // With 300 before and 100 after, 300 exceeds 270 and the cut is made.
            if (!(before > 2.700001 * after))
                continue;
            const double level = 1.2000001 * after;
            int res = first(j);
            // Walks from the far end of segment j + 1 back towards the signal and stops at the
            // first scan where a channel exceeds 1.2 times the flat level, 120 in that example. If
            // none does, the cut falls on the near edge of segment j.
            for (int i = last(j + 1); dir > 0 ? i >= first(j) : i <= first(j); i -= dir) {
                bool exceeds = false;
                for (int c = 0; c < m_numChnls && !exceeds; ++c)
                    exceeds = sampleAt(*m_traces[c], i) > level;
                if (exceeds) {
                    res = i;
                    break;
                }
            }
            res = std::clamp(res, 0, m_numScans - 1);
            if (dir > 0)
                setSignalEndPnt(res);
            else
                setSignalStartPnt(res);
            break;
        }
    }
}

void ZQCapSequen::deHightTail()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int a = S + trunc((E - S) * 0.3000001f), b = S + trunc((E - S) * 0.7000001f);
    // The call takes the peak test as an argument, so the direct and the clamped reader share all
    // other settings and cannot drift apart.
    auto endBefore = [&](auto peak) {
        return callkernel::endBeforeHighTail(
            m_numChnls, a, b, E, callkernel::TailReference{.thirdOfHighLevel = true},
            [this](int c, int i) { return getValue(c, i); }, peak);
    };
    // The maxima are sought over a..b - 1: with a - 1 and b inside the samples, the neighbours are
    // read as they are; the clamped reader stays for other ranges.
    bool direct = a >= 1;
    for (int c = 0; c < m_numChnls; ++c)
        direct = direct && b < m_traces[c]->getNumData();
    const auto newEnd =
        direct ? endBefore([this](int c, int i) {
            // Both tests are made, with no branch between them: the noise sets their outcome.
            const double* d = m_traces[c]->getSamples().getDataAddress(0);
            const double v = d[i];
            return (static_cast<int>(v > d[i - 1]) & static_cast<int>(v > d[i + 1])) != 0;
        })
               : endBefore([this](int c, int i) {
                     const double v = getValue(c, i);
                     return v > sampleAt(*m_traces[c], i - 1) && v > sampleAt(*m_traces[c], i + 1);
                 });
    if (newEnd)
        setSignalEndPnt(*newEnd);
}

void ZQCapSequen::deLowFewPeaksBeforeMax()
{
    const auto cut = callkernel::startAfterLowEarlyStretch(
        m_numChnls, m_signalStartPnt, m_signalEndPnt, m_sampleRate, callkernel::kNewerLowEarlyStretch,
        [this](int c, int i) { return getValue(c, i); }, [this](int c, int i) { return strictMin(c, i); },
        [this](int c, int lo, int hi) { return m_traces[c]->getSamples().getMaxData(lo, hi); });
    if (cut)
        setSignalStartPnt(*cut);
}

void ZQCapSequen::deHighPeaksAtStart()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    // At 2 scans per second, the reference maximum is taken from 80 to 1080 scans after the start.
    // A range that ends by then is left alone.
    const int a = S + trunc(40 * m_sampleRate);
    const int b = a + trunc(500 * m_sampleRate);
    if (b >= E || a > b)
        return;
    const auto restart = callkernel::restartAfterHighPeaks(
        m_numChnls, S, a, b, getMaxData(a, b), [this](int c, int i) { return getValue(c, i); },
        [this](int c, int i) { return strictMin(c, i); });
    if (restart)
        setSignalStartPnt(*restart);
}

// Looks in the last 250 s of a long read for a lasting stretch where the signal stands clear of
// the level, and moves the end to a valley before it if the signal ahead of that stretch was
// weaker in every channel.
void ZQCapSequen::delLowTail()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const double r = m_sampleRate;
    if (E - S < 1500 * r || m_numChnls == 0)
        return;
    const int from = std::max(S, E - trunc(250 * r));
    double smallestMax = kLargest;
    for (int c = 0; c < m_numChnls; ++c)
        smallestMax = std::min(smallestMax, m_traces[c]->getSamples().getMaxData(from, E));
    // The second term keeps a weak channel from being judged by a strong one. With channel maxima
    // of 1000, 500, 400 and 300 the level is min(70, 60) = 60.
    const double level = std::min(0.070001 * getMaxData(from, E), 0.200001 * smallestMax);
    int bestStart = -1, bestLen = 0, runStart = -1;
    for (int i = from; i <= E; ++i) {
        if (minIntensity(i) >= level) {
            if (runStart < 0)
                runStart = i;
        } else if (runStart >= 0) {
            if (i - runStart > bestLen) {
                bestLen = i - runStart;
                bestStart = runStart;
            }
            runStart = -1;
        }
    }
    // A run still open at E has met no scan that closes it, so it is recorded here. It replaces
    // the longest earlier run, whatever its own length.
    if (runStart >= 0) {
        bestStart = runStart;
        bestLen = E - runStart + 1;
    }
    if (bestStart < 0 || bestLen < 100 * r)
        return;
    // A run of 200 scans is compared with the 80 scans before it.
    const int nBefore = trunc(bestLen * 0.400001f);
    for (int c = 0; c < m_numChnls; ++c) {
        double runSum = 0.0, beforeSum = 0.0;
        for (int i = bestStart; i < bestStart + bestLen; ++i)
            runSum += getValue(c, i);
        int n = 0;
        for (int i = std::max(0, bestStart - nBefore); i < bestStart; ++i, ++n)
            beforeSum += getValue(c, i);
        const double before = n > 0 ? beforeSum / n : 0.0;
        // One channel is enough to keep the tail: with a mean of 100 in the run, a mean of 75
        // before it exceeds 70 and nothing is cut.
        if (before > 0.700001 * (runSum / bestLen))
            return;
    }
    const auto valley = callkernel::valleyBeforeTail(
        m_numChnls, bestStart, S, level, [this](int c, int i) { return getValue(c, i); },
        [this](int c, int i) { return m_traces[c]->scanIsMinimum(i); });
    if (valley)
        setSignalEndPnt(*valley);
}

// Cuts a hump at the end only if every channel has one of at least 20 peak widths and they nearly
// coincide. With a width of 10, starts at 5000..5040 and ends at 5400..5440, the shared part is
// 360 scans and the shift of 40 is 11 % of it, so the end goes to 5000.
void ZQCapSequen::cutCommonEndingHump()
{
    const int pw = m_approxPeakWidth;
    if (pw < 1 || m_numChnls == 0)
        return;
    const int minLen = 20 * pw;
    int minA = kIntMax, maxA = kIntMin, minB = kIntMax, maxB = kIntMin;
    for (int c = 0; c < m_numChnls; ++c) {
        int a = 0, b = 0;
        if (!getTrace(c).findEndingHump(minLen, a, b))
            return;
        minA = std::min(minA, a);
        maxA = std::max(maxA, a);
        minB = std::min(minB, b);
        maxB = std::max(maxB, b);
    }
    const int len = minB - maxA;
    if (len < minLen || len <= 0)
        return;
    if (static_cast<double>(std::max(maxA - minA, maxB - minB)) / len <= 0.20001)
        setSignalEndPnt(minA);
}

// The channel whose tail reaches furthest sets the end, so no channel is cut before its own tail
// end.
void ZQCapSequen::trimTailEnd()
{
    int end = 0;
    for (int c = 0; c < m_numChnls; ++c)
        end = std::max(end, getTrace(c).findTailEnd());
    setSignalEndPnt(end);
}

void ZQCapSequen::detectEndOnSmoothedCopy()
{
    // Smoothing and the second baseline pass are done on W, and only the end found there is
    // carried back to this well.
    ZQCapSequen W(*this);
    smoothReadScans(W, 3 * m_approxPeakWidth);
    W.deBaseline(5);
    const int S = W.m_signalStartPnt, E = W.m_signalEndPnt;
    if (E < S)
        return;
    const int p70 = S + trunc((E - S) * 0.70001f);
    ZQTraceSequen y(E - S + 1);
    y.setSignalStartPnt(0);
    y.setSignalEndPnt(E - S);
    // The decay search reads the sum from the first of its segments on (30 % into the range), so
    // the scans before it are left at zero.
    const int from = S + trunc(0.300001f * (E - S));
    for (int c = 0; c < m_numChnls; ++c) {
        // Dividing by the mean height of the channel's maxima in the last 30 % gives the channels
        // equal say. A value of 100 over a mean of 50 adds as much as 1000 over 500.
        const double avg = W.m_traces[c]->getAveMax(p70, E);
        // A channel without maxima in the tail says nothing about its decay.
        if (!(avg > 0))
            continue;
        for (int i = from; i <= E; ++i)
            y[i - S] += W.getValue(c, i) / avg;
    }
    const int decayEnd = y.findDecayEnd();
#ifndef NDEBUG
    {
        // The whole sum gives the same end: the search reads none of the scans left out.
        ZQTraceSequen whole(E - S + 1);
        whole.setSignalStartPnt(0);
        whole.setSignalEndPnt(E - S);
        for (int c = 0; c < m_numChnls; ++c) {
            const double avg = W.m_traces[c]->getAveMax(p70, E);
            if (!(avg > 0))
                continue;
            for (int i = S; i <= E; ++i)
                whole[i - S] += W.getValue(c, i) / avg;
        }
        assert(whole.findDecayEnd() == decayEnd);
    }
#endif
    // The sum starts at index 0 for scan S, so S is added back. The value is then read from W's
    // own member, which takes over whatever W's setter made of it.
    W.setSignalEndPnt(S + decayEnd);
    setSignalEndPnt(W.m_signalEndPnt);
}

// Steps back in blocks towards the start, looking for a point before which everything is below 30
// % of the signal, and begins the read just ahead of the first peak after it. With a peak width of
// 5 the walk starts 1000 scans into the range, in blocks of 150.
void ZQCapSequen::skipInitialQuietRegion()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const double f = 2.0001 * m_approxPeakWidth;
    const int a = S + trunc(100 * f + 0.5);
    const int blk = trunc(15 * f + 0.5);
    if (blk < 1 || a + blk > E || m_numChnls == 0)
        return;
    double ref = getMaxData(a, a + blk), low = 0.0;
    int q = -1;
    for (int p = a - blk; p >= S; p -= blk) {
        const double top = getMaxData(p, p + blk);
        if (top < 0.3000001 * ref) {
            // One quiet block is not enough: the whole stretch from S to the end of this block has
            // to be low too. Its maximum is kept as the height a later peak must exceed.
            low = getMaxData(S, p + blk);
            if (low < 0.3000001 * ref) {
                q = p + blk;
                break;
            }
        } else if (top < ref) {
            // The reference follows a gentle decline, so a block is judged against the weakest
            // block accepted so far. From 1000, a block at 900 lowers the limit from 300 to 270.
            ref = top;
        }
    }
    if (q <= S)
        return;
    int chnl = getDominantChnl(q);
    // Searches the rest of one block for the first scan whose dominant channel rises above the
    // quiet stretch, and moves q to the scan before it. If there is none, q stays and its own
    // dominant channel is followed.
    for (int i = q + 1; i <= q + blk - 1; ++i) {
        const int c = getDominantChnl(i);
        if (getValue(c, i) > low) {
            q = i - 1;
            chnl = c;
            break;
        }
    }
    int start = q;
    // Goes back down the flank of that channel to its foot. For values 7, 4, 5, 9 with q on the 9,
    // the walk passes the 5 and stops on the 4, because the 7 before it is higher. If no such scan
    // is found, the start is q.
    for (int j = q; j > S; --j)
        if (getValue(chnl, j) < getValue(chnl, j - 1)) {
            start = j;
            break;
        }
    m_signalStartPnt = start;
    setSignalStartPnt(start);
}

} // namespace callplug
