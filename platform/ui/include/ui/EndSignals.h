// EndSignals.h -- the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), handled on the
// toolkit's main thread: a window program closes its windows and lets its objects clean up
// (sockets, named objects) instead of being cut off.
#pragma once

#include <functional>

namespace ui {

/// Runs `onEnd` on the main thread, from the event loop, when one of the three signals arrives
/// (empty: the signals' default action again). Modal dialogs open then are cancelled first and
/// `onEnd` runs once their loops have returned (ui::afterModalDialogs). Needs the running wx application; false without it
/// or when the toolkit refuses a signal.
bool setEndSignalHandler(std::function<void()> onEnd);

} // namespace ui
