// Messages.h -- how the run-control logic shows a message (a window box, or a test's recorder).
#pragma once

#include <string>

namespace tavik {

/// Shows `text` with the message-box `type` and returns 0, which callers return as their failure.
int showMessage(const std::string& text, unsigned type = 0);
/// Adds Tavik's texts to the string table (once).
void registerStrings();

} // namespace tavik
