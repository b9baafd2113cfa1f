// Display.cpp -- the process-wide answer for the screen, and its defaults.
#include "ui/Display.h"

#include <utility>

namespace {

// Constant-initialised: the window library may set it from a static initialiser of its own.
constinit ui::DisplaySource g_source{};

constexpr int kDefaultPixelsPerInch = 96;

} // namespace

namespace ui {

DisplaySource setDisplaySource(DisplaySource source)
{
    return std::exchange(g_source, source);
}

int displayPixelsPerInch()
{
    const int ppi = g_source.pixelsPerInch ? g_source.pixelsPerInch() : 0;
    return ppi > 0 ? ppi : kDefaultPixelsPerInch;
}

} // namespace ui

COLORREF GetSysColor(int index)
{
    if (g_source.systemColour)
        return g_source.systemColour(index);
    return index == COLOR_WINDOW ? RGB(255, 255, 255) : RGB(0, 0, 0);
}
