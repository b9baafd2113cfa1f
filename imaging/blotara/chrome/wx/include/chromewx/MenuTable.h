// chromewx/MenuTable.h -- a frame's menu as one table of commands: each row names its popup, its
// text (with the accelerator text after "\t"), its status-line prompt and whether its update rule
// sets a check mark. The menu bar, the context menus and the tests that walk them read the same
// rows.
#pragma once

#include <memory>
#include <span>
#include <string>

class wxMenu;
class wxMenuBar;

namespace blotara {

struct MenuRow {
    /// Popups from the bar down, separated by '|': "&View|Mag&nification".
    const char* popup;
    /// 0 for a separator.
    int command = 0;
    const char* text = "";
    const char* prompt = "";
    /// The item carries a check mark when its rule ticks it.
    bool checkable = false;
};

/// The menu bar of `rows`, popups in the order they first appear.
std::unique_ptr<wxMenuBar> BuildMenuBar(std::span<const MenuRow> rows);
/// One popup menu of the rows under `popup` (the bar's popup names are taken off).
std::unique_ptr<wxMenu> BuildPopupMenu(std::span<const MenuRow> rows, const std::string& popup);
/// The row of `command`, or null.
const MenuRow* FindMenuRow(std::span<const MenuRow> rows, int command);

} // namespace blotara
