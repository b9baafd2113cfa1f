// MDrawObjectMgrSelection.cpp -- which objects are selected: one picked object (m_selected) or a
// list of them (m_selection), so code that asks whether anything is selected looks at both. The
// picks a user makes (by the mouse, by name, by a band) are refused while the layer's selection is
// locked.
#include "drawobj/MDrawObjectMgr.h"

#include "RectMath.h"
#include "drawobj/MGroup.h"

#include <ui/WaitCursor.h>

#include <algorithm>
#include <memory>
#include <utility>

using drawobj::overlaps;

// Keeps track of what is selected and draws or wipes the marks to match. A selection is either the
// single pick or the list; picking an object clears both forms before setting the pick, and
// extending adds to the list if there is one and otherwise replaces the pick. An empty list
// therefore matters: it makes the extending calls collect, and it has to be dropped if nothing
// goes into it. While the selection is locked, queries answer as if nothing were selected.
int MDrawObjectMgr::s_rectSelectionAdds = 1;

int MDrawObjectMgr::deselectAll()
{
    ui::CWaitCursor wait;
    // With both forms set, nothing is changed and 0 is returned.
    if (m_selected && m_selection)
        return 0;
    if (m_selected) {
        MDrawObject* single = std::exchange(m_selected, nullptr);
        toggleSelectionMarks(single);
        deselected(*single);
    } else if (m_selection) {
        for (MDrawObject* o : *m_selection) {
            toggleSelectionMarks(o);
            deselected(*o);
        }
        // Only after the loop, which still walks this list.
        m_selection.reset();
    }
    return 1;
}

int MDrawObjectMgr::selectAll()
{
    if (m_objects.empty())
        return 0;
    ui::CWaitCursor wait; // one for both steps, so the cursor does not flicker between them
    // Old marks must go first, because the toggling below would wipe them from objects that are
    // already marked.
    deselectAll();
    m_selection = std::make_unique<Selection>();
    for (auto& o : m_objects) {
        m_selection->push_back(o.get());
        toggleSelectionMarks(o.get());
    }
    m_redraw = 1;
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

// Returns a copy, so a caller can change the selection while walking the result. An empty list
// falls through to the single pick.
MDrawObjectMgr::Selection MDrawObjectMgr::getSelectedObjects() const
{
    if (selectionLocked())
        return {};
    if (m_selection && !m_selection->empty())
        return *m_selection;
    if (m_selected)
        return {m_selected};
    return {};
}

BOOL MDrawObjectMgr::isSelected(const MDrawObject* object) const
{
    if (!object || selectionLocked())
        return 0;
    if (object == m_selected)
        return 1;
    return m_selection && indexIn(object, *m_selection) >= 0;
}

// Compares addresses and never looks into the object, so it can be asked about a pointer whose
// object may have ended.
int MDrawObjectMgr::indexOf(const MDrawObject* object) const
{
    if (!object)
        return -1;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].get() == object)
            return static_cast<int>(i);
    return -1;
}

int MDrawObjectMgr::indexIn(const MDrawObject* object, const Selection& array)
{
    if (!object)
        return -1;
    const auto it = std::find(array.begin(), array.end(), object);
    return it == array.end() ? -1 : static_cast<int>(it - array.begin());
}

// Makes the object the only pick, or clears the selection for null, and returns the previous
// single pick. Null is also the answer to a refused call: locked, no objects, or an object not in
// this manager's list.
MDrawObject* MDrawObjectMgr::selectObject(MDrawObject* object)
{
    if (selectionLocked() || m_objects.empty() || (object && indexOf(object) < 0))
        return nullptr;
    MDrawObject* previous = m_selected;
    // Read before deselectAll. Clearing a list while no single pick exists compares null with null
    // below, and only this flag then brings about the redraw.
    const bool hadSelection = m_selected || (m_selection && !m_selection->empty());
    deselectAll();
    if (object) {
        m_selected = object;
        toggleSelectionMarks(object);
        selected(*object);
    }
    if (object != previous || (!object && hadSelection)) {
        m_redraw = 1;
        if (m_autoRefresh)
            refreshViews();
    }
    return previous;
}

// Moves the single pick to the object after the given one and wraps around: of 3 objects, index 2
// leads to (2 + 1) % 3 = 0. Null starts at the first object.
int MDrawObjectMgr::selectNext(MDrawObject* object)
{
    if (selectionLocked() || m_objects.empty())
        return 0;
    std::size_t next = 0;
    if (object) {
        const int i = indexOf(object);
        if (i < 0) {
            if (m_autoRefresh)
                refreshViews();
            return 0;
        }
        next = (static_cast<std::size_t>(i) + 1) % m_objects.size();
    }
    // m_selected is cleared before the old pick is drawn, as paintObject would otherwise still
    // show it as selected.
    if (MDrawObject* old = std::exchange(m_selected, nullptr)) {
        drawObject(old);
        deselected(*old);
    }
    m_selected = m_objects[next].get();
    drawObject(m_selected);
    selected(*m_selected);
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

int MDrawObjectMgr::extendSelectionByName(const std::string& name)
{
    if (selectionLocked())
        return 0;
    return extendSelectionWith(getObjectByName(name));
}

// Returns 1 for an object even if it is in the list already or the selection is locked; 0 means
// only that there was no object.
int MDrawObjectMgr::extendSelectionWith(MDrawObject* object)
{
    if (!object)
        return 0;
    if (selectionLocked())
        return 1;
    if (m_selection) {
        if (indexIn(object, *m_selection) >= 0)
            return 1;
        toggleSelectionMarks(object);
        selected(*object);
        // Once a list exists, a leftover single pick is let go and not added to it, so only one
        // form stays in use.
        if (MDrawObject* single = std::exchange(m_selected, nullptr)) {
            toggleSelectionMarks(single);
            deselected(*single);
        }
        m_selection->push_back(object);
    } else {
        if (m_selected) {
            toggleSelectionMarks(m_selected);
            deselected(*m_selected);
        }
        m_selected = object;
        toggleSelectionMarks(object);
        selected(*object);
    }
    return 1;
}

MDrawObjectMgr::Selection MDrawObjectMgr::objectsInRect(const CRect& rect)
{
    if (selectionLocked() || rect.IsRectEmpty())
        return {};
    return objectsAtPoint(rect);
}

// Hidden and locked objects are left out. Unlike objectsInRect, this does not refuse an empty
// rectangle or a locked selection.
MDrawObjectMgr::Selection MDrawObjectMgr::objectsAtPoint(const CRect& rect)
{
    ui::CWaitCursor wait;
    Selection found;
    for (auto& o : m_objects)
        if (o->isVisible() && !o->isLocked() && o->intersectsRect(rect, 1))
            found.push_back(o.get());
    return found;
}

int MDrawObjectMgr::selectInRect(const CRect& rect)
{
    if (selectionLocked() || rect.IsRectEmpty())
        return 0;
    if (!s_rectSelectionAdds)
        deselectAll();
    Selection found = objectsInRect(rect);
    // Returning here avoids storing an empty list, which other methods would take for a selection.
    // With s_rectSelectionAdds at 0, the old selection is gone by now even though nothing was
    // found.
    if (found.empty())
        return 0;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        toggleSelectionMarks(*it);
    m_selection = std::make_unique<Selection>(std::move(found));
    return 1;
}

// Leaves an empty list, not a null one, for the caller to fill; if it may stay empty,
// dropEmptySelection has to follow.
void MDrawObjectMgr::resetSelection()
{
    deselectAll();
    m_selection = std::make_unique<Selection>();
}

void MDrawObjectMgr::dropEmptySelection()
{
    if (m_selection && m_selection->empty())
        m_selection.reset();
}
