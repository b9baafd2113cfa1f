// MDrawObjectMgrNames.cpp -- the names that keep objects apart: every object the manager holds,
// and every member of its groups, is found by a name no other object of the manager has. A
// clash is settled when the object comes in, by the object's own proposal or the manager's
// counter, so that the name look-ups of the rest of the program never meet two.
#include "drawobj/MDrawObjectMgr.h"

#include "RectMath.h"
#include "drawobj/MGroup.h"
#include "drawobj/ObjectView.h"

#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <string>
#include <utility>

using drawobj::united;

namespace {

MDrawObjectMgr::NameDialog& nameDialog()
{
    static MDrawObjectMgr::NameDialog dialog;
    return dialog;
}

} // namespace

int MDrawObjectMgr::findByName(const std::string& name) const
{
    ui::CWaitCursor wait;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i]->getName() == name)
            return static_cast<int>(i);
    return -1;
}

MDrawObject* MDrawObjectMgr::getObjectByName(const std::string& name)
{
    const int i = findByName(name);
    return i < 0 ? nullptr : m_objects[static_cast<std::size_t>(i)].get();
}

BOOL MDrawObjectMgr::isNameFree(const std::string& name) const
{
    return !m_uniqueNames || m_names.count(name) == 0;
}

void MDrawObjectMgr::registerName(MDrawObject& object)
{
    std::string candidate = object.getName();
    while (m_names.count(candidate)) {
        std::string proposed = object.assignAutoName(this);
        // An object whose own proposal is taken again (a manager that is not the program's
        // leaves a given name as it is) gets the manager's next number, so the loop ends.
        if (proposed.empty() || m_names.count(proposed)) {
            proposed = candidate + std::to_string(++m_nameCounter);
            object.setName(proposed);
        }
        candidate = proposed;
    }
    m_names[candidate] = &object;
}

void MDrawObjectMgr::registerMemberNames(MDrawObject& object)
{
    auto* group = dynamic_cast<MGroup*>(&object);
    if (!group)
        return;
    for (const auto& member : group->members()) {
        if (dynamic_cast<MGroup*>(member.get()))
            registerMemberNames(*member);
        else
            registerName(*member);
    }
}

void MDrawObjectMgr::unregisterMemberNames(MDrawObject& object)
{
    auto* group = dynamic_cast<MGroup*>(&object);
    if (!group)
        return;
    for (const auto& member : group->members()) {
        if (dynamic_cast<MGroup*>(member.get()))
            unregisterMemberNames(*member);
        else if (const auto it = m_names.find(member->getName());
                 it != m_names.end() && it->second == member.get())
            m_names.erase(it);
    }
}

MDrawObjectMgr::NameDialog MDrawObjectMgr::setNameDialog(NameDialog dialog)
{
    return std::exchange(nameDialog(), std::move(dialog));
}

void MDrawObjectMgr::renamed(MDrawObject& object, const std::string& oldName)
{
    if (!m_uniqueNames || object.getName() == oldName)
        return;
    if (const auto it = m_names.find(oldName); it != m_names.end() && it->second == &object)
        m_names.erase(it);
    m_names[object.getName()] = &object;
}

int MDrawObjectMgr::renameObjects()
{
    if ((m_flags & kNoRename) || getSelectedObjects().empty())
        return 0;
    OperationGuard guard(*this, 46);
    auto ask = [&](const NameRequest& request) -> std::optional<std::string> {
        return nameDialog() ? nameDialog()(request) : std::nullopt;
    };
    auto renameOne = [&](MDrawObject& object, bool single) {
        const std::string old = object.getName();
        const auto name = ask({"Rename Object", "Old Name :  " + old, 16, this, old});
        if (!name)
            return false;
        CRect before = repaintRect(object);
        object.setName(*name);
        renamed(object, old);
        if (single) {
            CRect both = united(before, repaintRect(object));
            invalidateRect(both);
        } else {
            invalidateRect(before);
            drawObject(&object);
        }
        m_redraw = 1;
        if (m_autoRefresh)
            refreshViews();
        if (single)
            Notifier::m_modified = 1;
        return true;
    };
    if (m_selected && !m_selection)
        return renameOne(*m_selected, true) ? 1 : 0;
    if (m_selection->size() == 1) {
        renameOne(*m_selection->front(), false);
    } else if (const auto base = ask({"Rename Objects", "Base Name :", 13, this, ""})) {
        int k = 0;
        for (MDrawObject* object : *m_selection) {
            const std::string old = object->getName();
            CRect before = repaintRect(*object);
            object->setName(*base + MDrawObject::threeDigits(++k));
            renamed(*object, old);
            invalidateRect(before);
            drawObject(object);
            m_redraw = 1;
            if (m_autoRefresh)
                refreshViews();
        }
    }
    m_selection.reset();
    Notifier::m_modified = 1;
    return 1;
}
