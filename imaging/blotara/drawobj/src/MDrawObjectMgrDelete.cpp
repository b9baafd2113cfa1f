// MDrawObjectMgrDelete.cpp -- deleting, hiding and showing objects, picked or named. An object asked
// to go may refuse; one that goes leaves the list, the names, the selection and the undo records
// before it ends, so that nothing keeps its address. A hidden object stays in the list and keeps
// its name.
#include "drawobj/MDrawObjectMgr.h"

#include "RectMath.h"
#include "Suspend.h"
#include "drawobj/MGroup.h"
#include "drawobj/ObjectView.h"

#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <algorithm>
#include <memory>
#include <utility>

using drawobj::overlaps;
using drawobj::Suspend;
using drawobj::united;

// Returns 1 only when the object is really gone; the pointer must not be used after that. The
// views are not refreshed here, which lets callers delete several objects and refresh once.
int MDrawObjectMgr::deleteObject(MDrawObject* object)
{
    if ((m_flags & kNoDelete) || !object)
        return 0;
    // A stranger is left alone: asking it first would end its owner.
    if (indexOf(object) < 0)
        return 0;
    OperationGuard guard(*this, 3);
    // The object may refuse, so it is asked before any list, name or selection has changed.
    if (!object->remove())
        return 0;
    // Ownership passes to this local handle, which keeps the object alive for the name, repaint
    // and selection steps below.
    std::unique_ptr<MDrawObject> taken = removeFromList(object);
    if (!taken)
        return 0;
    if (m_uniqueNames) {
        // The entry is erased only if it leads to this very object; another object registered
        // under the same name keeps its entry.
        if (const auto it = m_names.find(object->getName()); it != m_names.end() && it->second == object)
            m_names.erase(it);
        unregisterMemberNames(*object);
    }
    Notifier::m_modified = 1;
    m_redraw = 1;
    CRect r = repaintRect(*object);
    // Overlapping areas are repainted as one joined rectangle; areas lying apart are invalidated
    // separately, so that the space between them is not repainted for nothing.
    if (overlaps(r, m_dirtyRect)) {
        CRect both = united(r, m_dirtyRect);
        invalidateRect(both);
    } else {
        invalidateRect(m_dirtyRect);
        invalidateRect(r);
    }
    m_dirtyRect = CRect();
    if (m_selected == object) {
        m_selected = nullptr;
        deselected(*object);
    } else if (m_selection) {
        std::erase(*m_selection, object);
        dropEmptySelection();
    }
    // A record must not keep the address of an object that is gone.
    for (auto& record : m_undo)
        std::erase(record.saved, object);
    // Comes last because the steps above still read the object or compare its address.
    destroyObject(std::move(taken));
    return 1;
}

// Asks once for the whole selection. The result is 1 after a confirmed multiple deletion even if
// some objects refused; a single one returns what deleteObject reports.
int MDrawObjectMgr::remove()
{
    if ((m_flags & kNoDelete) || getSelectedObjects().empty())
        return 0;
    ui::CWaitCursor wait;
    const bool single = m_selected && !(m_selection && !m_selection->empty());
    OperationGuard guard(*this, single ? 3 : 4);
    if (AfxMessageBox(kConfirmDelete, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    if (single)
        return deleteObject(m_selected);
    {
        // Automatic refreshing is held off for the length of this block, so the views are redrawn
        // once at the end and not after each object.
        Suspend quiet(m_autoRefresh, 0);
        const std::size_t n = m_selection->size();
        // The count is taken beforehand because objects that refuse go to the back. With A, B and
        // C selected and A refusing, the list runs B C A, then C A, then A, and three rounds are
        // enough to ask each one once.
        for (std::size_t i = 0; i < n && m_selection && !m_selection->empty(); ++i) {
            MDrawObject* first = m_selection->front();
            m_selection->erase(m_selection->begin());
            if (!deleteObject(first)) {
                // deleteObject drops a selection that has become empty, so the list may have to be
                // made anew.
                if (!m_selection)
                    m_selection = std::make_unique<Selection>();
                m_selection->push_back(first);
            }
        }
        dropEmptySelection();
    }
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

// The question comes before the names are looked at. Names that lead to no object are skipped, and
// the result is still 1.
int MDrawObjectMgr::deleteObjectsByName(const Names& names)
{
    if (AfxMessageBox(kConfirmDelete, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    {
        ui::CWaitCursor wait;
        Suspend quiet(m_autoRefresh, 0);
        if (names.empty())
            return 0;
        OperationGuard guard(*this, names.size() == 1 ? 3 : 4);
        // Each name is looked up just before its deletion, so no address is held across the
        // deletion of an earlier object.
        for (const std::string& name : names)
            if (MDrawObject* object = getObjectByName(name))
                deleteObject(object);
    }
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

int MDrawObjectMgr::hideSelection()
{
    if ((m_flags & kNoHide) || getSelectedObjects().empty())
        return 0;
    OperationGuard guard(*this, 36);
    auto hide = [&](MDrawObject& object) {
        CRect bounds;
        object.getBoundingRect(bounds);
        // The area is worked out while the object is still visible, and it joins the bounds with
        // the repaint rectangle so that both are wiped.
        CRect area = united(bounds, repaintRect(object));
        // setVisible hands back the previous state. An object that was already hidden needs
        // neither the deselection notice nor a repaint.
        const BOOL wasVisible = object.setVisible(0);
        if (wasVisible) {
            deselected(object);
            invalidateRect(area);
        }
        return wasVisible;
    };
    if (m_selected && !m_selection) {
        // The selection is cleared before the object is hidden, so a hidden object does not remain
        // selected.
        MDrawObject* object = std::exchange(m_selected, nullptr);
        if (hide(*object)) {
            m_redraw = 1;
            if (m_autoRefresh)
                refreshViews();
            Notifier::m_modified = 1;
        }
        return 1;
    }
    for (MDrawObject* object : *m_selection) {
        hide(*object);
        m_redraw = 1;
        Notifier::m_modified = 1;
    }
    // Released only after the loop, which walks this very list.
    m_selection.reset();
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

// Works on named objects whether selected or not; unknown names are skipped.
int MDrawObjectMgr::hideObjectsByName(const Names& names)
{
    if (m_flags & kNoHide)
        return 0;
    {
        ui::CWaitCursor wait;
        Suspend quiet(m_autoRefresh, 0);
        if (names.empty())
            return 0;
        OperationGuard guard(*this, names.size() == 1 ? 36 : 37);
        for (const std::string& name : names) {
            MDrawObject* object = getObjectByName(name);
            if (!object)
                continue;
            // The object leaves whichever selection holds it before it is hidden; the rest of a
            // multiple selection stays selected.
            if (m_selection && indexIn(object, *m_selection) >= 0) {
                std::erase(*m_selection, object);
                dropEmptySelection();
            } else if (!m_selection && m_selected == object) {
                m_selected = nullptr;
            }
            CRect bounds;
            object->getBoundingRect(bounds);
            CRect area = united(bounds, repaintRect(*object));
            if (object->setVisible(0)) {
                deselected(*object);
                invalidateRect(area);
            }
            m_redraw = 1;
            Notifier::m_modified = 1;
        }
    }
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

int MDrawObjectMgr::showSelection()
{
    if (!m_selected && !(m_selection && !m_selection->empty()))
        return 0;
    OperationGuard guard(*this, 38);
    // A single object is drawn in any case, whereas of several only those that were hidden before,
    // for which setVisible returned 0, are drawn.
    if (m_selected && !m_selection) {
        m_selected->setVisible(1);
        drawObject(m_selected);
    } else {
        for (MDrawObject* object : *m_selection)
            if (!object->setVisible(1))
                drawObject(object);
    }
    Notifier::m_modified = 1;
    return 1;
}

// Draws just the objects that were hidden until now; names without an object are skipped.
int MDrawObjectMgr::showObjectsByName(const Names& names)
{
    ui::CWaitCursor wait;
    if (names.empty())
        return 0;
    OperationGuard guard(*this, names.size() == 1 ? 38 : 39);
    for (const std::string& name : names)
        if (MDrawObject* object = getObjectByName(name))
            if (!object->setVisible(1))
                drawObject(object);
    return 1;
}
