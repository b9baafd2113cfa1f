// linePts.cpp -- the outline pixel chain of a vertex list.
#include "quant/QntRegion.h"

#include <cmath>
#include <cstdlib>

namespace {
/// Half away from zero, then toward zero: the rounding the outline has always used.
std::int32_t nearest(double z)
{
    return static_cast<std::int32_t>(z >= 0 ? z + 0.5 : z - 0.5);
}
} // namespace

const std::vector<QntPoint>& linePts::build(const std::vector<QntPoint>& vertices)
{
    m_points.clear();
    if (vertices.empty())
        return m_points;
    m_points.push_back(vertices.front());
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
        segment(vertices[i], vertices[i + 1]);
    segment(vertices.back(), vertices.front());
    return m_points;
}

void linePts::segment(QntPoint from, QntPoint to)
{
    const std::int64_t dx = std::llabs(static_cast<std::int64_t>(to.x) - from.x);
    const std::int64_t dy = std::llabs(static_cast<std::int64_t>(to.y) - from.y);
    const bool xMajor = dx > dy;
    const std::int64_t steps = xMajor ? dx : dy;
    if (steps == 0)
        return;
    const double a0 = xMajor ? from.x : from.y;
    const double a1 = xMajor ? to.x : to.y;
    const double b0 = xMajor ? from.y : from.x;
    const double b1 = xMajor ? to.y : to.x;
    double slope = std::fabs(b1 - b0) / static_cast<double>(steps);
    if (b1 < b0)
        slope = -slope;
    const double direction = a1 < a0 ? -1.0 : 1.0;
    if (b0 == b1) {
        // Along a row or column every step is one pixel on and the minor coordinate stays: the
        // rounding below gives exactly these points, and only the first can repeat the last one.
        const std::int32_t minor = static_cast<std::int32_t>(b0);
        const std::int32_t start = static_cast<std::int32_t>(a0), sign = a1 < a0 ? -1 : 1;
        m_points.reserve(m_points.size() + static_cast<std::size_t>(steps));
        for (std::int64_t i = 0; i < steps; ++i) {
            const std::int32_t major = start + sign * static_cast<std::int32_t>(i);
            const QntPoint p = xMajor ? QntPoint{major, minor} : QntPoint{minor, major};
            if (i > 0 || !(p == m_points.back()))
                m_points.push_back(p);
        }
        return;
    }
    for (std::int64_t i = 0; i < steps; ++i) {
        const std::int32_t major =
            static_cast<std::int32_t>(a0) + nearest(static_cast<double>(i) * direction);
        const std::int32_t minor = nearest(b0 + static_cast<double>(i) * slope);
        const QntPoint p = xMajor ? QntPoint{major, minor} : QntPoint{minor, major};
        if (!(p == m_points.back()))
            m_points.push_back(p);
    }
}
