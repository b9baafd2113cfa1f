// MDrawObjectMgrGroup.cpp -- grouping and ungrouping, and the label font of the selection. A group
// owns its members: they leave the manager's list when grouped and come back when ungrouped, with
// their names still registered, so that a name look-up finds a member inside its group.
#include "drawobj/MDrawObjectMgr.h"

#include "Suspend.h"
#include "drawobj/MDrawObjectExt.h"
#include "drawobj/MGroup.h"
#include "drawobj/MText.h"
#include "drawobj/QntSemantics.h"

#include <ui/WaitCursor.h>

#include <algorithm>
#include <memory>
#include <utility>

using drawobj::Suspend;

// Turns picked objects into one MGroup and breaks groups up again, either by a list of names or
// from the current selection, and sets one font on the labels or text of the selected objects.
// Grouping first takes the objects out of the selection, then moves their ownership from the
// manager's list into the group, so no selection entry outlives its place in the list. Ungrouping
// runs the other way: the members rejoin the list and become the selection, and the emptied group
// is deleted last. The calls that handle several groups hold back view refreshes and finish with a
// single one.
int MDrawObjectMgr::groupObjectsByName(const Names& names)
{
    if ((m_flags & kNoGroup) || names.empty())
        return 0;
    ui::CWaitCursor wait;
    OperationGuard guard(*this, names.size() == 1 ? 40 : 41);
    Selection collected;
    // Unknown names are skipped, and so is an object already collected: a second removeFromList
    // for it could not yield the same owner again.
    for (const std::string& name : names)
        if (MDrawObject* object = getObjectByName(name); object && indexIn(object, collected) < 0)
            collected.push_back(object);
    if (collected.empty())
        return 0;
    // Marks are wiped and both selection forms cleaned while the objects are still in the list.
    // With {A, B, C} selected and A and B named, m_selection is left as {C}.
    for (MDrawObject* object : collected) {
        if (m_selection && indexIn(object, *m_selection) >= 0) {
            toggleSelectionMarks(object);
            std::erase(*m_selection, object);
            dropEmptySelection();
        }
        if (m_selected == object) {
            toggleSelectionMarks(object);
            m_selected = nullptr;
        }
    }
    // The group owns its members from now on: they leave the list here rather than in addGroup.
    MGroup::Members members;
    for (MDrawObject* object : collected)
        members.push_back(removeFromList(object));
    auto group = std::make_unique<MGroup>(std::move(members));
    group->recalcBounds();
    if (m_uniqueNames)
        unregisterMemberNames(*group);
    // Read after the clean-up above, so the group is asked to be selected only if nothing else
    // remains selected.
    const int select = !m_selected && !m_selection ? 1 : 0;
    return addGroup(std::move(group), select);
}

int MDrawObjectMgr::groupSelection()
{
    if ((m_flags & kNoGroup) || getSelectedObjects().empty())
        return 0;
    // A single pick is turned into a list of one, so that one loop below serves both forms. Its
    // marks are wiped here and toggled again in that loop.
    if (m_selected && !m_selection) {
        toggleSelectionMarks(m_selected);
        m_selection = std::make_unique<Selection>(Selection{std::exchange(m_selected, nullptr)});
    }
    if (!m_selection || m_selection->empty()) {
        m_selection.reset();
        return 0;
    }
    MGroup::Members members;
    for (MDrawObject* object : *m_selection) {
        toggleSelectionMarks(object);
        // An empty result is dropped, so the group never receives a null member; if nothing is
        // left, no group is made.
        if (auto taken = removeFromList(object))
            members.push_back(std::move(taken));
    }
    m_selection.reset();
    if (members.empty())
        return 0;
    auto group = std::make_unique<MGroup>(std::move(members));
    group->recalcBounds();
    if (m_uniqueNames)
        unregisterMemberNames(*group);
    // The raw pointer is taken before the move, which leaves `group` empty; selectObject needs it
    // afterwards.
    MDrawObject* added = group.get();
    addGroup(std::move(group), 1);
    selectObject(added);
    m_redraw = 1;
    return 1;
}

// Puts the members at the end of the manager's list, makes them the selection and deletes the
// empty group. Null, an object that is not a group, and a group outside this manager's own list
// (one nested in another group, say) all give 0.
int MDrawObjectMgr::ungroupObject(MDrawObject* object)
{
    auto* group = dynamic_cast<MGroup*>(object);
    if ((m_flags & (kNoUngroup | kNoDelete)) || !group)
        return 0;
    OperationGuard guard(*this, 42);
    if (indexOf(group) < 0)
        return 0;
    // The group must give up its members before deleteObject below, or they would end together
    // with it.
    MGroup::Members members = group->releaseMembers();
    Names names;
    for (auto& member : members) {
        if (auto* state = dynamic_cast<QntSemantics*>(member->getOwner()))
            state->releaseResult();
        names.push_back(member->getName());
        m_objects.push_back(std::move(member));
    }
    if (m_selected == group)
        toggleSelectionMarks(group);
    // The empty list left by resetSelection makes extendSelectionWith append each member. Without
    // a list, each name would replace the one before it as the single pick.
    resetSelection();
    for (const std::string& name : names)
        extendSelectionByName(name);
    // The group's own result held its members' results; it goes with the group.
    if (auto* state = dynamic_cast<QntSemantics*>(group->getOwner()))
        state->releaseResult();
    const int result = deleteObject(group);
    m_redraw = 1;
    if (m_autoRefresh)
        refreshViews();
    return result;
}

int MDrawObjectMgr::ungroupObjectsByName(const Names& names)
{
    if ((m_flags & (kNoUngroup | kNoDelete)) || names.empty())
        return 0;
    OperationGuard guard(*this, names.size() == 1 ? 42 : 43);
    {
        ui::CWaitCursor wait;
        // Each ungroupObject would refresh the views itself; with m_autoRefresh at 0 for this
        // block, the one refresh after it does for all names.
        Suspend quiet(m_autoRefresh, 0);
        for (const std::string& name : names)
            if (MDrawObject* object = getObjectByName(name))
                ungroupObject(object);
    }
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

int MDrawObjectMgr::ungroupSelection()
{
    if ((m_flags & (kNoUngroup | kNoDelete)) || getSelectedObjects().empty())
        return 0;
    // True for a list of one object as well; false means that the pick is in m_selected.
    const bool several = m_selection && !m_selection->empty();
    OperationGuard guard(*this, several ? 43 : 42);
    if (!several)
        return ungroupObject(m_selected);
    // A copy is needed because ungroupObject replaces m_selection with the members it frees.
    const Selection selected = *m_selection;
    {
        Suspend quiet(m_autoRefresh, 0);
        // indexOf compares addresses without touching the object, so an entry that left the list
        // during an earlier pass is skipped before ungroupObject would look into it.
        for (MDrawObject* object : selected)
            if (indexOf(object) >= 0)
                ungroupObject(object);
    }
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

// Gives the font to the name and comment labels of extended objects and to text objects; other
// kinds are passed over. Returns 1 even when no font had to change, and 0 only for a manager
// without objects.
int MDrawObjectMgr::setLabelFont(const CLogFont& font)
{
    if (m_objects.empty())
        return 0;
    ui::CWaitCursor wait;
    OperationGuard guard(*this, 34);
    Selection targets;
    if (m_selection)
        targets = *m_selection;
    else if (m_selected)
        targets = {m_selected};
    bool changed = false;
    for (MDrawObject* object : targets) {
        auto* labelled = dynamic_cast<MDrawObjectExt*>(object);
        auto* text = dynamic_cast<MText*>(object);
        if (labelled)
            changed = changed || !(*labelled->getNameLabel()->getFont() == font) ||
                      !(*labelled->getCommentLabel()->getFont() == font);
        else if (text)
            changed = changed || !(*text->getFont() == font);
        // `changed` stays set once a target differs. Targets before that one already have the font
        // and are skipped; those after it are set without regard to their own font.
        if (!changed || (!labelled && !text))
            continue;
        // A new font can change the extent of the text, so both the old and the new area are
        // painted again.
        CRect before = repaintRect(*object);
        if (labelled) {
            labelled->getNameLabel()->setFont(&font);
            labelled->getCommentLabel()->setFont(&font);
        } else {
            text->setFont(&font);
        }
        CRect after = repaintRect(*object);
        invalidateRect(before);
        invalidateRect(after);
    }
    if (changed) {
        Notifier::m_modified = 1;
        setRedraw(1);
        m_redraw = 1;
    }
    return 1;
}
