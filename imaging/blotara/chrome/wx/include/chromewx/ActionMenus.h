// chromewx/ActionMenus.h -- the toolkit's menus and key tables made from the program's actions.
#pragma once

#include <chrome/MainFrameActions.h>
#include <ui/Commands.h>

#include <span>
#include <vector>

namespace blotara {

struct MenuRow;

/// The menu rows of `places`: each item with its action's id and check mark and the text and
/// prompt the place shows.
std::vector<MenuRow> MenuRowsOf(std::span<const MenuPlace> places);
/// The toolkit's code of a virtual key.
int ToolkitKey(int virtualKey);
/// The toolkit's modifier flags of `key`.
int ToolkitModifiers(const ActionKey& key);
/// The keys of the frames in `tables`, in the actions' order, each sending its action's command
/// by the toolkit's id.
std::vector<ui::Accelerator> KeyTableOf(KeyTables tables);

} // namespace blotara
