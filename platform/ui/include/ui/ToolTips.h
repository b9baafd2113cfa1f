// ToolTips.h -- tool tips whose text the owning window gives at the moment a tip is wanted, as a
// notification it answers (one handler for all its controls).
#pragma once

#include <ui/Types.h>

#include <string>

class wxWindow;

inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr int TTN_NEEDTEXT = -520;

namespace ui {

/// What a request for a tool's tip text carries; the owner fills `text` (empty: no tip).
struct ToolTipText {
    int code = TTN_NEEDTEXT;
    wxWindow* tool = nullptr;
    int idFrom = 0; // the tool's template control ID
    std::string text; // any length
};

/// The windows below `owner` ask it for their tip text whenever the mouse enters one: `owner` is
/// sent WM_NOTIFY with wParam the tool's control ID and lParam a ToolTipText*. Windows created
/// afterwards are not included; call again to add them.
void requestToolTipTexts(wxWindow* owner);
/// Asks `owner` for the tip text of `tool` as the mouse entering it does, sets it on the tool and
/// returns it.
std::string updateToolTip(wxWindow* owner, wxWindow* tool);

} // namespace ui
