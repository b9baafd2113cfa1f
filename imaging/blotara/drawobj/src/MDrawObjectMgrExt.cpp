// MDrawObjectMgrExt.cpp -- move notices around mouse moves, and the selection rules of its own.
#include "drawobj/MDrawObjectMgrExt.h"

#include <ui/WaitCursor.h>

#include <algorithm>
#include <utility>

// Tells the selected objects when a mouse move starts and ends, and applies its own rules for
// selecting and hiding. The button handlers let the base class act first and read m_state to see
// what kind of drag is under way: the press stores its point, and the release measures the
// displacement from it. The selection methods change m_selection directly and report each change
// through mark. The macro lets the framework create objects of this class at run time.
IMPLEMENT_DYNCREATE(MDrawObjectMgrExt, MDrawObjectMgr)

void MDrawObjectMgrExt::mark(MDrawObject* object, bool isSelected)
{
    // The same call is made for selecting and deselecting, so mark should be called once for each
    // real change.
    toggleSelectionMarks(object);
    if (isSelected)
        selected(*object);
    else
        deselected(*object);
}

// Returns a copy, so the caller's loop does not depend on the selection staying as it is. The
// result is empty when nothing is selected, and also when both kinds of selection are filled.
MDrawObjectMgr::Selection MDrawObjectMgrExt::movers() const
{
    const bool several = m_selection && !m_selection->empty();
    if (m_selected && !several)
        return {m_selected};
    if (!m_selected && several)
        return *m_selection;
    return {};
}

int MDrawObjectMgrExt::lButtonDown(unsigned flags, CPoint point)
{
    const int result = MDrawObjectMgr::lButtonDown(flags, point);
    m_pressPoint = point;
    if (m_state == 1 || m_state == 6) {
        // m_busy is raised around beginOperation and the call is skipped if it is already set, so
        // an operation in progress does not get a second one.
        if (!m_busy) {
            m_busy = 1;
            beginOperation(m_selected ? 58 : 59);
            m_busy = 0;
        }
        for (MDrawObject* object : movers())
            object->onMove(kMoveStarted);
    }
    return result;
}

int MDrawObjectMgrExt::lButtonUp(unsigned flags, CPoint point)
{
    // State and previous point are read before the base class handles the release, which may
    // change them.
    const int mode = m_state;
    const CPoint previousPress = m_lastTopLeft;
    const int result = MDrawObjectMgr::lButtonUp(flags, point);
    const long dx = point.x - m_pressPoint.x;
    const long dy = point.y - m_pressPoint.y;
    // Whole-object moves get two notices, a bare one and one with the displacement; states 2 and 3
    // get only the second. The displacement is the pointer's: a press at (10, 10) and a release at
    // (14, 7) give 4, -3.
    if (mode == 1 || mode == 6) {
        for (MDrawObject* object : movers()) {
            object->onMove(kMoveEnded);
            object->onMove(kMoveEnded, dx, dy);
        }
    } else if (mode == 2 || mode == 3) {
        for (MDrawObject* object : movers())
            object->onMove(kMoveEnded, dx, dy);
    }
    if (!(point == m_pressPoint && point == previousPress) && m_autoRefresh)
        refreshViews();
    return result;
}

int MDrawObjectMgrExt::selectAll()
{
    if (m_objects.empty())
        return 0;
    // The old selection is cleared first, so that its objects are not marked twice.
    deselectAll();
    ui::CWaitCursor wait;
    m_selection = std::make_unique<Selection>();
    for (auto& object : m_objects) {
        m_selection->push_back(object.get());
        mark(object.get(), true);
    }
    m_redraw = 1;
    return 1;
}

int MDrawObjectMgrExt::selectInRect(const CRect& rect)
{
    if (selectionLocked() || rect.IsRectEmpty())
        return 0;
    Selection found = objectsInRect(rect);
    if (found.empty())
        return 0;
    // An existing multiple selection is toggled: with A and B selected, a rectangle around B and C
    // leaves A and C. Otherwise the objects found become the selection.
    if (m_selection) {
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            if (indexIn(*it, *m_selection) >= 0) {
                std::erase(*m_selection, *it);
                mark(*it, false);
            } else {
                m_selection->push_back(*it);
                mark(*it, true);
            }
        }
        dropEmptySelection();
    } else {
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            mark(*it, true);
        // found is moved away only after the loop above has finished with it.
        m_selection = std::make_unique<Selection>(std::move(found));
    }
    return 1;
}

int MDrawObjectMgrExt::extendSelectionAt(CPoint point)
{
    if (selectionLocked())
        return 0;
    // Adds only the lock test; the base class does the rest.
    return MDrawObjectMgr::extendSelectionAt(point);
}

int MDrawObjectMgrExt::hideSelection()
{
    const bool several = m_selection && !m_selection->empty();
    if ((m_flags & kNoHide) || (!m_selected && !several))
        return 0;
    // Opened around the base call, which opens one of its own; here several objects get 37 where
    // the base uses 36.
    OperationGuard guard(*this, m_selected && !m_selection ? 36 : 37);
    return MDrawObjectMgr::hideSelection();
}

int MDrawObjectMgrExt::hideObjectsByName(const Names& names)
{
    if ((m_flags & kNoHide) || names.empty())
        return 0;
    OperationGuard guard(*this, names.size() == 1 ? 37 : 36);
    return MDrawObjectMgr::hideObjectsByName(names);
}
