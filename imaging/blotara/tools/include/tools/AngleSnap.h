// tools/AngleSnap.h -- the Shift constraint of the line and polyline families: a point is pulled
// onto the nearest of sixteen directions seen from an anchor.
#pragma once

#include <ui/Types.h>

namespace tools {

/// `point` moved onto the nearest multiple of 22.5 degrees about `anchor`; one coordinate keeps
/// its value and the other is recomputed, so the result stays on the pointer's side of the anchor
/// in both axes. A point equal to the anchor is answered unchanged.
CPoint snapAngle(CPoint anchor, CPoint point);

} // namespace tools
