// display/MainStatusBar.h -- the main window's status bar, which the display windows write their
// mode and position texts to; the program hands it over when it builds the main window.
#pragma once

class wxStatusBar;

namespace blotara {

/// `bar` (or null) becomes the status bar the display windows write to.
void setMainStatusBar(wxStatusBar* bar);
/// The status bar the display windows write to, or null.
wxStatusBar* mainStatusBar();

} // namespace blotara
