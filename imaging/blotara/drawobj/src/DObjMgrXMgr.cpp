// DObjMgrXMgr.cpp -- the merged display's selection, hit tests and drawing across the channels.
#include "drawobj/DObjMgrXMgr.h"

#include "LinkedManagers.h"

#include <algorithm>

// Gives the merged display one selection, hit test and drawing across the channel managers linked
// to it, as long as m_linking is on. Own objects are handled by the base first and the linked
// managers follow in list order. m_selection merely points to linked objects, so it must go before
// the links do. Unlike the single-channel manager, this one has no holder to notify and refreshes
// the views itself when a pick changes.
IMPLEMENT_DYNCREATE(DObjMgrXMgr, DObjMgrWithDB)

DObjMgrXMgr::DObjMgrXMgr() = default;

DObjMgrXMgr::~DObjMgrXMgr()
{
    // Freed by hand ahead of dropLinks, since it may still point to objects of the linked
    // managers.
    m_selection.reset();
    drawobj::dropLinks(*this, m_linked);
}

BOOL DObjMgrXMgr::addLinkedManager(MDrawObjectMgr* manager)
{
    return drawobj::addLink(*this, m_linked, manager) ? 1 : 0;
}

void DObjMgrXMgr::unlinkManager(MDrawObjectMgr* manager)
{
    std::erase(m_linked, manager);
}

int DObjMgrXMgr::selectAll()
{
    // Serves as both redraw flag and result. Two linked managers without objects first raise it to
    // 1, and the empty list then brings it back to 0.
    int outOfDate = DObjMgrWithDB::selectAll();
    if (m_linking) {
        if (!m_selection) {
            // Only a single object was selected, without a list; it is released before the list
            // takes over.
            if (m_selected)
                deselectAll();
            m_selection = std::make_unique<Selection>();
        }
        for (MDrawObjectMgr* linked : m_linked) {
            Selection objects;
            for (const auto& object : linked->getObjectList())
                objects.push_back(object.get());
            // Done after the pointers are gathered and before the marks are toggled, so an object
            // selected earlier does not end up unmarked.
            linked->deselectAll();
            drawobj::insertAtFront(*m_selection, objects);
            outOfDate = 1;
            for (MDrawObject* object : objects)
                toggleSelectionMarks(object);
        }
        if (m_selection->empty()) {
            m_selection.reset();
            outOfDate = 0;
        }
    }
    m_redraw = outOfDate;
    return outOfDate;
}

int DObjMgrXMgr::selectInRect(const CRect& rect)
{
    int result = DObjMgrWithDB::selectInRect(rect);
    if (m_linking) {
        if (!m_selection)
            m_selection = std::make_unique<Selection>();
        for (MDrawObjectMgr* linked : m_linked) {
            // A linked manager without a hit adds nothing and leaves result as it was, so an own
            // hit still counts.
            if (!linked->selectInRect(rect))
                continue;
            drawobj::insertAtFront(*m_selection, linked->getSelectedObjects());
            result = 1;
        }
        // Keeps list and result in step: a list that stays has at least one object, and 0 comes
        // with no list.
        if (m_selection->empty() || !result) {
            m_selection.reset();
            result = 0;
        }
    }
    m_redraw = result;
    return result;
}

MDrawObject* DObjMgrXMgr::selectObject(MDrawObject* object)
{
    MDrawObject* previous = m_selected;
    const LinkedPick pick = pickOwnOrLinked(object, m_linking ? m_linked : std::vector<MDrawObjectMgr*>{});
    // A refused pick returns before any redraw; the caller cannot tell this null from there having
    // been no previous object.
    if (pick == LinkedPick::Refused)
        return nullptr;
    if (pick != LinkedPick::Unchanged) {
        m_redraw = 1;
        refreshViews();
    }
    return previous;
}

// Linked managers are asked only if no own object lies under the point. Nothing is recorded here
// about where the hit came from.
MDrawObject* DObjMgrXMgr::hitTest(CPoint point)
{
    MDrawObject* found = DObjMgrWithDB::hitTest(point);
    if (!found && m_linking)
        found = drawobj::linkedHitTest(m_linked, point);
    return found;
}

// Linked managers draw after the base, in list order, so later ones cover earlier ones.
void DObjMgrXMgr::draw(CDC* dc)
{
    DObjMgrWithDB::draw(dc);
    if (m_linking)
        for (MDrawObjectMgr* linked : m_linked)
            linked->draw(dc);
}

int DObjMgrXMgr::mouseMove(unsigned flags, CPoint point)
{
    // Ends a locked drag before the base handles the move. Letting go of the object through
    // selectObject also refreshes the views if that changes the pick.
    if (drawobj::dragLocked(m_state, m_selected, m_selection.get())) {
        m_state = 4;
        selectObject(nullptr);
    }
    return DObjMgrWithDB::mouseMove(flags, point);
}

BOOL DObjMgrXMgr::OnCloseDocument()
{
    // Only a close that goes ahead lets the links go: after Cancel the view still shows them.
    if (!DObjMgrWithDB::OnCloseDocument())
        return 0;
    // The base has agreed to close by now, so the selection can go, and it goes before the
    // managers it points into are unlinked.
    m_selection.reset();
    drawobj::dropLinks(*this, m_linked);
    return 1;
}
