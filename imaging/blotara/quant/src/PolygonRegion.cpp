// PolygonRegion.cpp -- our own even-odd scan converter: the pixels whose centres a polygon holds.
#include "quant/QntRegion.h"

#include <algorithm>
#include <cmath>

std::vector<QntRect> makePolygonRegion(const std::vector<QntPoint>& points)
{
    std::vector<QntRect> rects;
    if (points.size() < 3)
        return rects;
    std::int32_t top = points[0].y, bottom = points[0].y;
    for (const QntPoint& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    std::vector<double> crossings;
    const std::size_t n = points.size();
    for (std::int32_t y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const QntPoint& a = points[i];
            const QntPoint& b = points[(i + 1) % n];
            // Vertices are integers and centres half-integers, so a centre line never passes
            // through a vertex and each edge crosses it at most once.
            if ((a.y < yc) != (b.y < yc))
                crossings.push_back(a.x + (yc - a.y) * static_cast<double>(b.x - a.x) /
                                              static_cast<double>(b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Covered: x + 0.5 >= left crossing and x + 0.5 < right crossing.
            const double l = std::ceil(crossings[i] - 0.5);
            const double r = std::ceil(crossings[i + 1] - 0.5);
            if (r > l)
                rects.push_back({static_cast<std::int32_t>(l), y, static_cast<std::int32_t>(r), y + 1});
        }
    }
    return rects;
}
