// RectMath.h -- rectangle union and overlap as the object layer repaints by them: an empty
// rectangle adds nothing to a union and overlaps nothing.
#pragma once

#include <ui/Types.h>

#include <algorithm>

namespace drawobj {

inline CRect united(const CRect& a, const CRect& b)
{
    if (a.IsRectEmpty())
        return b;
    if (b.IsRectEmpty())
        return a;
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

inline bool overlaps(const CRect& a, const CRect& b)
{
    return !a.IsRectEmpty() && !b.IsRectEmpty() && a.left < b.right && b.left < a.right && a.top < b.bottom &&
           b.top < a.bottom;
}

} // namespace drawobj
