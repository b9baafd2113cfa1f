// CmdUI.h -- commands for parts of a program that are not windows: a document (or any other
// target a frame routes to) handles a menu command or sets the state of its menu item.
#pragma once

#include <ui/Types.h>

/// The state of one command's menu item or button, set while the menus are brought up to date.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    UINT m_nID = 0;
    virtual void Enable(BOOL on = TRUE) = 0;
    /// 0 unchecked, 1 checked (the toolkit has no indeterminate menu item).
    virtual void SetCheck(int check = 1) = 0;
    virtual void SetText(const char* text) = 0;
};

namespace ui {

/// A target on a frame's command route that is not a window, as a document. A class that wants
/// commands derives from it beside its own base.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    /// Returns TRUE when the command was handled here, which ends its route.
    virtual BOOL OnCommand(UINT) { return FALSE; }
    /// Returns TRUE when this target set the state of command `ui->m_nID`, which ends its route.
    virtual BOOL OnUpdateCommandUI(CCmdUI*) { return FALSE; }
};

} // namespace ui
