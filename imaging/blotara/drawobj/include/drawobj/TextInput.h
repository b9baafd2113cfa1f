// drawobj/TextInput.h -- what the text input dialog does with its entries on OK: the trimmed
// text, the orientation and the font go into the text object.
#pragma once

#include <ui/LogFont.h>

#include <optional>
#include <string>
#include <string_view>

class MText;

namespace drawobj {

inline constexpr const char* kTextRequiredMessage = "Text must be entered!";
/// The caption under which an empty text is allowed (it clears a comment).
inline constexpr const char* kCommentsCaption = "Modified Comments";

/// The orientation buttons: horizontal, up (900) and down (2700).
inline constexpr int kHorizontalButton = 1000;
inline constexpr int kUpButton = 1001;
inline constexpr int kDownButton = 1002;

/// The button that shows the font's escapement.
int orientationButton(const CLogFont& font);

/// Writes the entries into `object`; answers the message to show, and changes nothing, when the
/// text may not be empty under `caption`. Without an object nothing is written.
std::optional<std::string> applyTextInput(MText* object, CLogFont& font, std::string_view typed,
                                          std::string_view caption, int button);

} // namespace drawobj
