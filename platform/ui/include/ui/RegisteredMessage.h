// RegisteredMessage.h -- window messages numbered by name for the whole run, so that modules that
// know only the name agree on the number without a shared header.
#pragma once

#include <string_view>

#include <ui/Types.h>

namespace ui {

/// The first number handed out; numbers below it belong to the fixed messages.
inline constexpr UINT kFirstRegisteredMessage = 0xC000;

/// The message number of `name`: the same for every call of the run with a name that differs at
/// most in letter case, a new one from kFirstRegisteredMessage upward for a new name. 0 for an
/// empty name or when the numbers run out. Safe from any thread.
UINT registerWindowMessage(std::string_view name);

} // namespace ui
