// GridRotation.h -- the angles both kinds of grid turn by: degrees to radians with the five-digit
// pi of the stored files, and the smallest turn a grid takes.
#pragma once

namespace drawobj {

inline constexpr double kRadiansPerDegree = 3.14159 * (1.0 / 180);
inline constexpr double kMinGridRotation = 3.14159 / 180;

} // namespace drawobj
