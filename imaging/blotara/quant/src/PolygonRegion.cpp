// PolygonRegion.cpp -- our own even-odd scan converter: the pixels whose centres a polygon holds.
#include "quant/QntRegion.h"

#include <algorithm>
#include <cmath>

namespace {
/// std::ceil's value for the crossings of an image's rows, without the call it compiles to where
/// the processor has no rounding instruction (one a crossing, two a row).
double ceilOf(double v)
{
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return std::ceil(v);
    const double t = static_cast<double>(static_cast<std::int64_t>(v)); // toward zero
    return t < v ? t + 1 : t;
}

struct Edge {
    std::int32_t yTop, yBottom; // the rows whose centres the edge spans: [yTop, yBottom)
    double x0, y0, dx, dy;
};
} // namespace

std::vector<QntRect> makePolygonRegion(const std::vector<QntPoint>& points)
{
    std::vector<QntRect> rects;
    if (points.size() < 3)
        return rects;
    // Vertices are integers and centres half-integers, so a centre line never passes through a
    // vertex: an edge from y = a to y = b (a < b) crosses the centres of rows a to b - 1.
    // An outline pixel chain climbs a vertical side one row at a time: consecutive vertical steps
    // in one direction on one column become one edge, which crosses the same row centres at the
    // same x, exactly. Only those are joined; a sloped edge's crossings are computed from its own
    // ends, so that their rounding stays as it was.
    std::vector<Edge> edges;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QntPoint& a = points[i];
        const QntPoint& b = points[i + 1 < n ? i + 1 : 0];
        if (a.y == b.y)
            continue;
        if (a.x == b.x && !edges.empty()) {
            Edge& last = edges.back();
            const double x = a.x;
            if (last.dx == 0 && last.x0 == x && (last.dy > 0) == (b.y > a.y) &&
                last.y0 + last.dy == static_cast<double>(a.y)) {
                last.dy += static_cast<double>(b.y - a.y);
                last.yTop = std::min(last.yTop, std::min(a.y, b.y));
                last.yBottom = std::max(last.yBottom, std::max(a.y, b.y));
                continue;
            }
        }
        const QntPoint& upper = a.y < b.y ? a : b;
        const QntPoint& lower = a.y < b.y ? b : a;
        edges.push_back({upper.y, lower.y, static_cast<double>(a.x), static_cast<double>(a.y),
                         static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)});
    }
    if (edges.empty())
        return rects;
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.yTop < r.yTop; });
    std::int32_t bottom = edges.front().yBottom;
    for (const Edge& e : edges)
        bottom = std::max(bottom, e.yBottom);
    std::vector<const Edge*> active;
    std::vector<double> crossings;
    std::size_t next = 0;
    for (std::int32_t y = edges.front().yTop; y < bottom; ++y) {
        while (next < edges.size() && edges[next].yTop <= y)
            active.push_back(&edges[next++]);
        active.erase(
            std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->yBottom <= y; }),
            active.end());
        const double yc = y + 0.5;
        crossings.clear();
        for (const Edge* e : active)
            // Multiplied before dividing: a crossing at a half-integer comes out exact.
            crossings.push_back(e->x0 + (yc - e->y0) * e->dx / e->dy);
        std::sort(crossings.begin(), crossings.end());
        const std::size_t first = rects.size();
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Covered: x + 0.5 >= left crossing and x + 0.5 < right crossing.
            const double l = ceilOf(crossings[i] - 0.5);
            const double r = ceilOf(crossings[i + 1] - 0.5);
            if (r > l)
                rects.push_back({static_cast<std::int32_t>(l), y, static_cast<std::int32_t>(r), y + 1});
        }
        // Vertical edges cross every row at their own x: until an edge starts or ends, the rows
        // below repeat this one's pixels (a rectangle's rows all do), so they are copied.
        if (!std::all_of(active.begin(), active.end(), [](const Edge* e) { return e->dx == 0; }))
            continue;
        std::int32_t until = next < edges.size() ? std::min(edges[next].yTop, bottom) : bottom;
        for (const Edge* e : active)
            until = std::min(until, e->yBottom);
        const std::size_t last = rects.size();
        for (std::int32_t row = y + 1; row < until; ++row)
            for (std::size_t i = first; i < last; ++i)
                rects.push_back({rects[i].left, row, rects[i].right, row + 1});
        y = std::max(y, until - 1);
    }
    return rects;
}
