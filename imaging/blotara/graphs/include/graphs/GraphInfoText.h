// graphs/GraphInfoText.h -- the texts the graph information pane shows for a line profile: its line
// width and its vertices, in pixels or, in the distance mode, in millimetres.
#pragma once

#include <ui/Types.h>

#include <string>

namespace graphinfo {

/// The x mode of a profile that shows distances (millimetres); every other mode shows pixels.
inline constexpr int kDistanceMode = 1;

/// The line width `widthPixels`: in the distance mode |width / xRes * 10| with two decimals
/// (`xRes` in pixels per centimetre), else the whole number of pixels.
std::string lineWidthText(int widthPixels, double xRes, int mode);
/// One vertex as x, a tab, y: millimetres with two decimals in the distance mode, else pixels.
std::string vertexText(CPoint vertex, double xRes, double yRes, int mode);

} // namespace graphinfo
