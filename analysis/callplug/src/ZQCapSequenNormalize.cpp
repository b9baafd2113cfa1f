// ZQCapSequenNormalize.cpp -- procedure 2: the channels brought to a common, non-decaying peak height,
// with the cross-talk ratios, the trimmed ends and a last levelling of the baseline.
#include <callplug/adapter/ZQCapSequen.h>

#include "ScanCount.h"

#include <callkernel/SignalStart.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug {

namespace {

using detail::trunc;

} // namespace

bool ZQCapSequen::normalize(int lastScan)
{
    if (m_signalStartPnt < 0 || m_signalEndPnt >= m_numScans || m_signalStartPnt > m_signalEndPnt)
        return false;
    if (lastScan <= 0)
        lastScan = m_signalEndPnt;
    refHeight = envelopeNormalize(lastScan);
    // Without a positive sample to scale to, every later height threshold would be 0.
    if (!(refHeight > 0))
        return false;
    cutAtHighPeakAfter(lastScan);
    deGapAtBegining();
    smoothingDips();
    deBaselineSeq();
    deRaisedValleys();
    return true;
}

double ZQCapSequen::envelopeNormalize(int lastScan)
{
    double top = 0.0;
    for (int c = 0; c < m_numChnls; ++c) {
        const ZQTraceSequen& t = getTrace(c);
        const int s = t.getSignalStartPnt(), e = t.getSignalEndPnt();
        if (s < 0 || e >= t.getNumData() || s > e)
            continue;
        top = std::max(top, t.getSamples().getMaxData(s, s + trunc((e - s) * 0.2)));
    }
    const double level = top * 0.6;
    if (!(level > 0))
        return 0.0;
    const double ceiling = level * 3.0000001;
    std::vector<double> w(static_cast<std::size_t>(m_numChnls));
    for (int c = 0; c < m_numChnls; ++c) {
        // A straight envelope over every peak first, then a curve that ignores overloaded peaks.
        w[c] = getTrace(c).envelopeNormalize(1, level, lastScan, 0.0);
        getTrace(c).envelopeNormalize(5, level, lastScan, ceiling);
    }
    setXTalkRatios(w.data());
    return level;
}

void ZQCapSequen::setXTalkRatios(const double* w)
{
    const int n = m_numChnls;
    if (n == 0 || getTrace(0).getXTalkRatio() > 0 || !m_appliedSSM)
        return;
    for (int c = 0; c < n; ++c)
        if (w[c] <= 0)
            return;
    const ZQdbMatrix& M = *m_appliedSSM;
    for (int i = 0; i < n; ++i) {
        double m = 0.0;
        for (int j = 0; j < n; ++j)
            if (j != i)
                m = std::max(m, std::fabs(M(i, j) * w[j]));
        getTrace(i).setXTalkRatio(m / w[i]);
    }
}

void ZQCapSequen::cutAtHighPeakAfter(int lastScan)
{
    const int E = m_signalEndPnt;
    int p = -1;
    for (int i = std::max(lastScan + 1, 0); i <= E && p < 0; ++i)
        for (int c = 0; c < m_numChnls; ++c)
            if (getValue(c, i) > refHeight * 3.0000001) {
                p = i;
                break;
            }
    if (p < 0)
        return;
    int end = p;
    for (int i = p; i >= lastScan + 1; --i) {
        bool low = true;
        for (int c = 0; c < m_numChnls && low; ++c)
            low = getValue(c, i) <= refHeight * 0.30001;
        if (low) {
            end = i;
            break;
        }
    }
    setSignalEndPnt(end);
}

void ZQCapSequen::deGapAtBegining()
{
    const int S = m_signalStartPnt;
    const int hi = std::min(S + trunc(200 * m_sampleRate), m_numScans - 1);
    const auto gapEnd = callkernel::longestQuietStretchEnd(m_numChnls, S, hi, refHeight * 0.5000010132789612,
                                                           trunc(35 * m_sampleRate),
                                                           [this](int c, int i) { return getValue(c, i); });
    if (!gapEnd)
        return;
    setSignalStartPnt(callkernel::latestMinimum(m_numChnls, *gapEnd, S, [this](int c, int i) {
                          return m_traces[c]->scanIsMinimum(i);
                      }).value_or(S));
}

namespace {

// The anchor search of one channel. What every search of the channel reads the same way (its
// columns, the signal end, the offset from the rate) is taken once per channel, as the levelling
// asks for one anchor after another along it.
struct AnchorSearch {
    const ZQCapSequen& well;
    int c;
    int E;
    int numScans;
    int numChnls;
    double refHeight;
    const ZQTraceSequen& t;
    int off;
    // The channels' samples are read in place: the walks below visit many scans per anchor.
    double* cols[4] = {};
    const double* xc;

    AnchorSearch(const ZQCapSequen& w, int channel)
        : well(w), c(channel), E(w.getSignalEndPnt()), numScans(w.getNumScans()), numChnls(w.getNumChnls()),
          refHeight(w.getRefHeight()), t(w.getTrace(channel)), off(trunc(w.getSampleRate() * 1.5 + 0.500001))
    {
        const int chnls = std::min(numChnls, 4);
        for (int k = 0; k < chnls; ++k)
            cols[k] = w.getTrace(k).getSamples().getDataAddress(0);
        xc = c < 4 ? cols[c] : nullptr;
    }

    int find(int from, int lo, int hi, int step) const
    {
        auto value = [&](int k, int i) { return k < 4 ? cols[k][i] : well.getValue(k, i); };
        auto x = [&](int i) {
            const int j = std::clamp(i, 0, numScans - 1);
            return xc ? xc[j] : well.getValue(c, j);
        };
        // A true baseline point lies far below what some other dye shows between from + off and it.
        // Candidates only move on, so the largest such sample is extended rather than searched again.
        double othersMax = -std::numeric_limits<double>::infinity();
        int scanned = std::max(from + off, 0);
        auto confirmed = [&](int cand) {
            const int end = std::min(cand, numScans - 1);
            if (numChnls == 4) {
#if defined(__SSE2__)
                // Two scans a step. The largest sample is only compared, so the order the samples
                // are taken in does not matter: maxpd(v, m) is v > m ? v : m, the scalar test lane
                // by lane, a NaN never wins either way, and zeros of either sign compare alike.
                if (scanned < end) {
#ifndef NDEBUG
                    double scalar = othersMax;
                    for (int i = scanned; i <= end; ++i)
                        for (int k = 0; k < 4; ++k)
                            if (k != c && cols[k][i] > scalar)
                                scalar = cols[k][i];
#endif
                    const double* others[3];
                    for (int k = 0, j = 0; k < 4; ++k)
                        if (k != c)
                            others[j++] = cols[k];
                    // The largest sample only rises, so once a lane is above the bar the answer is
                    // yes. A confirmed candidate ends the search, so the walk's place and largest
                    // sample, kept only for the next candidate, need not be brought up to date.
                    // A candidate sits on the baseline, where some other dye is soon above twice it.
                    const __m128d bar = _mm_set1_pd(2 * x(cand));
                    __m128d top = _mm_set1_pd(othersMax);
                    for (; scanned < end; scanned += 2) {
                        top = _mm_max_pd(_mm_loadu_pd(others[0] + scanned), top);
                        top = _mm_max_pd(_mm_loadu_pd(others[1] + scanned), top);
                        top = _mm_max_pd(_mm_loadu_pd(others[2] + scanned), top);
                        if (_mm_movemask_pd(_mm_cmpgt_pd(top, bar)) != 0) {
                            assert(scalar > 2 * x(cand));
                            return true;
                        }
                    }
                    double lanes[2];
                    _mm_storeu_pd(lanes, top);
                    othersMax = lanes[1] > lanes[0] ? lanes[1] : lanes[0];
                    for (; scanned <= end; ++scanned)
                        for (int k = 0; k < 3; ++k)
                            if (others[k][scanned] > othersMax)
                                othersMax = others[k][scanned];
                    assert(othersMax == scalar);
                }
#endif
                // The instrument's four dyes: the same samples compared in the same order, read in place.
                for (; scanned <= end; ++scanned)
                    for (int k = 0; k < 4; ++k)
                        if (k != c && cols[k][scanned] > othersMax)
                            othersMax = cols[k][scanned];
            } else {
                for (; scanned <= end; ++scanned)
                    for (int k = 0; k < numChnls; ++k)
                        if (k != c && value(k, scanned) > othersMax)
                            othersMax = value(k, scanned);
            }
            return othersMax > 2 * x(cand);
        };
        const double fromValue = x(from);
        // The first scan from cand on that is a dip low enough, with some dye well above it.
        auto firstLowDip = [&](int cand, auto&& at) {
            for (int p = cand; p <= E - 1; ++p) {
                const double v = at(p);
                if (!(at(p + 1) >= v && at(p - 1) >= v))
                    continue;
                if (!(v - fromValue < refHeight * 0.4000001 || v < refHeight * 0.2500001))
                    continue;
                for (int k = 0; k < numChnls; ++k)
                    if (value(k, p) > v * 1.5000001)
                        return p;
            }
            return E;
        };
        auto settle = [&](int cand) {
            if (cand >= E)
                return cand;
            // From cand >= 1 on, each scan's neighbours lie inside the array (E is inside it): the
            // same tests on the same samples, read without holding the index inside it.
            if (xc && cand >= 1)
                return firstLowDip(cand, [&](int i) { return xc[i]; });
            return firstLowDip(cand, x);
        };
        // An unconfirmed candidate moves the window on by step and falls back to the lower-hull point
        // from `from` to whatever the moved window answers; walked as a loop so that a long quiet
        // stretch does not recurse once per window.
        int unconfirmed = 0, result;
        for (;;) {
            const int cand = t.getSteepestPnt(lo, std::min(hi, E));
            if (confirmed(cand)) {
                result = settle(cand);
                break;
            }
            ++unconfirmed;
            if (hi + step >= E || step < 1) {
                result = E;
                break;
            }
            lo = cand;
            hi += step;
        }
        // The lower-hull point of from..r answers itself for from..it, so one step back is all the
        // unconfirmed windows add up to.
        if (unconfirmed > 0)
            result = t.getSteepestPnt(from, result);
        return std::min(result, E);
    }
};

} // namespace

int ZQCapSequen::findAnchorPnt(int c, int from, int lo, int hi, int step) const
{
    return AnchorSearch(*this, c).find(from, lo, hi, step);
}

void ZQCapSequen::deBaselineSeq()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const double r = m_sampleRate;
    int step = trunc(r * 10.0), gap = trunc(r * 1.0000001), sub = trunc(step * 0.4f);
    if (E > r * 5000.0) {
        const int k = trunc(E / (r * 5000.0) + 0.500001);
        step *= k;
        gap *= k;
        sub *= k;
    }
    if (step < 2 || E - S < 2)
        return;
    const auto order = traceOrder();
    orderTracesInDecreasingL1Norm();
    for (int c = 0; c < m_numChnls; ++c) {
        auto x = [&](int i) { return getValue(c, i); };
        // The levelling below writes only scans before the anchor the next search starts from,
        // and the searches read samples in place, so one search set-up serves the channel.
        const AnchorSearch anchors(*this, c);
        int a = anchors.find(S, S + gap, S + step / 2, sub);
        double m0 = x(S);
        for (int i = S; i <= a - 1; ++i)
            m0 = std::min(m0, x(i));
        for (int i = S; i <= a - 1; ++i)
            setValue(c, i, x(i) - m0);
        int b = anchors.find(a, a + gap, a + step, sub);
        double last = x(std::min(b, E));
        if (b > a) {
            const double slope = (x(b) - m0) / (b - a);
            for (int i = a; i <= b - 1; ++i)
                setValue(c, i, std::max(x(i) - (m0 + (i - a) * slope), 0.0));
            last = x(b);
        }
        while (E - b > step) {
            a = b;
            b = anchors.find(a, a + gap, a + step, sub);
            if (b >= E || b <= a)
                break;
            const double y0 = x(a);
            last = x(b);
            const double slope = (last - y0) / (b - a);
            for (int i = a; i <= b - 1; ++i)
                setValue(c, i, std::max(x(i) - (y0 + (i - a) * slope), 0.0));
        }
        b = std::clamp(b, S, E);
        double m = last;
        for (int i = b + 1; i <= E; ++i)
            m = std::min(m, x(i));
        for (int i = b; i <= E; ++i)
            setValue(c, i, std::max(x(i) - m, 0.0));
    }
    restoreTraceOrder(order);
}

void ZQCapSequen::deRaisedValleys()
{
    for (int c = 0; c < m_numChnls; ++c)
        getTrace(c).deRaisedValleys(refHeight * 0.8, m_approxPeakWidth * 3.00001);
}

} // namespace callplug
