// VertexRecords.cpp -- the vertex lists shared by point sets and the polyline family.
#include "VertexRecords.h"

namespace drawobj {

// Gives vertex lists their pointer view, their copying and their file record. The pointers made by
// view lead into the list itself, so they go stale once it reallocates.
PointList view(VertexList& vertices)
{
    PointList list;
    list.reserve(vertices.size());
    for (CPoint& v : vertices)
        list.push_back(&v);
    return list;
}

void copyPoints(VertexList& into, CPoint*& grabbed, const PointList& points)
{
    keepGrab(
        into, grabbed,
        [&] {
            // Only appends, so old indexes hold and the shift is the identity; keepGrab is needed
            // because push_back may move the storage.
            for (const CPoint* p : points)
                if (p)
                    into.push_back(*p);
        },
        [](std::ptrdiff_t i) { return i; });
}

void writeVertices(drawobj::ObjectWriter& ar, const VertexList& vertices)
{
    // The record starts with the last index: 2 for three vertices, -1 for none.
    ar.i32(static_cast<std::int32_t>(vertices.size()) - 1);
    for (const CPoint& v : vertices) {
        ar.i32(v.x);
        ar.i32(v.y);
    }
}

void readVertices(drawobj::ObjectReader& ar, VertexList& vertices)
{
    // Added in 64 bits, since the largest 32-bit value plus 1 would overflow.
    const std::int64_t count = static_cast<std::int64_t>(ar.i32()) + 1;
    if (count < 0)
        ar.fail("a vertex count is negative");
    ar.need(static_cast<std::uint64_t>(count) * 8, "vertex list");
    vertices.reserve(vertices.size() + static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const int x = ar.i32();
        const int y = ar.i32();
        vertices.emplace_back(x, y);
    }
}

} // namespace drawobj
