// drawobj/VertexList.h -- the vertices of a point set or a polyline.
#pragma once

#include <ui/Types.h>

#include <vector>

/// Vertices held in one block; operations that change the list point a grabbed vertex at its
/// new place.
using VertexList = std::vector<CPoint>;
