// MagicWand.cpp -- scan-line region growing in a window and the boundary walk around the result.
#include "quant/MagicWand.h"

#include <algorithm>

// Marks the pixels connected to a seed whose values lie within a range around the seed's, then
// turns the marks into outlines. With the window and range set, grow fills the mask, the count,
// the sum and the extents; traceOutline and edgeOutline only read these, so they need a grow
// first. Pixel and mark tests both use the current window, so moving it between calls changes what
// the outlines see. Coordinates are those of the whole image, even when the source holds only a
// part.
MagicWand::MagicWand(Img* image) : m_source(image)
{
    if (!m_source.valid())
        return;
    m_width = m_source.width();
    m_height = m_source.height();
    right = m_width;
    bottom = m_height;
}

MagicWand::MagicWand(Img* part, QntPoint origin, std::int32_t width, std::int32_t height)
    : m_source(part), m_origin(origin)
{
    if (!m_source.valid())
        return;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    right = m_width;
    bottom = m_height;
}

std::uint32_t MagicWand::getPixel(std::int32_t x, std::int32_t y) const
{
    if (!m_source.valid() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // Taken in 64 bits so that a far-off origin cannot overflow the difference. With origin (100,
    // 50), image pixel (103, 52) is part pixel (3, 2); places the part does not cover read as 0.
    const std::int64_t px = static_cast<std::int64_t>(x) - m_origin.x,
                       py = static_cast<std::int64_t>(y) - m_origin.y;
    if (px < 0 || py < 0 || px >= m_source.width() || py >= m_source.height())
        return 0;
    return m_source.at(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py));
}

bool MagicWand::isMarked(std::int32_t x, std::int32_t y) const
{
    if (x < left || x > right || y < top || y > bottom)
        return false;
    const std::int64_t mx = static_cast<std::int64_t>(x) - m_maskLeft,
                       my = static_cast<std::int64_t>(y) - m_maskTop;
    if (mx < 0 || my < 0 || mx >= m_maskWidth || my >= m_maskHeight)
        return false;
    return m_mask[static_cast<std::size_t>(my * m_maskWidth + mx)] != 0;
}

bool MagicWand::isInside(std::int32_t x, std::int32_t y) const
{
    if (x < left || x > right || y < top || y > bottom || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    // Only the low 16 bits are compared, so the sums below stay well inside 32 bits. Both limits
    // are included: seed 1000 with lower 50 and upper 20 takes 950 to 1020.
    const std::int32_t v = static_cast<std::int32_t>(getPixel(x, y) & 0xFFFF);
    const std::int32_t seed = seedValue & 0xFFFF;
    return v <= seed + (upper & 0xFFFF) && v >= seed - (lower & 0xFFFF);
}

void MagicWand::markPixel(std::int32_t x, std::int32_t y)
{
    // There is no bounds check here: the caller must have passed isInside for this pixel. The
    // early return keeps a pixel from being counted or summed twice.
    std::uint8_t& m = m_mask[static_cast<std::size_t>(y - m_maskTop) * m_maskWidth + (x - m_maskLeft)];
    if (m)
        return;
    valueSum += getPixel(x, y);
    m = 1;
    ++pixelCount;
}

void MagicWand::scanRow(std::int32_t y, std::int32_t xl, std::int32_t xr, std::vector<QntPoint>& stack) const
{
    // One seed per stretch is enough, because grow fills a popped seed's run to both ends. For xl
    // 2 and xr 9 with unmarked inside pixels 3 to 4 and 7 to 9, it pushes 3 and 7.
    bool inStretch = false;
    for (std::int32_t x = xl; x <= xr; ++x) {
        const bool in = isInside(x, y);
        if (in && !inStretch && !isMarked(x, y))
            stack.push_back({x, y});
        inStretch = in;
    }
}

int MagicWand::grow(QntPoint seed)
{
    pixelCount = 0;
    valueSum = 0;
    if (!m_source.valid())
        return 0;
    // The mask is the window cut to the image.
    const std::int32_t l = std::max(left, 0), t = std::max(top, 0);
    const std::int32_t r = std::min(right, m_width - 1), b = std::min(bottom, m_height - 1);
    if (r < l || b < t)
        return 0;
    // The mask is cleared only when the cut window has moved or changed size. Otherwise earlier
    // marks stay and a further seed adds to them, while pixelCount and valueSum cover just the
    // newly marked pixels.
    if (m_mask.empty() || l != m_maskLeft || t != m_maskTop || r - l + 1 != m_maskWidth ||
        b - t + 1 != m_maskHeight) {
        m_maskLeft = l;
        m_maskTop = t;
        m_maskWidth = r - l + 1;
        m_maskHeight = b - t + 1;
        m_mask.assign(static_cast<std::size_t>(m_maskWidth) * static_cast<std::size_t>(m_maskHeight), 0);
    }
    seedValue = static_cast<std::int32_t>(getPixel(seed.x, seed.y));
    std::vector<QntPoint> stack{seed};
    while (!stack.empty()) {
        const QntPoint p = stack.back();
        stack.pop_back();
        // A seed may have been filled by another span since it was pushed.
        if (isMarked(p.x, p.y) || !isInside(p.x, p.y))
            continue;
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
        std::int32_t xr = p.x;
        while (isInside(xr, p.y)) {
            markPixel(xr, p.y);
            ++xr;
        }
        // The loop stopped one past the run. With p.x 5 in a run from 3 to 8, xr ends at 8 and xl
        // at 3.
        --xr;
        std::int32_t xl = p.x;
        while (isInside(xl - 1, p.y)) {
            --xl;
            markPixel(xl, p.y);
        }
        xMax = std::max(xMax, xr);
        xMin = std::min(xMin, xl);
        // Both neighbour rows are always scanned: skipping one by where the previous span lay can
        // miss pixels when the popped seed came from another span.
        if (p.y + 1 <= bottom)
            scanRow(p.y + 1, xl, xr, stack);
        if (p.y - 1 >= top)
            scanRow(p.y - 1, xl, xr, stack);
    }
    return 0;
}

namespace {
// Clockwise from right with y downward: 0 right, 2 down, 4 left, 6 up. The walk starts at 6 and
// turns by even amounts, so it does not use the diagonal entries.
constexpr QntPoint kStep[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
} // namespace

std::optional<std::vector<QntPoint>> MagicWand::traceOutline(QntPoint seed) const
{
    if (seed.x < 0 || seed.y < 0 || seed.x >= m_width || seed.y >= m_height || !isMarked(seed.x, seed.y))
        return std::nullopt;
    std::vector<QntPoint> result;
    const std::int32_t y = seed.y;
    std::int32_t x = seed.x;
    // A walk that never comes back ends after every pixel of the window was passed four times.
    const std::int64_t longest = 4 * (static_cast<std::int64_t>(m_maskWidth) + 2) * (m_maskHeight + 2);
    while (x < right) {
        while (x + 1 < m_width && !isMarked(x + 1, y))
            ++x;
        while (x + 1 < m_width && isMarked(x + 1, y))
            ++x;
        if (x + 1 >= m_width)
            return result;
        const QntPoint s{x, y};
        std::vector<QntPoint> corners{s};
        QntPoint at = s;
        int d = 6;
        for (std::int64_t steps = 0; steps < longest; ++steps) {
            // Tries a right turn, straight on, then a left turn, and goes back only when all three
            // are unmarked. Heading up (6), the order is 0, 6, 4, then 2.
            int next = (d + 4) % 8;
            for (const int c : {(d + 2) % 8, d, (d + 6) % 8}) {
                if (isMarked(at.x + kStep[c].x, at.y + kStep[c].y)) {
                    next = c;
                    break;
                }
            }
            if (next != d && !(at == s))
                corners.push_back(at);
            at = {at.x + kStep[next].x, at.y + kStep[next].y};
            d = next;
            if (at == s || at.x < 0 || at.y < 0 || at.x >= m_width || at.y >= m_height)
                break;
        }
        // Only a contour whose polygon holds the seed counts. The search goes on to the right, so
        // a later one that holds it replaces an earlier one.
        for (const QntRect& r : makePolygonRegion(corners))
            if (seed.y >= r.top && seed.y < r.bottom && seed.x >= r.left && seed.x < r.right) {
                result = corners;
                break;
            }
    }
    return result;
}

// A lone grown pixel (3, 4) gives (3, 4), (4, 4), (4, 5), (3, 5): the walk goes clockwise and does
// not repeat the start at the end.
std::vector<QntPoint> MagicWand::edgeOutline() const
{
    std::vector<QntPoint> corners;
    if (pixelCount <= 0 || yMin > yMax)
        return corners;
    // The first pixel of the top row: nothing above it is grown, so its top edge is outer.
    std::int32_t x = xMin;
    while (x <= xMax && !isMarked(x, yMin))
        ++x;
    if (x > xMax)
        return corners;
    // Corners are pixel corners: (x, y) is the top-left corner of pixel (x, y). Directions right,
    // down, left, up; the grown pixels stay on the right of the walk.
    static constexpr QntPoint kEdge[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // Gives the two pixels ahead of corner c when arriving in direction d. Arriving rightward at
    // (4, 4), these are (4, 3) on the left and (4, 4) on the right.
    const auto flanks = [](QntPoint c, int d, QntPoint& left, QntPoint& right) {
        switch (d) {
        case 0:
            left = {c.x, c.y - 1}, right = {c.x, c.y};
            break;
        case 1:
            left = {c.x, c.y}, right = {c.x - 1, c.y};
            break;
        case 2:
            left = {c.x - 1, c.y}, right = {c.x - 1, c.y - 1};
            break;
        default:
            left = {c.x - 1, c.y - 1}, right = {c.x, c.y - 1};
            break;
        }
    };
    const QntPoint start{x, yMin};
    corners.push_back(start);
    QntPoint c = start;
    int d = 0;
    const std::int64_t longest = 4 * (static_cast<std::int64_t>(m_maskWidth) + 2) * (m_maskHeight + 2);
    for (std::int64_t steps = 0; steps < longest; ++steps) {
        c = {c.x + kEdge[d].x, c.y + kEdge[d].y};
        if (c == start)
            break;
        QntPoint left, right;
        flanks(c, d, left, right);
        // A grown pixel ahead on the left is part of the region (it joins through others), so
        // the walk crosses the diagonal to it rather than cutting it off.
        int next = (d + 1) % 4;
        if (isMarked(left.x, left.y))
            next = (d + 3) % 4;
        else if (isMarked(right.x, right.y))
            next = d;
        if (next != d)
            corners.push_back(c);
        d = next;
    }
    return corners;
}

// Suits a clockwise closed outline through pixel positions: its right and bottom sides move out by
// one, past the last pixel. (2, 2), (5, 2), (5, 4), (2, 4) becomes (6, 2), (6, 5), (2, 5), (2, 2),
// beginning with the second point.
std::vector<QntPoint> shiftOutlineToPixelEdges(const std::vector<QntPoint>& p)
{
    const std::size_t n = p.size();
    std::vector<QntPoint> out;
    if (n == 0)
        return out;
    out.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t k = i % n;
        const QntPoint c = p[k], a = p[(k + n - 1) % n], b = p[(k + 1) % n];
        QntPoint q = c;
        if (c.x < a.x || b.x < c.x)
            q.y = c.y + 1;
        if (c.y > a.y || b.y > c.y)
            q.x = c.x + 1;
        out.push_back(q);
    }
    return out;
}
