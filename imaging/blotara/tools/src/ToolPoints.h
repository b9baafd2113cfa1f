// ToolPoints.h -- the points a click or trace tool collected, as the list the shape classes copy.
#pragma once

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>

#include <algorithm>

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

/// `p` held to the image's last column and row. The canvas lets a tool reach the image's far edge,
/// which bounds an area; a line or a point samples pixels, and the edge lies past them.
inline CPoint onPixel(const MDrawObjectMgr* manager, CPoint p)
{
    if (!manager)
        return p;
    CRect image;
    manager->getImageRect(image);
    if (image.IsRectEmpty())
        return p;
    return {std::min(p.x, image.right - 1), std::min(p.y, image.bottom - 1)};
}

} // namespace tools
