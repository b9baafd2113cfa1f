// MDrawObjectMgrLinks.cpp -- managers linked to this one: the merged-channel manager selects
// objects that the channels' managers own. An object leaving its manager must leave every
// selection and pending list that holds it, here and in each manager that links this one,
// or a later paint or Tab walk would reach an ended object.
#include "drawobj/MDrawObjectMgr.h"

#include <algorithm>

const std::vector<MDrawObjectMgr*>& MDrawObjectMgr::linkedManagers() const
{
    static const std::vector<MDrawObjectMgr*> none;
    return none;
}

bool MDrawObjectMgr::reachedFrom(const MDrawObjectMgr* manager) const
{
    if (manager == this)
        return true;
    for (const MDrawObjectMgr* linked : linkedManagers())
        if (linked && linked->reachedFrom(manager))
            return true;
    return false;
}

void MDrawObjectMgr::addLinker(MDrawObjectMgr* linker)
{
    if (linker && std::find(m_linkers.begin(), m_linkers.end(), linker) == m_linkers.end())
        m_linkers.push_back(linker);
}

void MDrawObjectMgr::removeLinker(MDrawObjectMgr* linker)
{
    std::erase(m_linkers, linker);
}

void MDrawObjectMgr::objectLeft(MDrawObject* object)
{
    for (MDrawObjectMgr* linker : m_linkers)
        linker->foreignObjectLeft(object);
}

void MDrawObjectMgr::foreignObjectLeft(MDrawObject* object)
{
    if (m_selected == object)
        m_selected = nullptr;
    if (m_selection) {
        std::erase(*m_selection, object);
        dropEmptySelection();
    }
    std::erase(m_excluded, object);
    std::erase(m_pendingPaints, object);
    objectLeft(object);
}
