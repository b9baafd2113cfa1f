// drawobj/ObjectNameCheck.h -- the checks the object name dialogs make before they close: a
// name is never empty, a changed name is free in its manager, and the names of dual-channel
// images follow the parenthesis convention of their channel.
#pragma once

#include <string>
#include <string_view>

class MDrawObjectMgr;

namespace drawobj {

inline constexpr const char* kEmptyNameMessage = "Name cannot be an empty string. Please reenter a name.";
inline constexpr const char* kMergedNameMessage =
    "For merged dual channel names, the name must begin with a '(' and end with a ')'";
inline constexpr const char* kSeparatedNameMessage =
    "For separated dual channel names, the name can not begin with a '(' or end with a ')'";
inline constexpr const char* kNameTakenMessage = "Name exists in the list! Please give another name.";

/// The dialog asking: one object's name, or the base name of several objects.
enum class NameDialogKind { ObjectName, BaseName };

struct NameCheck {
    bool accepted = false;
    /// Accepted: the name to store. Refused: what the edit box shows next (the proposal of the
    /// channel rules, else the text as typed).
    std::string text;
    /// The message to show when refused.
    std::string message;
    /// Whether the refusal also sounds the beep.
    bool beep = false;
};

/// Checks `typed` against the name the dialog was opened with (`bound`) and, when given, the
/// manager the object belongs to.
NameCheck checkObjectName(std::string_view typed, const std::string& bound, const MDrawObjectMgr* manager,
                          NameDialogKind kind);

/// The entries of the numbering order list; an entry's position is its order code.
inline constexpr const char* kBaseNameOrders[] = {"None", "Column", "Row", "X Position", "Y Position"};

} // namespace drawobj
