// LinkedManagers.h -- the steps the linked channel manager and the merged-channel manager share:
// accepting a link, gathering linked objects into a selection, hit tests across the links and the
// move-lock check that ends a drag.
#pragma once

#include "drawobj/MDrawObjectMgr.h"

#include <vector>

namespace drawobj {

/// Appends `linked` to `links` of `self` unless it is null, `self`, or reaches `self` through its
/// own links (such links would call each other without end); false when refused.
bool addLink(MDrawObjectMgr& self, std::vector<MDrawObjectMgr*>& links, MDrawObjectMgr* linked);
/// Empties `links`, telling each manager that `self` no longer shows its objects.
void dropLinks(MDrawObjectMgr& self, std::vector<MDrawObjectMgr*>& links);
/// Puts `objects` at the front of `selection`, keeping their order.
void insertAtFront(MDrawObjectMgr::Selection& selection, const MDrawObjectMgr::Selection& objects);
/// The first object a linked manager finds at `point`, asking the last manager first.
MDrawObject* linkedHitTest(const std::vector<MDrawObjectMgr*>& links, CPoint point);
/// Whether the object may move neither freely in x nor in y (either move-lock bit).
bool moveLocked(const MDrawObject& object);
/// Whether a drag in `state` must end before it starts: the dragged single object, or every object
/// of a multiple selection without a single one, carries a move lock.
bool dragLocked(int state, const MDrawObject* selected, const MDrawObjectMgr::Selection* selection);

} // namespace drawobj
