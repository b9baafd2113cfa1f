// PointStore.h -- the bounds rules the fixed-capacity series share when points are added, replaced or read.
#pragma once

#include "plotkit/Types.h"

#include <algorithm>
#include <cstddef>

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

/// -1 for `last` means through the final point, as the series' getters promise.
inline int resolveLast(int last, int numPts)
{
    return last == -1 ? numPts - 1 : last;
}

template <class Fill>
CDblPtVect newPoints(int numPts, int first, int last, Fill fill)
{
    last = resolveLast(last, numPts);
    const int count = last - first + 1;
    if (count <= 0)
        return {};
    auto* pts = new CDblPt[static_cast<std::size_t>(count)];
    fill(pts, first, last);
    return {count, pts};
}

template <class Get>
void readPoints(int numPts, CDblPt* pts, int first, int last, Get get)
{
    last = resolveLast(last, numPts);
    for (int i = first; i <= last; ++i)
        pts[i - first] = get(i);
}

} // namespace plotkit_detail
