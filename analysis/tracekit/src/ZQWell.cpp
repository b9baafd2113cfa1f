// ZQWell.cpp -- construction, copying, per-channel operations, queries and ordering of a well.
#include <tracekit/ZQWell.h>

#include <math/ZQdbAry.h>

#include <algorithm>
#include <cassert>
#include <span>
#include <utility>
#include <vector>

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
    for (int c = 0; c < m_numChnls; ++c)
        norms[c] = m_traces[c]->normalizeL1();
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
    orderTraces([&](const ZQTrace& t) { return t.getSamples().getNorm1(m_signalStartPnt, m_signalEndPnt); },
                [](double a, double b) { return a > b; });
}

void ZQWell::orderTracesInIncreasingL1Norm()
{
    orderTraces([&](const ZQTrace& t) { return t.getSamples().getNorm1(m_signalStartPnt, m_signalEndPnt); },
                [](double a, double b) { return a < b; });
}

} // namespace tracekit
