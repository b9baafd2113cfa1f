// MDrawObjectMgrExt.cpp -- move notices around mouse moves and selection with onSelect.
#include "drawobj/MDrawObjectMgrExt.h"

#include <ui/WaitCursor.h>

#include <algorithm>
#include <utility>

IMPLEMENT_DYNCREATE(MDrawObjectMgrExt, MDrawObjectMgr)

void MDrawObjectMgrExt::mark(MDrawObject* object, int selected)
{
    toggleSelectionMarks(object);
    object->onSelect(selected);
}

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
    const int mode = m_state;
    const CPoint previousPress = m_lastTopLeft;
    const int result = MDrawObjectMgr::lButtonUp(flags, point);
    const long dx = point.x - m_pressPoint.x;
    const long dy = point.y - m_pressPoint.y;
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

int MDrawObjectMgrExt::deselectAll()
{
    const bool several = m_selection != nullptr;
    if (m_selected && several)
        return 0;
    if (m_selected) {
        MDrawObject* single = std::exchange(m_selected, nullptr);
        single->onSelect(0);
        toggleSelectionMarks(single);
    } else if (several) {
        for (MDrawObject* object : *m_selection) {
            toggleSelectionMarks(object);
            object->onSelect(0);
        }
        m_selection.reset();
    }
    return 1;
}

int MDrawObjectMgrExt::selectAll()
{
    if (m_objects.empty())
        return 0;
    deselectAll();
    ui::CWaitCursor wait;
    m_selection = std::make_unique<Selection>();
    for (auto& object : m_objects) {
        m_selection->push_back(object.get());
        mark(object.get(), 1);
    }
    m_redraw = 1;
    return 1;
}

MDrawObject* MDrawObjectMgrExt::selectObject(MDrawObject* object)
{
    if (selectionLocked() || m_objects.empty())
        return nullptr;
    MDrawObject* previous = m_selected;
    bool changed = false;
    if (!object) {
        changed = m_selected || m_selection;
        deselectAll();
    } else {
        if (indexOf(object) < 0)
            return nullptr;
        changed = object != m_selected;
        deselectAll();
        m_selected = object;
        mark(object, 1);
    }
    if (changed) {
        m_redraw = 1;
        if (m_autoRefresh)
            refreshViews();
    }
    return previous;
}

int MDrawObjectMgrExt::selectNext(MDrawObject* object)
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
    if (MDrawObject* old = m_selected) {
        m_selected = nullptr;
        drawObject(old);
        old->onSelect(0);
    }
    m_selected = m_objects[next].get();
    drawObject(m_selected);
    m_selected->onSelect(1);
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

int MDrawObjectMgrExt::selectInRect(const CRect& rect)
{
    if (selectionLocked() || rect.IsRectEmpty())
        return 0;
    Selection found = objectsInRect(rect);
    if (found.empty())
        return 0;
    if (m_selection) {
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            if (indexIn(*it, *m_selection) >= 0) {
                std::erase(*m_selection, *it);
                mark(*it, 0);
            } else {
                m_selection->push_back(*it);
                mark(*it, 1);
            }
        }
        dropEmptySelection();
    } else {
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            mark(*it, 1);
        m_selection = std::make_unique<Selection>(std::move(found));
    }
    return 1;
}

int MDrawObjectMgrExt::extendWith(MDrawObject* object)
{
    if (!object)
        return 0;
    if (!m_selection) {
        if (m_selected)
            mark(m_selected, 0);
        m_selected = object;
        mark(object, 1);
    } else if (indexIn(object, *m_selection) < 0) {
        mark(object, 1);
        if (m_selected) {
            mark(m_selected, 0);
            m_selected = nullptr;
        }
        m_selection->push_back(object);
    }
    return 1;
}

int MDrawObjectMgrExt::extendSelectionAt(CPoint point)
{
    if (selectionLocked())
        return 0;
    return extendWith(hitTest(point));
}

int MDrawObjectMgrExt::extendSelectionByName(const std::string& name)
{
    if (selectionLocked())
        return 0;
    return extendWith(getObjectByName(name));
}

int MDrawObjectMgrExt::hideSelection()
{
    const bool several = m_selection && !m_selection->empty();
    if ((m_flags & kNoHide) || (!m_selected && !several))
        return 0;
    OperationGuard guard(*this, m_selected && !m_selection ? 36 : 37);
    return MDrawObjectMgr::hideSelection();
}
