// Beep.h -- the speaker: a tone of a frequency and a duration. Without a toolkit nothing sounds;
// the program installs a handler that rings the display bell, tests one that records the calls.
#pragma once

#include <functional>

namespace ui {

using BeepHandler = std::function<void(int frequencyHz, int durationMs)>;

/// Installs `handler` (empty: none) and returns the one it replaces.
BeepHandler setBeepHandler(BeepHandler handler);
void beep(int frequencyHz, int durationMs);

} // namespace ui
