// WindowProgram.h -- the start-up path every window program's main goes through: the display
// check, the window message boxes and the toolkit's run.
#pragma once

#include <memory>
#include <string_view>

class wxApp;

namespace ui {

/// True when DISPLAY names an X server that accepts a connection now.
bool displayReachable();

/// Without a reachable display, prints "<program>: needs a display: set DISPLAY or run it under
/// xvfb-run" on standard error and returns false. A program that must check before its own
/// start-up work (a single-instance lock) calls it first; runWindowProgram calls it too.
bool requireDisplay(std::string_view program);

/// Runs `app` as the program's toolkit application: status 1 after requireDisplay's line when
/// there is no display, else the window message boxes are installed (every AfxMessageBox shows the
/// toolkit's dialog) and the toolkit runs the application with `argc`/`argv` (a program whose
/// switches are its own passes its name alone). Returns the program's exit status: the toolkit's,
/// and 1 when the application refused to start (its OnInit returned false).
int runWindowProgram(std::string_view program, std::unique_ptr<wxApp> app, int argc, char** argv);

} // namespace ui
