// ZQTrace.cpp -- construction, copying, signal range and local tests of the second-generation trace.
#include <tracekit/ZQTrace.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tracekit {

ZQTrace::ZQTrace(int n)
{
    init(n);
}

ZQTrace::~ZQTrace() = default;

void ZQTrace::init(int n)
{
    m_samples.init(n);
    m_sampleRate = 0.0;
    m_noiseLevel = 0.0;
    m_signalStartPnt = 0;
    m_signalEndPnt = n - 1;
}

ZQTrace& ZQTrace::operator=(const ZQTrace& other)
{
    if (this != &other)
        copy(other);
    return *this;
}

void ZQTrace::copy(const ZQTrace& other)
{
    // The array's assignment copies this array's count; a trace of another length would read
    // past the other's samples, so it is emptied first: an empty array takes the other's length
    // and its fresh storage is copied over whole, so it is not cleared.
    if (m_samples.getNumData() != other.m_samples.getNumData())
        m_samples.init(0);
    m_samples = other.m_samples;
    m_signalStartPnt = other.m_signalStartPnt;
    m_signalEndPnt = other.m_signalEndPnt;
    m_sampleRate = other.m_sampleRate;
    m_noiseLevel = other.m_noiseLevel;
}

ZQTrace& ZQTrace::operator=(double v)
{
    for (int i = 0; i < m_samples.getNumData(); ++i)
        m_samples[i] = v;
    return *this;
}

namespace {
void zeroRange(ZQdbAry& x, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, x.getNumData() - 1);
    for (int i = from; i <= to; ++i)
        x[i] = 0.0;
}
} // namespace

void ZQTrace::setSignalStartPnt(int s)
{
    if (m_signalStartPnt > 0 && m_signalStartPnt < s)
        zeroRange(m_samples, m_signalStartPnt, s - 1);
    m_signalStartPnt = s;
}

void ZQTrace::setSignalEndPnt(int e)
{
    if (m_signalEndPnt < m_samples.getNumData() && m_signalEndPnt > e)
        zeroRange(m_samples, e + 1, m_signalEndPnt);
    m_signalEndPnt = e;
}

void ZQTrace::zeroDataAtEnds()
{
    zeroRange(m_samples, 0, m_signalStartPnt - 1);
    zeroRange(m_samples, m_signalEndPnt + 1, m_samples.getNumData() - 1);
}

double ZQTrace::getAveMax(int a, int b) const
{
    if (a + 1 >= b)
        return 0.0;
    const double* x = m_samples.getDataAddress(0);
    double sum = 0.0;
    int count = 0;
    int i = a + 1;
#if defined(__SSE2__)
    // Maxima fall where the noise puts them, so a test of each scan is mispredicted often: sixteen
    // scans are asked at once and only the maxima are then added, in scan order.
    for (; i + 15 < b; i += 16) {
        unsigned bits = 0;
        for (int k = 0; k < 16; k += 2) {
            const double* p = x + i + k;
            const __m128d v = _mm_loadu_pd(p);
            bits |= static_cast<unsigned>(_mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(v, _mm_loadu_pd(p - 1)),
                                                                     _mm_cmpgt_pd(v, _mm_loadu_pd(p + 1)))))
                    << k;
        }
        for (; bits != 0; bits &= bits - 1) {
            sum += x[i + __builtin_ctz(bits)];
            ++count;
        }
    }
#endif
    for (; i < b; ++i) {
        if (x[i] > x[i - 1] && x[i] > x[i + 1]) {
            sum += x[i];
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

double ZQTrace::normalizeL1()
{
    const double scale = m_samples.norm1() / (m_signalEndPnt - m_signalStartPnt + 1) * 0.001;
    if (scale == 0.0)
        return 1.0;
    for (int i = 0; i <= m_signalEndPnt; ++i)
        m_samples[i] /= scale;
    m_noiseLevel /= scale;
    return scale;
}

} // namespace tracekit
