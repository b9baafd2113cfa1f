// quant/ObjectOrder.h -- the numbering orders of objects renamed from one base name: by columns,
// by rows, by left edge and by top edge.
#pragma once

#include <drawobj/MDrawObjectMgr.h>

#include <vector>

class MDrawObject;

/// The order codes of the base-name dialog's list.
enum class BaseNameOrder { None = 0, Column = 1, Row = 2, XPosition = 3, YPosition = 4 };

namespace objectorder {

using Objects = std::vector<MDrawObject*>;

/// Column by column from the left, each from the top. Reports "Sorting..." per tried cluster
/// count; false, with `objects` unchanged, when the user stopped it.
[[nodiscard]] bool sortByColumns(Objects& objects);
/// Row by row from the top, each from the left; stopping as sortByColumns.
[[nodiscard]] bool sortByRows(Objects& objects);
/// By left edge, smallest first. The same exchanges are made among the places the objects hold
/// in the manager's list (found by name; objects the manager lacks leave it alone).
void sortByLeft(Objects& objects, MDrawObjectMgr& manager);
/// By top edge, as sortByLeft.
void sortByTop(Objects& objects, MDrawObjectMgr& manager);
/// Applies `order`; false when the user stopped a clustering order.
[[nodiscard]] bool sortBy(BaseNameOrder order, Objects& objects, MDrawObjectMgr& manager);

void swapEntries(Objects& objects, std::size_t i, std::size_t j);

} // namespace objectorder
