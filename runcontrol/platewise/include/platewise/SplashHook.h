// SplashHook.h -- how code without a window toolkit hides the start-up picture: the window
// library installs the hider when it shows the picture.
#pragma once

namespace platewise {

/// Installs what hideSplashScreen calls (nullptr: nothing).
void setSplashHider(void (*hide)());
/// Hides the start-up picture when one is showing; does nothing without a window library.
void hideSplashScreen();

} // namespace platewise
