// FirstStart.h -- where a program's main window opens when no place of it is stored.
#pragma once

class wxTopLevelWindow;

namespace ui {
/// Nearly all of the display the window is on, as the window system gives a new main window, so
/// a user starts at a working size.
void placeOnFirstStart(wxTopLevelWindow* window);
} // namespace ui
