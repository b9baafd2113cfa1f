// QntRegion.cpp -- region records from polygon regions, with their value-weighted sums.
#include "quant/QntRegion.h"

#include <algorithm>
#include <cstdint>

void QntRegion::addRun(const QntLabeler& labeler, std::int32_t row, std::int32_t xs, std::int32_t xe)
{
    xMin = std::min(xMin, xs);
    xMax = std::max(xMax, xe);
    yMax = std::max(yMax, row + 1);
    const double len = xe - xs;
    pixelCount += len;
    sumYY += static_cast<double>(row) * row * len;
    m_runs.push_back({xs, xe, row});
    const QntPixels* src = labeler.source();
    if (!src)
        return;
    const std::int32_t sy = labeler.y0() + row;
    const double scale = src->scale();
    const bool sq = src->squareRoot();
    // Zero pixels still weigh a little, so a dark region's centroid is its geometric centre.
    constexpr double kLeast = 1e-9;
    double sv = 0, sxv = 0, sxx = 0;
    for (std::int32_t x = xs; x < xe; ++x) {
        double u = src->at(labeler.x0() + x, sy);
        if (sq)
            u *= u;
        double v = u * scale;
        if (v <= kLeast)
            v = kLeast;
        sv += v;
        sxv += x * v;
        sxx += static_cast<double>(x) * x;
    }
    sumV += sv;
    sumXV += sxv;
    sumYV += row * sv;
    sumXX += sxx;
    // Sum of x over the run, times the row.
    sumXY += row * (static_cast<double>(xs + xe - 1) * len / 2.0);
}

void QntRegion::centroid(double& x, double& y) const
{
    if (pixelCount == 0) {
        x = y = 0;
        return;
    }
    const double w = std::max(sumV, 1e-9);
    x = sumXV / w;
    y = sumYV / w;
}

QntLabeler::QntLabeler(std::int32_t width, std::int32_t height)
    : m_width(width), m_height(height), m_x1(width), m_y1(height)
{ }

void QntLabeler::setRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    m_x0 = x0;
    m_y0 = y0;
    m_x1 = x1;
    m_y1 = y1;
}

std::unique_ptr<QntRegion> QntLabeler::fromRegion(const std::vector<QntRect>& region) const
{
    auto outer = std::make_unique<QntRegion>();
    outer->xMin = m_x0;
    outer->xMax = m_x1;
    outer->yMin = outer->yMax = m_y0;
    // Runs are kept inside the source image, so no read leaves it; the labelling rectangle only
    // seeds the bounds.
    std::int32_t cx1 = INT32_MAX, cy1 = INT32_MAX;
    if (m_source) {
        cx1 = m_source->width() - m_x0;
        cy1 = m_source->height() - m_y0;
    }
    for (const QntRect& r : region) {
        const std::int32_t xs = std::max(r.left, -m_x0);
        const std::int32_t xe = std::min(r.right, cx1);
        if (xe <= xs)
            continue;
        for (std::int32_t y = std::max(r.top, -m_y0); y < std::min(r.bottom, cy1); ++y)
            outer->addRun(*this, y, xs, xe);
    }
    return outer;
}

std::uint32_t QntLabeler::histogram16(std::vector<std::uint32_t>& table) const
{
    std::fill(table.begin(), table.end(), 0u);
    if (table.empty() || !m_source)
        return 0;
    const std::uint32_t last = static_cast<std::uint32_t>(table.size() - 1);
    const std::int32_t x1 = std::min(m_x1, m_source->width());
    const std::int32_t y1 = std::min(m_y1, m_source->height());
    for (std::int32_t y = std::max(m_y0, 0); y < y1; ++y)
        for (std::int32_t x = std::max(m_x0, 0); x < x1; ++x)
            ++table[std::min(m_source->at(x, y), last)];
    return *std::max_element(table.begin(), table.end());
}
