// ToolPoints.h -- the points a click or trace tool collected, as the list the shape classes copy.
#pragma once

#include <drawobj/MDrawObject.h>

#include <vector>

namespace tools {

inline PointList pointers(std::vector<CPoint>& points)
{
    PointList list;
    list.reserve(points.size());
    for (CPoint& p : points)
        list.push_back(&p);
    return list;
}

} // namespace tools
