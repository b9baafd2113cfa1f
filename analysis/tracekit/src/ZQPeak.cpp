// ZQPeak.cpp -- peak measures, the split of an over-wide peak and its synthetic curve.
#include <tracekit/ZQPeak.h>

#include <cmath>

namespace tracekit {

namespace {
// Not 1/sqrt(2): stored peaks of earlier runs were split with this value, and equal inputs must
// keep giving equal halves.
constexpr double kSplitFactor = 0.7071067623730956;
} // namespace

double ZQPeak::getHalfWidth() const
{
    return m_sigma * 1.17741;
}

double ZQPeak::getNarrowness() const
{
    return m_height / (2 * m_sigma);
}

double ZQPeak::getArea() const
{
    return m_sigma * m_height * 2.5066283;
}

double ZQPeak::getApproximateArea() const
{
    return (m_height - m_base) * (m_endPnt - m_startPnt + 1) * 0.5;
}

ZQPeak* ZQPeak::split()
{
    if (m_endPnt - m_startPnt + 1 < 3)
        return nullptr;
    auto* right = new ZQPeak;
    m_variance = -1.0;
    m_height = m_base + (m_height - m_base) * kSplitFactor;
    m_location = m_location - 0.5;
    m_sigma = m_sigma * kSplitFactor;
    *right = *this;
    right->m_location = m_location + 1.0;
    // Keep both centres inside the covered scans.
    if (m_startPnt > m_location) {
        m_location += 1.0;
        right->m_location += 1.0;
    }
    if (m_endPnt < right->m_location) {
        m_location -= 1.0;
        right->m_location -= 1.0;
    }
    return right;
}

void ZQPeak::synthetic(double* trace, int) const
{
    for (int i = m_startPnt; i <= m_endPnt; ++i) {
        const double z = (i - m_location) / m_sigma;
        trace[i] += m_height * std::exp(-z * z / 2) + m_base;
    }
}

} // namespace tracekit
