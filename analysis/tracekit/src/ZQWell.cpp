// ZQWell.cpp -- construction, copying, per-channel operations, queries and ordering of a well.
#include <tracekit/ZQWell.h>

#include <math/ZQdbAry.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tracekit {

ZQWell::ZQWell(int numChnls, int numScans) : m_numScans(numScans), m_numChnls(numChnls)
{
    // Construction cannot dispatch to a derived class, so the traces are base traces here.
    createBaseTraces(numChnls);
    newMatrices();
    for (auto& t : m_traces)
        t->init(numScans);
}

ZQWell::ZQWell(int numChnls, int numScans, double** data, double rate)
    : m_numScans(numScans), m_numChnls(numChnls), m_signalEndPnt(numScans - 1), m_sampleRate(rate)
{
    createBaseTraces(numChnls);
    newMatrices();
    wrap(numScans, data, rate);
}

ZQWell::ZQWell(const ZQWell& other)
    : m_numScans(other.m_numScans), m_numChnls(other.m_numChnls), m_signalStartPnt(other.m_signalStartPnt),
      m_signalEndPnt(other.m_signalEndPnt), m_approxPeakWidth(other.m_approxPeakWidth),
      m_sampleRate(other.m_sampleRate)
{
    createBaseTraces(m_numChnls);
    if (other.m_systemSSM)
        m_systemSSM = std::make_unique<ZQdbMatrix>(*other.m_systemSSM);
    if (other.m_appliedSSM)
        m_appliedSSM = std::make_unique<ZQdbMatrix>(*other.m_appliedSSM);
    for (int c = 0; c < m_numChnls; ++c)
        *m_traces[c] = *other.m_traces[c];
}

ZQWell& ZQWell::operator=(const ZQWell& other)
{
    if (this != &other)
        copy(other);
    return *this;
}

ZQWell::~ZQWell()
{
    removeAllData();
}

void ZQWell::copy(const ZQWell& other)
{
    m_numScans = other.m_numScans;
    m_numChnls = other.m_numChnls;
    m_signalStartPnt = other.m_signalStartPnt;
    m_signalEndPnt = other.m_signalEndPnt;
    m_approxPeakWidth = other.m_approxPeakWidth;
    m_sampleRate = other.m_sampleRate;
    createTraces(m_numChnls);
    m_systemSSM.reset(other.m_systemSSM ? new ZQdbMatrix(*other.m_systemSSM) : nullptr);
    m_appliedSSM.reset(other.m_appliedSSM ? new ZQdbMatrix(*other.m_appliedSSM) : nullptr);
    for (int c = 0; c < m_numChnls; ++c)
        *m_traces[c] = *other.m_traces[c];
}

void ZQWell::construct(int numChnls, int numScans, double** data, double rate)
{
    m_sampleRate = rate;
    m_numScans = numScans;
    m_numChnls = numChnls;
    m_signalStartPnt = 0;
    m_signalEndPnt = numScans - 1;
    m_approxPeakWidth = -1;
    createTraces(numChnls);
    newMatrices();
    wrap(numScans, data, rate);
}

void ZQWell::init(int numChnls, int numScans)
{
    m_numChnls = numChnls;
    m_numScans = numScans;
    createTraces(numChnls);
    newMatrices();
    for (auto& t : m_traces)
        t->init(numScans);
}

void ZQWell::createTraces(int)
{
    createBaseTraces(m_numChnls);
}

void ZQWell::createBaseTraces(int numChnls)
{
    m_traces.clear();
    for (int c = 0; c < numChnls; ++c)
        m_traces.push_back(std::make_unique<ZQTrace>());
}

void ZQWell::newMatrices()
{
    m_systemSSM = std::make_unique<ZQdbMatrix>(0, m_numChnls - 1, 0, m_numChnls - 1);
    m_appliedSSM = std::make_unique<ZQdbMatrix>(0, m_numChnls - 1, 0, m_numChnls - 1);
}

void ZQWell::wrap(int numScans, double** data, double rate)
{
    for (int c = 0; c < m_numChnls; ++c) {
        ZQTrace& t = *m_traces[c];
        t.m_samples.init(numScans, data[c]);
        t.m_sampleRate = rate;
        t.m_signalStartPnt = 0;
        t.m_signalEndPnt = numScans - 1;
    }
}

void ZQWell::clearTraceData()
{
    m_traces.clear();
}

void ZQWell::removeAllData()
{
    m_traces.clear();
    m_systemSSM.reset();
    m_appliedSSM.reset();
}

ZQWell& ZQWell::operator=(double v)
{
    for (auto& t : m_traces)
        *t = v;
    return *this;
}

void ZQWell::setSignalStartPnt(int s)
{
    m_signalStartPnt = s;
    for (auto& t : m_traces)
        t->setSignalStartPnt(s);
}

void ZQWell::setSignalEndPnt(int e)
{
    m_signalEndPnt = e;
    for (auto& t : m_traces)
        t->setSignalEndPnt(e);
}

void ZQWell::cleaning(double seconds, bool removeNegativePeaks)
{
    for (auto& t : m_traces)
        t->cleaning(seconds, removeNegativePeaks);
}

void ZQWell::smoothing(int window)
{
    for (auto& t : m_traces)
        t->smoothing(window, 0);
}

void ZQWell::trippleMexicanHatFilter(double a, double b, double f)
{
    // Traces over one signal range share the filter's weights; any other trace goes alone.
    std::vector<ZQTrace*> group;
    for (auto& t : m_traces) {
        const ZQTrace& first = group.empty() ? *t : *group.front();
        if (t->m_samples.getNumData() != 0 && t->m_signalStartPnt == first.m_signalStartPnt &&
            t->m_signalEndPnt == first.m_signalEndPnt)
            group.push_back(t.get());
        else
            t->trippleMexicanHatFilter(a, b, f);
    }
    ZQTrace::trippleMexicanHatFilter(group, a, b, f);
}

void ZQWell::deSinglePntDip()
{
    for (auto& t : m_traces)
        t->deSinglePntDip();
}

void ZQWell::normalizeL1(double* norms)
{
    const int n = m_numChnls == 4 ? m_traces[0]->getNumData() : 0;
    bool four = n > 0;
    for (int c = 1; c < 4 && four; ++c)
        four = m_traces[c]->getNumData() == n;
    if (!four) {
        for (int c = 0; c < m_numChnls; ++c)
            norms[c] = m_traces[c]->normalizeL1();
        return;
    }
    // Each channel's sum of magnitudes waits on its previous addition; the four dyes' sums, each
    // still in scan order, are taken side by side so that they wait on one another's no longer.
    const double* x0 = m_traces[0]->m_samples.getDataAddress(0);
    const double* x1 = m_traces[1]->m_samples.getDataAddress(0);
    const double* x2 = m_traces[2]->m_samples.getDataAddress(0);
    const double* x3 = m_traces[3]->m_samples.getDataAddress(0);
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        sums[0] += std::fabs(x0[i]);
        sums[1] += std::fabs(x1[i]);
        sums[2] += std::fabs(x2[i]);
        sums[3] += std::fabs(x3[i]);
    }
    for (int c = 0; c < 4; ++c) {
        ZQTrace& t = *m_traces[c];
#ifndef NDEBUG
        const double alone = t.m_samples.norm1();
        assert(std::memcmp(&alone, &sums[c], sizeof alone) == 0);
#endif
        // The trace's own normalisation from here on (ZQTrace::normalizeL1), given its sum.
        const double scale = sums[c] / (t.m_signalEndPnt - t.m_signalStartPnt + 1) * 0.001;
        if (scale == 0.0) {
            norms[c] = 1.0;
            continue;
        }
        for (int i = 0; i <= t.m_signalEndPnt; ++i)
            t.m_samples[i] /= scale;
        t.m_noiseLevel /= scale;
        norms[c] = scale;
    }
}

double ZQWell::minIntensity(int i) const
{
    double low = (*m_traces[0])[i];
    for (int c = 1; c < m_numChnls; ++c)
        low = std::min(low, (*m_traces[c])[i]);
    return low;
}

double ZQWell::getMaxData(int a, int b) const
{
    double top = m_traces[0]->getSamples().getMaxData(a, b);
    for (int c = 1; c < m_numChnls; ++c)
        top = std::max(top, m_traces[c]->getSamples().getMaxData(a, b));
    return top;
}

double ZQWell::mostProbableRatioOf(int a, int b, double maxRatio) const
{
    if (a == b)
        return 1.0;
    const ZQTrace& xa = *m_traces[a];
    const ZQTrace& xb = *m_traces[b];
    double top = 0.0;
    for (int i = m_signalStartPnt; i <= m_signalEndPnt; ++i)
        top = std::max(top, xb[i]);
    if (top <= 0)
        return 0.0;
    // Every scan of the range may give a ratio: one allocation, and the ratios are read in place.
    std::vector<double> kept;
    kept.reserve(static_cast<std::size_t>(std::max(m_signalEndPnt - m_signalStartPnt + 1, 0)));
    double smallest = 1.0;
    for (int i = m_signalStartPnt; i <= m_signalEndPnt; ++i) {
        if (xb[i] > 0.2 * top) {
            const double r = xa[i] / xb[i];
            if (r < maxRatio) {
                kept.push_back(r);
                smallest = std::min(smallest, r);
            }
        }
    }
    if (kept.empty())
        return 0.0;
    double bin = (1 - smallest) / static_cast<double>(kept.size());
    if (!(bin > 0.02))
        bin = 0.02;
    const double mode = mostProbableValueOf(std::span<const double>(kept), bin);
    return mode < 0 ? 0.0 : mode;
}

template <class Key, class Better>
void ZQWell::orderTraces(Key key, Better better)
{
    std::vector<double> keys(m_numChnls);
    for (int c = 0; c < m_numChnls; ++c)
        keys[c] = key(*m_traces[c]);
    for (int i = 0; i + 1 < m_numChnls; ++i) {
        int pick = i;
        for (int j = i + 1; j < m_numChnls; ++j)
            if (better(keys[j], keys[pick]))
                pick = j;
        std::swap(m_traces[i], m_traces[pick]);
        std::swap(keys[i], keys[pick]);
    }
}

namespace {

// The mean absolute sample of d[a..b] (a <= b) in four running sums, and how far it may lie from
// the scan-by-scan mean (getNorm1): both sums of the same non-negative terms lie within n u of the
// true sum, relative to it, and each division adds half an ulp; the bound is four times that.
struct RoughMean {
    double mean;
    double slack;
};

RoughMean roughMeanAbs(const double* d, int a, int b)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = a;
#if defined(__SSE2__)
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    __m128d s01 = _mm_setzero_pd(), s23 = _mm_setzero_pd();
    for (; i + 3 <= b; i += 4) {
        s01 = _mm_add_pd(s01, _mm_and_pd(_mm_loadu_pd(d + i), magnitude));
        s23 = _mm_add_pd(s23, _mm_and_pd(_mm_loadu_pd(d + i + 2), magnitude));
    }
    s0 = _mm_cvtsd_f64(s01);
    s1 = _mm_cvtsd_f64(_mm_unpackhi_pd(s01, s01));
    s2 = _mm_cvtsd_f64(s23);
    s3 = _mm_cvtsd_f64(_mm_unpackhi_pd(s23, s23));
#endif
    for (; i + 3 <= b; i += 4) {
        s0 += std::fabs(d[i]);
        s1 += std::fabs(d[i + 1]);
        s2 += std::fabs(d[i + 2]);
        s3 += std::fabs(d[i + 3]);
    }
    for (; i <= b; ++i)
        s0 += std::fabs(d[i]);
    const double n = static_cast<double>(b - a + 1);
    const double mean = ((s0 + s1) + (s2 + s3)) / n;
    return {mean, mean * (n + 8.0) * 0x1p-50};
}

// Keys that order the traces as their mean absolute samples over a..b (getNorm1) do. The sums
// only order the traces, and each is a chain of additions as long as the range: means taken four
// scans abreast serve whenever no two come within their bounds of each other (each exact mean lies
// within its bound, so every comparison comes out as the exact means' would, and none tie);
// otherwise, and for anything not finite, the exact means are taken.
std::vector<double> meanAbsKeys(const std::vector<std::unique_ptr<ZQTrace>>& traces, int a, int b)
{
    const std::size_t n = traces.size();
    std::vector<double> keys(n);
    auto exact = [&] {
        for (std::size_t c = 0; c < n; ++c)
            keys[c] = traces[c]->getSamples().getNorm1(a, b);
    };
    if (a > b || a < 0) {
        exact();
        return keys;
    }
    std::vector<double> slack(n);
    for (std::size_t c = 0; c < n; ++c) {
        const RoughMean r = roughMeanAbs(traces[c]->getSamples().getDataAddress(0), a, b);
        keys[c] = r.mean;
        slack[c] = r.slack;
    }
    bool apart = true;
    for (std::size_t i = 0; i < n && apart; ++i)
        for (std::size_t j = i + 1; j < n && apart; ++j)
            apart = std::fabs(keys[i] - keys[j]) > slack[i] + slack[j];
#ifndef NDEBUG
    if (apart) {
        std::vector<double> plain(n);
        for (std::size_t c = 0; c < n; ++c)
            plain[c] = traces[c]->getSamples().getNorm1(a, b);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                assert((keys[i] < keys[j]) == (plain[i] < plain[j]));
    }
#endif
    if (!apart)
        exact();
    return keys;
}

std::size_t indexOf(const std::vector<std::unique_ptr<ZQTrace>>& traces, const ZQTrace& t)
{
    std::size_t c = 0;
    while (traces[c].get() != &t)
        ++c;
    return c;
}

// The largest sample of d[a..b] (d[a] when b < a). A height here only orders the traces, and equal
// samples order alike whichever of them holds the largest value, so four running maxima take the
// scans in turn instead of one taking them all.
double largestSample(const double* d, int a, int b)
{
    double m0 = d[a], m1 = m0, m2 = m0, m3 = m0;
    int i = a + 1;
    for (; i + 3 <= b; i += 4) {
        m0 = d[i] > m0 ? d[i] : m0;
        m1 = d[i + 1] > m1 ? d[i + 1] : m1;
        m2 = d[i + 2] > m2 ? d[i + 2] : m2;
        m3 = d[i + 3] > m3 ? d[i + 3] : m3;
    }
    for (; i <= b; ++i)
        m0 = d[i] > m0 ? d[i] : m0;
    m0 = m1 > m0 ? m1 : m0;
    m2 = m3 > m2 ? m3 : m2;
    return m2 > m0 ? m2 : m0;
}

} // namespace

void ZQWell::orderTracesInDecreasingMaxHeight()
{
    orderTraces(
        [&](const ZQTrace& t) {
            const double top =
                largestSample(t.getSamples().getDataAddress(0), m_signalStartPnt, m_signalEndPnt);
            assert(top == t.getSamples().getMaxData(m_signalStartPnt, m_signalEndPnt));
            return top;
        },
        [](double a, double b) { return a > b; });
}

void ZQWell::orderTracesInDecreasingL1Norm()
{
    const std::vector<double> keys = meanAbsKeys(m_traces, m_signalStartPnt, m_signalEndPnt);
    orderTraces([&](const ZQTrace& t) { return keys[indexOf(m_traces, t)]; },
                [](double a, double b) { return a > b; });
}

void ZQWell::orderTracesInIncreasingL1Norm()
{
    const std::vector<double> keys = meanAbsKeys(m_traces, m_signalStartPnt, m_signalEndPnt);
    orderTraces([&](const ZQTrace& t) { return keys[indexOf(m_traces, t)]; },
                [](double a, double b) { return a < b; });
}

} // namespace tracekit
