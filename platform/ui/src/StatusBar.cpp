// StatusBar.cpp -- the status bar's text update, skipped for a pane with no room.
#include <ui/StatusBar.h>

namespace ui {

void StatusBar::DoUpdateStatusText(int number)
{
    // The text is kept either way; a pane with no width shows it once the frame grows.
    wxRect rect;
    if (GetFieldRect(number, rect) && (rect.width <= 0 || rect.height <= 0))
        return;
    wxStatusBar::DoUpdateStatusText(number);
}

} // namespace ui
