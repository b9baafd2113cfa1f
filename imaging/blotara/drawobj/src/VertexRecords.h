// VertexRecords.h -- what the point set and the polyline family share about their vertex lists:
// pointers into the list for the generic point interface, copies that keep a grabbed vertex
// grabbed, and the vertex record of object files.
#pragma once

#include "drawobj/MDrawObject.h"
#include "drawobj/ObjectArchive.h"
#include "drawobj/VertexList.h"

#include <cstddef>

namespace drawobj {

PointList view(VertexList& vertices);

/// Runs `change` on the list and points `grabbed`, if it was a vertex, at the same vertex
/// afterwards; `shift` tells where the vertex at an old index went (-1: removed).
template <class Change, class Shift>
void keepGrab(VertexList& vertices, CPoint*& grabbed, Change change, Shift shift)
{
    std::ptrdiff_t index = -1;
    if (grabbed && !vertices.empty() && grabbed >= vertices.data() &&
        grabbed < vertices.data() + vertices.size())
        index = grabbed - vertices.data();
    change();
    if (index < 0)
        return;
    const std::ptrdiff_t now = shift(index);
    grabbed = now < 0 ? nullptr : &vertices[static_cast<std::size_t>(now)];
}

void copyPoints(VertexList& into, CPoint*& grabbed, const PointList& points);

void writeVertices(drawobj::ObjectWriter& ar, const VertexList& vertices);

void readVertices(drawobj::ObjectReader& ar, VertexList& vertices);

} // namespace drawobj
