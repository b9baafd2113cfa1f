// LinkedManagers.cpp -- link checks, front insertion, linked hit tests and move locks.
#include "LinkedManagers.h"

#include <algorithm>
#include <utility>

namespace drawobj {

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

bool moveLocked(const MDrawObject& object)
{
    return (object.getFlags() & (MDrawObject::kNoMoveX | MDrawObject::kNoMoveY)) != 0;
}

bool dragLocked(int state, const MDrawObject* selected, const MDrawObjectMgr::Selection* selection)
{
    if (state == 1 && selected && moveLocked(*selected))
        return true;
    if ((state == 1 || state == 6) && selection && !selection->empty() && !selected)
        return std::all_of(selection->begin(), selection->end(),
                           [](const MDrawObject* object) { return moveLocked(*object); });
    return false;
}

} // namespace drawobj
