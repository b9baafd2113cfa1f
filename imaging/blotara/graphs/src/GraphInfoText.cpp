// GraphInfoText.cpp -- pixels to millimetres for the graph information pane.
#include "graphs/GraphInfoText.h"

#include <os/Numbers.h>

#include <cmath>

namespace graphinfo {

namespace {
// Millimetres of `pixels` at `perCm` pixels per centimetre, always shown positive; nothing when the
// resolution is unknown (a division would show "inf" or "nan").
std::string millimetres(double pixels, double perCm)
{
    if (!(perCm > 0) || !std::isfinite(perCm))
        return {};
    return os::format("%.2f", std::fabs(pixels / perCm * 10));
}
} // namespace

std::string lineWidthText(int widthPixels, double xRes, int mode)
{
    if (mode == kDistanceMode)
        return millimetres(widthPixels, xRes);
    return std::to_string(widthPixels);
}

std::string vertexText(CPoint vertex, double xRes, double yRes, int mode)
{
    if (mode == kDistanceMode)
        return millimetres(vertex.x, xRes) + "\t" + millimetres(vertex.y, yRes);
    return std::to_string(vertex.x) + "\t" + std::to_string(vertex.y);
}

} // namespace graphinfo
