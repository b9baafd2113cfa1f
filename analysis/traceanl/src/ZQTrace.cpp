// ZQTrace.cpp -- construction, signal range, local extrema, section editing and norms of the trace.
#include <traceanl/ZQTrace.h>

#include <algorithm>
#include <cmath>

namespace traceanl {

ZQTrace::ZQTrace(int n) : ZQdbAry(n)
{
    signalEndPnt = n - 1;
}

ZQTrace::ZQTrace(int n, double* data) : ZQdbAry(n, data)
{
    signalEndPnt = n - 1;
}

ZQTrace::ZQTrace(const ZQdbAry& a) : ZQdbAry(a)
{
    signalEndPnt = a.getNumData() - 1;
}

ZQTrace::ZQTrace(const ZQTrace& other)
    : ZQdbAry(static_cast<const ZQdbAry&>(other)), sampleRate(other.sampleRate),
      signalStartPnt(other.signalStartPnt), signalEndPnt(other.signalEndPnt), noiseLevel(other.noiseLevel),
      minumHeight(other.minumHeight)
{ }

ZQTrace& ZQTrace::operator=(const ZQTrace& other)
{
    if (this == &other)
        return *this;
    // The array's assignment copies this array's count of elements: a trace of another length
    // first gives up its samples, and an empty array takes the other's length (storage every
    // sample of which is then copied, so it is not cleared first).
    if (getNumData() != other.getNumData())
        ZQdbAry::init(0);
    ZQdbAry::operator=(other);
    sampleRate = other.sampleRate;
    signalStartPnt = other.signalStartPnt;
    signalEndPnt = other.signalEndPnt;
    noiseLevel = other.noiseLevel;
    minumHeight = other.minumHeight;
    return *this;
}

ZQTrace& ZQTrace::operator=(double v)
{
    for (int i = 0; i < m_numData; ++i)
        m_data[i] = v;
    return *this;
}

void ZQTrace::init(int n)
{
    ZQdbAry::init(n);
    sampleRate = 0.0;
    signalStartPnt = 0;
    signalEndPnt = n - 1;
    noiseLevel = 0.0;
    minumHeight = 0.0;
}

namespace {
void zero(double* x, int n, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    for (int i = from; i <= to; ++i)
        x[i] = 0.0;
}
} // namespace

void ZQTrace::setSignalStartPnt(int p)
{
    if (signalStartPnt >= 1 && signalStartPnt < p)
        zero(m_data, m_numData, signalStartPnt, p - 1);
    signalStartPnt = p;
}

void ZQTrace::setSignalEndPnt(int p)
{
    if (signalEndPnt < m_numData - 1 && signalEndPnt > p)
        zero(m_data, m_numData, p + 1, signalEndPnt);
    signalEndPnt = p;
}

void ZQTrace::zeroDataAtEnds()
{
    zero(m_data, m_numData, 0, signalStartPnt - 1);
    zero(m_data, m_numData, signalEndPnt + 1, m_numData - 1);
}

void ZQTrace::replaceWithParabola(int a, int b, double floor)
{
    const int w = b - a;
    if (w < 2 || a < 0 || b >= m_numData)
        return;
    double* x = m_data;
    const double y0 = x[a];
    const double y1 = x[b];
    const double d = std::max(std::min(std::fabs(y0), std::fabs(y1)), std::fabs(y1 - y0));
    const double apex = std::max((y0 + y1) * 0.5 - 0.2 * d, floor);
    const double c = (a + b) * 0.5 - a;
    const double P = (y1 - y0) * c;
    const double Q = (apex - y0) * w;
    const double D = (w - c) * c * w;
    const double A = (P - Q) / D;
    const double B = (w * Q - c * P) / D;
    for (int k = 1; k < w; ++k)
        x[a + k] = A * k * k + B * k + y0;
}

void ZQTrace::removeSection(int a, int b, int useMinimum)
{
    if (a < 0 || b >= m_numData || a > b)
        return;
    double* x = m_data;
    if (a == signalStartPnt)
        x[a] = x[b];
    if (b == signalEndPnt)
        x[b] = x[a];
    replaceWithParabola(a, b, useMinimum ? getMinData(a, b) : 0.0);
}

void ZQTrace::shift(int a, int b, int d)
{
    if (d == 0)
        return;
    double* x = m_data;
    if (b + d < signalStartPnt || a + d > signalEndPnt) {
        zero(x, m_numData, a, b);
        return;
    }
    // Clipped to the signal range and to the samples, so every read and write stays inside.
    const int lo = std::max({a + d, signalStartPnt, 0, d});
    const int hi = std::min({b + d, signalEndPnt, m_numData - 1, m_numData - 1 + d});
    if (d < 0) {
        for (int j = lo; j <= hi; ++j)
            x[j] = x[j - d];
        zero(x, m_numData, hi + 1, b);
    } else {
        for (int j = hi; j >= lo; --j)
            x[j] = x[j - d];
        zero(x, m_numData, a, lo - 1);
    }
}

void ZQTrace::zeroMinimum()
{
    const double m = getMinData(signalStartPnt, signalEndPnt);
    for (int i = signalStartPnt; i <= signalEndPnt; ++i)
        m_data[i] -= m;
}

double ZQTrace::norm1() const
{
    if (signalEndPnt == 0)
        return ZQdbAry::norm1();
    double sum = 0.0;
    for (int i = signalStartPnt; i <= signalEndPnt; ++i)
        sum += std::fabs(m_data[i]);
    return sum;
}

void ZQTrace::norm1Range(int& first, int& last) const
{
    first = signalEndPnt == 0 ? 0 : signalStartPnt;
    last = signalEndPnt == 0 ? m_numData - 1 : signalEndPnt;
}

double ZQTrace::normalizeL1()
{
    return normalizeL1(norm1());
}

double ZQTrace::normalizeL1(double magnitude)
{
    const double s = magnitude / getSignalLength() * 0.001;
    if (s == 0.0 || std::isnan(s))
        return 1.0;
    // The bound and the samples held locally: stores through the samples cannot then make the
    // compiler reload them, and it can divide several samples at a time (each its own division).
    const int end = std::min(signalEndPnt, m_numData - 1);
    double* x = m_data;
    for (int i = 0; i <= end; ++i)
        x[i] /= s;
    noiseLevel /= s;
    return s;
}

} // namespace traceanl
