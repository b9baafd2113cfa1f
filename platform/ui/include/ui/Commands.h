// Commands.h -- accelerator tables and popup menus of a window, with a handler tests can install
// in place of the toolkit's (modal) popup menu.
#pragma once

#include <functional>
#include <vector>

#include <wx/menu.h>
#include <wx/window.h>

namespace ui {

struct Accelerator {
    int modifiers; // wxMOD_CONTROL, wxMOD_SHIFT, wxMOD_ALT or wxMOD_NONE
    int key; // a wx key code (WXK_DELETE, 'A', ...)
    int command;
};

/// Translates the keys of `table` into commands sent to `window` before the focused child sees
/// them, for any key pressed in `window` or below it (what PreTranslateMessage with an
/// accelerator table does). Other keys go on as usual, and so do keys without Ctrl or Alt while a
/// text control has the focus, so editing keys keep their meaning there.
void installAccelerators(wxWindow* window, std::vector<Accelerator> table);

/// Enables or grays item `position` of `menu`.
void enableMenuItemByPosition(wxMenu& menu, std::size_t position, bool enable);

/// Chooses a command of a popup menu: returns the chosen item's ID, or 0 for none.
using PopupMenuHandler = std::function<int(wxMenu& menu, wxPoint screenPoint)>;
/// Routes later popup menus to `handler` (a test picks the command); empty restores the toolkit's
/// menu. Returns the handler that was installed before.
PopupMenuHandler setPopupMenuHandler(PopupMenuHandler handler);

/// Shows `menu` at `screenPoint` for `owner` and sends the chosen command to `owner`. With a
/// handler installed, a chosen item that is grayed sends nothing, as the real menu would not.
void trackPopupMenu(wxWindow* owner, wxMenu& menu, wxPoint screenPoint);

/// Makes AfxMessageBox show the toolkit's generic message dialog, modal, with the default button of
/// its type (programs with windows call it once).
void installWxMessageBoxes();

} // namespace ui
