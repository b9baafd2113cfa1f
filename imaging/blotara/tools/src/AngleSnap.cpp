// AngleSnap.cpp -- the sixteen-direction snap. The factors are kept at three decimals (2.414,
// not 2.4142): points snapped by earlier versions must land on the same pixels.
#include "tools/AngleSnap.h"

#include <cmath>
#include <cstdlib>

namespace tools {

namespace {

/// Half away from zero, then toward zero.
int roundAway(double v)
{
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

} // namespace

CPoint snapAngle(CPoint anchor, CPoint point)
{
    const long long dx = static_cast<long long>(point.x) - anchor.x;
    const long long dy = static_cast<long long>(point.y) - anchor.y;
    if (dx == 0 && dy == 0)
        return point;
    const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    const double ady = static_cast<double>(std::llabs(dy));
    const double adx = static_cast<double>(std::llabs(dx));
    const double s = ady / length;
    const bool right = dx / length > 0;
    const bool down = dy >= 0;
    CPoint snapped = point;
    if (s < 0.1951)
        snapped.y = anchor.y;
    else if (s < 0.3827)
        snapped.x = roundAway(right ? anchor.x + ady * 2.414 : anchor.x - ady * 2.414);
    else if (s < 0.5556)
        snapped.y = roundAway(down ? anchor.y + adx * 0.4142 : anchor.y - adx * 0.4142);
    else if (s < 0.8315)
        snapped.x = roundAway(right ? anchor.x + ady : anchor.x - ady);
    else if (s < 0.9239)
        snapped.x = roundAway(right ? anchor.x + ady * 0.4142 : anchor.x - ady * 0.4142);
    else if (s < 0.9808)
        snapped.y = roundAway(down ? anchor.y + adx * 2.414 : anchor.y - adx * 2.414);
    else
        snapped.x = anchor.x;
    return snapped;
}

} // namespace tools
