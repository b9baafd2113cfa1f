// QntRegion.cpp -- region records from polygon regions, with their value-weighted sums.
#include "quant/QntRegion.h"

#include <algorithm>
#include <climits>
#include <cstdint>

QntRegion::~QntRegion()
{
    std::unique_ptr<QntRegion> rest = std::move(next);
    while (rest)
        rest = std::move(rest->next);
}

namespace {
// Eight 32-bit lanes the compiler keeps in vector registers.
using Lanes = std::uint32_t __attribute__((vector_size(32)));

// Zero pixels still weigh a little, so a dark region's centroid is its geometric centre.
constexpr double kLeast = 1e-9;

// Sum of the integers in [xs, xe) and of their squares.
double sumOf(std::int32_t xs, std::int32_t xe)
{
    return (static_cast<double>(xs) + xe - 1) * (xe - xs) / 2.0;
}
double sumOfSquares(std::int32_t xs, std::int32_t xe)
{
    const auto f = [](double n) { return (n - 1) * n * (2 * n - 1) / 6.0; }; // 0^2 + ... + (n-1)^2
    // Signed runs (the outer region reaches x = -1) are split at 0.
    if (xs >= 0)
        return f(xe) - f(xs);
    if (xe <= 0)
        return f(-xs + 1) - f(-xe + 1);
    return f(-xs + 1) + f(xe);
}
} // namespace

void QntRegion::addCover(std::int32_t row, std::int32_t xs, std::int32_t xe)
{
    if (xe <= xs)
        return;
    xMin = std::min(xMin, xs);
    xMax = std::max(xMax, xe);
    yMax = std::max(yMax, row + 1);
    const double len = xe - xs;
    pixelCount += len;
    sumYY += static_cast<double>(row) * row * len;
    sumXX += sumOfSquares(xs, xe);
    sumXY += row * sumOf(xs, xe);
    m_runs.push_back({xs, xe, row});
}

void QntRegion::addRun(const QntLabeler& labeler, std::int32_t row, std::int32_t xs, std::int32_t xe)
{
    if (xe <= xs)
        return;
    addCover(row, xs, xe);
    const double len = xe - xs;
    // Pixels outside the source image (the outer region of a map labelling reaches past the
    // labelling rectangle) weigh as zeros.
    const QntPixels* src = labeler.source();
    std::int32_t rs = xe, re = xe;
    const std::int64_t sy = static_cast<std::int64_t>(labeler.y0()) + row;
    if (src && sy >= 0 && sy < src->height()) {
        rs = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(-static_cast<std::int64_t>(labeler.x0()), xs, xe));
        re = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(src->width()) - labeler.x0(), rs, xe));
    }
    double sv = kLeast * (len - (re - rs));
    double sxv = kLeast * (sumOf(xs, rs) + sumOf(re, xe));
    if (re > rs && !src->squareRoot() && src->scale() > kLeast && re - rs <= (1 << 20)) {
        // Stored values summed exactly in integers, zeros counted apart: every non-zero value
        // weighs more than the floor, so this is the per-pixel sum below without its rounding.
        const auto y = static_cast<std::int32_t>(sy);
        // Position-weighted sums without a multiply per pixel: lane r of every group of eight
        // keeps its plain sum and the sum of its running sums, and sum(q * u) over the groups is
        // (groups - 1) * sum - running; only the block's ends are weighed one by one. Blocks of
        // 1024 pixels keep every lane's running sum within 32 bits (65535 x 128 x 127 / 2 < 2^32).
        const std::uint64_t n = static_cast<std::uint64_t>(re - rs);
        std::uint64_t su = 0, sxu = 0, zeros = 0, zeroX = 0;
        const auto sums = [&](const auto* p) {
            constexpr std::uint32_t kLanes = 8;
            for (std::uint64_t b = 0; b < n; b += 1024) {
                const std::uint32_t m = static_cast<std::uint32_t>(std::min<std::uint64_t>(1024, n - b));
                const std::uint32_t groups = m / kLanes;
                Lanes acc = {}, run = {}, zc = {}, zrun = {};
                const Lanes zero = {};
                for (std::uint32_t g = 0; g < groups; ++g) {
                    const auto* q = p + b + static_cast<std::uint64_t>(g) * kLanes;
                    Lanes u;
                    for (std::uint32_t r = 0; r < kLanes; ++r)
                        u[r] = q[r];
                    run += acc;
                    zrun += zc;
                    acc += u;
                    zc -= u == zero; // a lane's comparison is all ones where it holds
                }
                std::uint64_t bu = 0, bxu = 0, bz = 0, bxz = 0;
                for (std::uint32_t r = 0; r < kLanes && groups > 0; ++r) {
                    bu += acc[r];
                    bz += zc[r];
                    bxu += r * static_cast<std::uint64_t>(acc[r]) +
                           kLanes * ((groups - 1) * static_cast<std::uint64_t>(acc[r]) - run[r]);
                    bxz += r * static_cast<std::uint64_t>(zc[r]) +
                           kLanes * ((groups - 1) * static_cast<std::uint64_t>(zc[r]) - zrun[r]);
                }
                for (std::uint32_t j = groups * kLanes; j < m; ++j) {
                    const std::uint32_t u = p[b + j];
                    bu += u;
                    bxu += static_cast<std::uint64_t>(j) * u;
                    if (u == 0) {
                        ++bz;
                        bxz += j;
                    }
                }
                su += bu;
                sxu += bxu + b * bu;
                zeros += bz;
                zeroX += bxz + b * bz;
            }
        };
        if (src->bits() == 16)
            sums(static_cast<const std::uint16_t*>(src->row(y)) + labeler.x0() + rs);
        else
            sums(static_cast<const std::uint8_t*>(src->row(y)) + labeler.x0() + rs);
        const double scale = src->scale();
        // x * u summed from the run's start: x = rs + i.
        sv += static_cast<double>(su) * scale + kLeast * static_cast<double>(zeros);
        sxv += (static_cast<double>(sxu) + static_cast<double>(rs) * static_cast<double>(su)) * scale +
               kLeast * (static_cast<double>(zeroX) + static_cast<double>(rs) * static_cast<double>(zeros));
    } else if (re > rs) {
        const double scale = src->scale();
        const bool sq = src->squareRoot();
        const std::int32_t ox = labeler.x0();
        const auto y = static_cast<std::int32_t>(sy);
        for (std::int32_t x = rs; x < re; ++x) {
            double u = src->at(ox + x, y);
            if (sq)
                u *= u;
            double v = u * scale;
            if (v <= kLeast)
                v = kLeast;
            sv += v;
            sxv += x * v;
        }
    }
    sumV += sv;
    sumXV += sxv;
    sumYV += row * sv;
}

void QntRegion::absorb(QntRegion& other)
{
    yMin = std::min(yMin, other.yMin);
    xMin = std::min(xMin, other.xMin);
    xMax = std::max(xMax, other.xMax);
    perimeter += other.perimeter;
    pixelCount += other.pixelCount;
    sumXV += other.sumXV;
    sumYV += other.sumYV;
    sumXX += other.sumXX;
    sumYY += other.sumYY;
    sumXY += other.sumXY;
    sumV += other.sumV;
    other.perimeter = 0;
    other.pixelCount = other.sumXV = other.sumYV = other.sumXX = other.sumYY = other.sumXY = other.sumV = 0;
    m_absorbed.reserve(m_absorbed.size() + other.runCount());
    other.forEachRun([&](const QntRun& run) { m_absorbed.push_back(run); });
    other.m_runs.clear();
    other.m_absorbed.clear();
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

std::unique_ptr<QntRegion> QntLabeler::fromRegion(const std::vector<QntRect>& region,
                                                  const std::function<void(const QntRun&)>& eachRun) const
{
    return runsOf(region, eachRun, true);
}

std::unique_ptr<QntRegion> QntLabeler::coverOf(const std::vector<QntRect>& region,
                                               const std::function<void(const QntRun&)>& eachRun) const
{
    return runsOf(region, eachRun, false);
}

std::unique_ptr<QntRegion> QntLabeler::runsOf(const std::vector<QntRect>& region,
                                              const std::function<void(const QntRun&)>& eachRun,
                                              bool weigh) const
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
        for (std::int32_t y = std::max(r.top, -m_y0); y < std::min(r.bottom, cy1); ++y) {
            if (weigh)
                outer->addRun(*this, y, xs, xe);
            else
                outer->addCover(y, xs, xe);
            if (eachRun)
                eachRun(QntRun{xs, xe, y});
        }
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
