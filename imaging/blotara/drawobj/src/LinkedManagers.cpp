// LinkedManagers.cpp -- link checks, front insertion, linked hit tests and move locks.
#include "LinkedManagers.h"

#include <algorithm>
#include <utility>

namespace drawobj {

// Lets one manager show and pick objects that other managers hold. addLink and dropLinks keep both
// ends in step: the list of links on this side and the linker entry in the other manager. A pick
// tries the manager's own objects first and then the links in order, while a hit test asks the
// links from last to first. The lock checks read the move flags that can stop a drag.
bool addLink(MDrawObjectMgr& self, std::vector<MDrawObjectMgr*>& links, MDrawObjectMgr* linked)
{
    if (!linked || linked->reachedFrom(&self))
        return false;
    links.push_back(linked);
    linked->addLinker(&self);
    return true;
}

void dropLinks(MDrawObjectMgr& self, std::vector<MDrawObjectMgr*>& links)
{
    // The list is emptied before the calls, so nothing reached from removeLinker finds an old link
    // in it.
    for (MDrawObjectMgr* linked : std::exchange(links, {}))
        linked->removeLinker(&self);
}

void insertAtFront(MDrawObjectMgr::Selection& selection, const MDrawObjectMgr::Selection& objects)
{
    selection.insert(selection.begin(), objects.begin(), objects.end());
}

MDrawObject* linkedHitTest(const std::vector<MDrawObjectMgr*>& links, CPoint point)
{
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        if (MDrawObject* found = (*it)->hitTest(point))
            return found;
    return nullptr;
}

} // namespace drawobj

MDrawObjectMgr::LinkedPick MDrawObjectMgr::pickOwnOrLinked(MDrawObject* object,
                                                           const std::vector<MDrawObjectMgr*>& links)
{
    if (!object) {
        if (selectionLocked())
            return LinkedPick::Refused;
        // Noted before the deselection, so that clearing nothing is reported as Unchanged.
        const bool had = m_selected || m_selection;
        deselectAll();
        for (MDrawObjectMgr* linked : links)
            linked->deselectAll();
        return had ? LinkedPick::Own : LinkedPick::Unchanged;
    }
    if (indexOf(object) >= 0) {
        if (object == m_selected)
            return LinkedPick::Unchanged;
        deselectAll();
        m_selected = object;
        toggleSelectionMarks(object);
        object->onSelect(1);
        return LinkedPick::Own;
    }
    for (MDrawObjectMgr* linked : links) {
        // Only the manager that holds the object can select it; another one's old selection
        // must not count as success.
        if (linked->indexOf(object) < 0)
            continue;
        // The linked manager may refuse, so this manager's own selection is dropped after the
        // other one holds a selection.
        linked->selectObject(object);
        if (linked->getSelectedObjects().empty())
            continue;
        deselectAll();
        m_selected = object;
        return LinkedPick::Linked;
    }
    return LinkedPick::Unchanged;
}

namespace drawobj {

bool moveLocked(const MDrawObject& object)
{
    return (object.getFlags() & (MDrawObject::kNoMoveX | MDrawObject::kNoMoveY)) != 0;
}

bool dragLocked(int state, const MDrawObject* selected, const MDrawObjectMgr::Selection* selection)
{
    if (state == 1 && selected && moveLocked(*selected))
        return true;
    // all_of is true for an empty range, so the test for an empty selection keeps it from counting
    // as locked.
    if ((state == 1 || state == 6) && selection && !selection->empty() && !selected)
        return std::all_of(selection->begin(), selection->end(),
                           [](const MDrawObject* object) { return moveLocked(*object); });
    return false;
}

} // namespace drawobj
