// ui/KeyState.h -- whether a key is held down at this moment, asked of whatever answers it: the
// toolkit in programs, the test itself in tests.
#pragma once

#include <functional>

namespace ui {

/// Answers whether the key with the given virtual-key code is down.
using KeyStateSource = std::function<bool(int virtualKey)>;

/// Replaces the source; an empty source reports every key up.
void setKeyStateSource(KeyStateSource source);
bool isKeyDown(int virtualKey);

} // namespace ui
