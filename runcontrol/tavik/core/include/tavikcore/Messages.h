// Messages.h -- how the run-control logic shows a message (a window box, or a test's recorder).
#pragma once

#include <string>

namespace tavik {

/// Shows `text` with the message-box `type` and returns 0, which callers return as their failure.
int showMessage(const std::string& text, unsigned type = 0);
/// A box whose answer the caller uses: outside remote control the box's answer; under remote
/// control the text reaches the client as an error (nobody need be at the screen) and the answer
/// is the box's default button.
int askMessage(const std::string& text, unsigned type);
/// Adds Tavik's texts to the string table (once).
void registerStrings();

} // namespace tavik
