// ui/Display.h -- what the screen says of itself: its pixels per inch and the system's colours.
// Libraries without a toolkit ask here; the window library answers for the real screen once it is
// linked, and without it (tests of the drawing model, console programs) the answers are a 96 pixels
// per inch screen with the classic colours.
#pragma once

#include <ui/Types.h>

/// System colour indexes of `GetSysColor`.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;

namespace ui {

/// Who answers for the screen: its pixels per inch (vertical, the one fonts scale by; 0 or less
/// keeps the default) and the colour of a system colour index.
struct DisplaySource {
    int (*pixelsPerInch)() = nullptr;
    COLORREF (*systemColour)(int index) = nullptr;
};

/// Replaces the source; returns the previous one so a test can put it back.
DisplaySource setDisplaySource(DisplaySource source);

/// The screen's pixels per inch, 96 without a source.
int displayPixelsPerInch();

} // namespace ui

/// The colour of a system colour index: without a source the window is white and its text black;
/// an index neither names is black.
COLORREF GetSysColor(int index);
