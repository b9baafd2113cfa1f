// SystemMessages.h -- the message texts this platform knows for result and error codes, standing
// in for the operating system's message table.
#pragma once

#include <com/Types.h>

#include <cstdint>
#include <string>

namespace com {

/// The message text of a code as the system's message table words it (with its final CR LF), or
/// null when the table has none.
const char* systemMessage(std::uint32_t code);

/// The text of a result code as a caught COM error words it: the system's text without its line
/// end, "IDispatch error #n" for 0x80040200 to 0x8004FFFF, else "Unknown error 0x...".
std::string errorMessageText(HRESULT hr);

} // namespace com
