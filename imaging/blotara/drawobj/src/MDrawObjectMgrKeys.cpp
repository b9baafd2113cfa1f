// MDrawObjectMgrKeys.cpp -- the keys of the editing tool (Tab, while dragging, picks the next object
// under the mouse; V duplicates the selection; Delete and Insert remove and add a vertex) and the
// actions the image frame hands the manager.
#include "drawobj/MDrawObjectMgr.h"

#include "drawobj/ClipBoard.h"
#include "drawobj/MDrawObjectExt.h"

#include <core/MemoryStatus.h>
#include <ui/WaitCursor.h>

#include <algorithm>

// Handles the editing keys and the numbered actions, mostly by passing the work on to the
// manager's selection, clipboard, grouping and display methods. The keys depend on what the mouse
// code left behind: m_state tells whether a drag is running, m_anchor where a vertex is meant, and
// m_excluded which objects Tab has already visited. Objects pasted by V are only queued here and
// get painted when the mouse button is released. Some actions just set m_state, and getAction
// translates that state back into the action's number.
int MDrawObjectMgr::keyChar(unsigned character, unsigned repeat, unsigned flags)
{
    if (character == 9 && m_state == 1 && m_view) {
        for (unsigned i = 0; i < std::max(repeat, 1u); ++i) {
            // The current pick joins the excluded list, so hitTest passes over it. With A and B
            // under the mouse and A picked, Tab excludes A and picks B; the next Tab excludes
            // both, finds nothing, clears the list and starts over. A repeat count of 0 counts as
            // one step.
            if (m_selected)
                m_excluded.push_back(m_selected);
            CPoint at;
            if (!cursorImagePoint(at))
                break;
            if (!hitTest(at))
                m_excluded.clear();
            if (MDrawObject* object = hitTest(at)) {
                MDrawObject* old = m_selected;
                drawObject(old);
                // m_selected changes between the two drawObject calls because paintObject asks
                // isSelected: the old pick is painted without marks, the new one with them.
                m_selected = object;
                drawObject(object);
                startDrag(object, at);
            }
        }
        return 0;
    }
    // Stands below the Tab branch, so a held Tab keeps walking while a held V duplicates only
    // once.
    if (flags & kRepeatedKey)
        return 0;
    if ((character == 'V' || character == 'v') && (m_state == 1 || m_state == 4 || m_state == 6)) {
        const std::size_t before = m_objects.size();
        if (copySelection()) {
            ClipBoard::setSource(nullptr);
            // Whatever was appended after the old end of the list is new: with 5 objects before
            // and 7 after, entries 5 and 6 are queued for lButtonUp to paint.
            if (pasteInPlace())
                for (std::size_t i = before; i < m_objects.size(); ++i)
                    m_pendingPaints.push_back(m_objects[i].get());
        }
        return 1;
    }
    return 0;
}

int MDrawObjectMgr::keyUp(unsigned key, unsigned, unsigned)
{
    const bool several = m_selection && !m_selection->empty();
    if (key == 46) {
        if (m_selected && !several) {
            OperationGuard guard(*this, 3);
            // Taken before the vertex goes, since the object may cover less afterwards. If
            // removeAt refuses, the whole object is deleted instead.
            CRect before = repaintRect(*m_selected);
            if (!m_selected->removeAt(m_anchor))
                return deleteObject(m_selected);
            m_redraw = 1;
            if (m_autoRefresh)
                refreshViews();
            invalidateRect(before);
            return 1;
        }
        if (several) {
            OperationGuard guard(*this, m_selected ? 3 : 4);
            for (MDrawObject* object : Selection(*m_selection))
                object->removeAt(m_anchor);
            return remove();
        }
        return 0;
    }
    // A press with the select tool sets both points alike, and the release puts m_downPoint back
    // to (0, 0). Insert therefore works during a press for as long as m_anchor has not moved.
    if (key == 45 && m_selected && !several && m_downPoint == m_anchor) {
        if (m_selected->insertAt(m_anchor)) {
            CRect r = repaintRect(*m_selected);
            invalidateRect(r);
            m_redraw = 1;
            if (m_autoRefresh)
                refreshViews();
            return 1;
        }
    }
    return 0;
}

void MDrawObjectMgr::doAction(unsigned action)
{
    // The cast lets negative codes match: -812 passed as a 32-bit unsigned arrives as 4294966484
    // and becomes -812 again. The positive code switches the display on, the negative one off.
    switch (static_cast<int>(action)) {
    case 801: {
        OperationGuard guard(*this, 36);
        hideSelection();
        return;
    }
    case 802: {
        OperationGuard guard(*this, 38);
        showSelection();
        return;
    }
    case 803: {
        OperationGuard guard(*this, 46);
        renameObjects();
        return;
    }
    case 804: {
        OperationGuard guard(*this, 40);
        ui::CWaitCursor wait;
        groupSelection();
        return;
    }
    case 805:
    case 806: {
        OperationGuard guard(*this, 42);
        ui::CWaitCursor wait;
        ungroupSelection();
        return;
    }
    // Accepted without effect; in the default branch these codes would reset m_state to 0.
    case 811:
    case -811:
        return;
    case 812:
    case -812: {
        OperationGuard guard(*this, action == 812 ? 48 : 49);
        setShowNames(action == 812 ? 1 : 0);
        return;
    }
    case 813:
    case -813: {
        OperationGuard guard(*this, action == 813 ? 50 : 51);
        setShowComments(action == 813 ? 1 : 0);
        return;
    }
    case 852:
        m_state = 2;
        return;
    case 853:
        m_state = 3;
        return;
    case 916:
        DisplayMemoryStatus();
        m_state = 4;
        return;
    default:
        m_state = 0;
        return;
    }
}

// Inverse of the tool actions: 852 sets state 2, and state 2 gives 852. The drag states 1 and 6
// report 0, like no tool.
unsigned MDrawObjectMgr::getAction()
{
    switch (m_state) {
    case 2:
        return 852;
    case 3:
        return 853;
    case 4:
        return 916;
    default:
        return 0;
    }
}
