// DObjMgrXList.cpp -- selection, hit tests and drawing across the linked managers.
#include "drawobj/DObjMgrXList.h"

#include "LinkedManagers.h"

#include <algorithm>

// Lets one channel's manager select, hit test and draw the objects of linked managers along with
// its own while m_linking is on. The linked objects stay the property of their managers;
// m_selection only points to them. m_linkedSelection records that such objects were picked, and
// lButtonUp uses it to refresh the other channels through m_holder.
IMPLEMENT_DYNCREATE(DObjMgrXList, DObjMgrWithDB)

DObjMgrXList::DObjMgrXList() = default;

DObjMgrXList::~DObjMgrXList()
{
    m_linking = 0;
    drawobj::dropLinks(*this, m_linked);
    // Takes this manager off the holder's list, so the holder will not reach for it later.
    if (m_holder)
        m_holder->forgetManager(this);
}

BOOL DObjMgrXList::addLinkedManager(MDrawObjectMgr* manager)
{
    return drawobj::addLink(*this, m_linked, manager) ? 1 : 0;
}

// Drops only this side's pointer and does not call back, so two managers parting cannot go round
// in circles.
void DObjMgrXList::unlinkManager(MDrawObjectMgr* manager)
{
    std::erase(m_linked, manager);
}

int DObjMgrXList::selectAll()
{
    const int result = DObjMgrWithDB::selectAll();
    if (m_linking) {
        // The base may have left a single selected object instead of a list; it is deselected
        // before a list is started, so the two forms do not coexist.
        if (!m_selection) {
            if (m_selected)
                deselectAll();
            m_selection = std::make_unique<Selection>();
        }
        for (MDrawObjectMgr* linked : m_linked) {
            Selection objects;
            for (const auto& object : linked->getObjectList())
                objects.push_back(object.get());
            // Clears the linked manager's own selection first, because the marks are toggled below
            // and should start from off.
            linked->deselectAll();
            drawobj::insertAtFront(*m_selection, objects);
            m_redraw = 1;
            for (MDrawObject* object : objects)
                toggleSelectionMarks(object);
            m_linkedSelection = 1;
        }
        dropEmptySelection();
    }
    m_redraw = 1;
    if (result && m_autoRefresh)
        refreshViews();
    return result;
}

int DObjMgrXList::selectInRect(const CRect& rect)
{
    int result = DObjMgrWithDB::selectInRect(rect);
    if (m_linking) {
        if (!m_selection)
            m_selection = std::make_unique<Selection>();
        for (MDrawObjectMgr* linked : m_linked) {
            // Each linked manager selects among its own objects, and the result is then copied
            // into the shared list.
            if (!linked->selectInRect(rect))
                continue;
            const Selection objects = linked->getSelectedObjects();
            if (!objects.empty()) {
                drawobj::insertAtFront(*m_selection, objects);
                m_linkedSelection = 1;
            }
            result = 1;
        }
        // With no own hit and two linked ones, result is 1 and the list holds two. If nothing was
        // hit the list is dropped, so an empty one is not left behind.
        if (m_selection->empty() || !result) {
            m_selection.reset();
            m_linkedSelection = 0;
            result = 0;
        }
    }
    m_redraw = result;
    if (m_autoRefresh)
        refreshViews();
    return result;
}

MDrawObject* DObjMgrXList::selectObject(MDrawObject* object)
{
    // Saved before the pick can replace it. A null result can mean a refused pick as well as no
    // earlier selection.
    MDrawObject* previous = m_selected;
    // With linking off an empty list is passed, which leaves only own objects to choose from.
    const LinkedPick pick = pickOwnOrLinked(object, m_linking ? m_linked : std::vector<MDrawObjectMgr*>{});
    if (pick == LinkedPick::Refused)
        return nullptr;
    if (pick == LinkedPick::Linked)
        m_linkedSelection = 1;
    if (pick != LinkedPick::Unchanged) {
        m_redraw = 1;
        if (m_linking)
            for (MDrawObjectMgr* linked : m_linked)
                linked->setRedraw(1);
    }
    return previous;
}

// Own objects win over linked ones. A linked hit also sets m_linkedSelection, so this test is not
// free of side effects.
MDrawObject* DObjMgrXList::hitTest(CPoint point)
{
    MDrawObject* found = DObjMgrWithDB::hitTest(point);
    if (!found && m_linking) {
        found = drawobj::linkedHitTest(m_linked, point);
        if (found)
            m_linkedSelection = 1;
    }
    return found;
}

// The base does its work, but the answer is 0 whatever it did; undo behaves the same way.
int DObjMgrXList::redo()
{
    DObjMgrWithDB::redo();
    return 0;
}

int DObjMgrXList::undo()
{
    DObjMgrWithDB::undo();
    return 0;
}

// Replaces the base's recording with nothing, so calls to this override store no undo step.
int DObjMgrXList::recordUndo(int)
{
    return 0;
}

void DObjMgrXList::draw(CDC* dc)
{
    DObjMgrWithDB::draw(dc);
    if (m_linking)
        for (MDrawObjectMgr* linked : m_linked)
            linked->draw(dc);
}

int DObjMgrXList::mouseMove(unsigned flags, CPoint point)
{
    // A locked drag is ended before the base sees the move: with state 4 and no selected object,
    // it no longer gets the move as a drag.
    if (drawobj::dragLocked(m_state, m_selected, m_selection.get())) {
        m_state = 4;
        selectObject(nullptr);
    }
    return DObjMgrWithDB::mouseMove(flags, point);
}

int DObjMgrXList::lButtonUp(unsigned flags, CPoint point)
{
    if (m_linkedSelection != 1 || (m_state != 1 && m_state != 6) || !m_holder)
        return DObjMgrWithDB::lButtonUp(flags, point);
    // Both areas are copied before the base handles the release, as it may change the members. The
    // other channels then redraw where the drag began and where it left its mark.
    CRect dirty = m_dirtyRect;
    CRect start = m_dragStartBounds;
    const int result = DObjMgrWithDB::lButtonUp(flags, point);
    m_holder->invalidateOthers(dirty, this);
    m_holder->invalidateOthers(start, this);
    return result;
}

BOOL DObjMgrXList::OnCloseDocument()
{
    // Only a close that goes ahead lets the links go: after Cancel the view still shows them.
    if (!DObjMgrWithDB::OnCloseDocument())
        return 0;
    // Dropped before the links, because the list may point to objects owned by linked managers.
    m_selection.reset();
    drawobj::dropLinks(*this, m_linked);
    return 1;
}
