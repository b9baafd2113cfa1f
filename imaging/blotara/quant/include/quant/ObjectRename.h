// quant/ObjectRename.h -- the renames of the Object Manager pane: one object to a new name, or
// several to a base name numbered in a chosen order from the first free number.
#pragma once

#include "quant/BLOTARA41MDrawObjectMgr.h"
#include "quant/ObjectOrder.h"

#include <string>
#include <vector>

namespace objectorder {

/// Renames the object named `oldName` (none: nothing), places its name label again and repaints
/// the old and new places; the manager's name map follows.
void renameObject(BLOTARA41MDrawObjectMgr& manager, const std::string& oldName, const std::string& newName);

/// Renames the objects of `names` (names without an object are skipped) to base + " " + number,
/// numbered in `order` from the first number whose run of names is free in the manager. False, with
/// no object renamed, when the user stopped the ordering.
[[nodiscard]] bool renameFromBase(BLOTARA41MDrawObjectMgr& manager, const std::vector<std::string>& names,
                                  const std::string& base, BaseNameOrder order);

} // namespace objectorder
