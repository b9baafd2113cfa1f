// ContainerText.cpp -- caption numbers and status-bar texts of a display container.
#include "display/ContainerText.h"

#include "display/DisplayEvents.h"

#include <cstdio>

namespace blotara {

// Larger values get fewer decimals: 1.23456 gives "1.235", 56.789 gives "56.79", 123.456 gives
// "123.5" and 1234.6 gives "1235". The choice is made before rounding, so 9.9996 prints as
// "10.000". Negative values fall in the first case whatever their size: -250 gives "-250.000".
std::string FormatNumber(double value)
{
    const char* format = value < 10 ? "%.3f" : value < 100 ? "%.2f" : value < 1000 ? "%.1f" : "%.0f";
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Zoom is printed with six decimals, so 0.5 reads "0.500000"; a range of 0 to 255 reads
// "0.000-255.0".
std::string PrintCaption(const std::string& path, double minimum, double maximum, const std::string& units,
                         double zoom)
{
    char zoomText[64];
    std::snprintf(zoomText, sizeof zoomText, "%f", zoom);
    return path + " / " + FormatNumber(minimum) + "-" + FormatNumber(maximum) + " " + units + " / " +
           zoomText;
}

namespace {

const char* modeName(int mode)
{
    switch (mode) {
    case 1:
        return "Mode: Selection";
    case 2:
        return "Mode: Pixel Locator";
    case 3:
        return "Mode: Pixel Distance";
    case 6:
        return "Mode: Zoom Area";
    case 8:
        return "Mode: Pan";
    case 9:
        return "Mode: Magnifier";
    default:
        return "";
    }
}

} // namespace

// Message 0 stands for entering a mode, which is how UpdateModeStatus of the canvas reports it. A
// message of another kind yields default panes.
StatusPanes ContainerStatusPanes(int mode, unsigned message, const std::string& text)
{
    const bool entered = message == 0;
    const bool move = message == kMessageMouseMove;
    const bool down = message == kMessageButtonDown;
    const bool up = message == kMessageButtonUp;
    if (!entered && !move && !down && !up)
        return {};
    const std::string idle = kIdleText;
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 8:
    case 9:
        if (entered)
            return {idle, mode == 8 ? std::string() : text};
        if (move)
            return {text, std::nullopt};
        if (down)
            return {text, std::string(modeName(mode))};
        return {idle, text};
    case 4:
    case 5:
    case 7:
        if (entered)
            return {idle, text};
        if (move)
            return {};
        // Mode 7 leaves here on press and release alike, so the line below serves the release in
        // modes 4 and 5.
        if (down || mode == 7)
            return {std::nullopt, text};
        return {idle, text};
    case 10:
        if (entered || up)
            return {idle, text};
        return {text, std::nullopt};
    case 11:
        return {std::nullopt, std::string()};
    default:
        return {idle, std::string()};
    }
}

} // namespace blotara
