// PointStore.h -- the bounds rules the fixed-capacity series share when points are added or replaced.
#pragma once

#include "plotkit/2DData.h"

#include <algorithm>

namespace plotkit_detail {

// The series differ only in which coordinates they keep, so each passes `store(index, point)` and the
// capacity and range rules stay in one place.

template <class Store>
int appendPoint(int& numPts, int maxPts, const CDblPt& pt, Store store)
{
    if (numPts >= maxPts)
        return 0;
    store(numPts, pt);
    ++numPts;
    return 1;
}

template <class Store>
int appendPoints(int& numPts, int maxPts, const CDblPt* pts, int count, Store store)
{
    count = std::min(count, maxPts - numPts);
    for (int i = 0; i < count; ++i)
        store(numPts + i, pts[i]);
    if (count > 0)
        numPts += count;
    return count;
}

template <class Store>
int replacePoint(int numPts, const CDblPt& pt, int index, Store store)
{
    if (index < 0 || index >= numPts)
        return 0;
    store(index, pt);
    return 1;
}

template <class Store>
int replacePoints(int numPts, const CDblPt* pts, int count, int start, Store store)
{
    if (start < 0)
        return 0;
    count = std::min(count, numPts - start);
    for (int i = 0; i < count; ++i)
        store(start + i, pts[i]);
    return count;
}

} // namespace plotkit_detail
