// MDrawObjectMgrUndo.cpp -- undo records: the order of the list and a copy of each object an edit
// is about to change. A copy takes over the object's owner (its quantitation state), so that
// undoing brings back the object with its results; nothing in the program records yet.
#include "drawobj/MDrawObjectMgr.h"

#include "drawobj/QntSemantics.h"

#include <algorithm>
#include <memory>
#include <utility>

int MDrawObjectMgr::recordUndo(int)
{
    Selection targets;
    if (m_selection) {
        for (MDrawObject* o : *m_selection)
            if (indexIn(o, targets) < 0)
                targets.push_back(o);
    } else if (m_selected) {
        targets = {m_selected};
    }
    if (targets.empty())
        return 0;
    UndoRecord record;
    for (auto& o : m_objects)
        record.saved.push_back(o.get());
    for (MDrawObject* object : targets) {
        std::unique_ptr<MDrawObject> copy = MDrawObject::clone(object);
        if (!copy)
            continue;
        if (Notifier* owner = object->getOwner()) {
            copy->setOwner(owner);
            object->setOwner(nullptr);
            if (auto* state = dynamic_cast<QntSemantics*>(owner))
                state->setObject(copy.get());
        }
        std::replace(record.saved.begin(), record.saved.end(), object, copy.get());
        record.copies.push_back(std::move(copy));
    }
    m_undo.push_front(std::move(record));
    Notifier::m_modified = 1;
    setRedraw(1);
    m_redraw = 1;
    return 1;
}

int MDrawObjectMgr::undo()
{
    if (m_undo.empty())
        return 0;
    UndoRecord record = std::move(m_undo.front());
    m_undo.pop_front();
    if (!m_undoCodes.empty()) {
        beginOperation(m_undoCodes.front());
        m_undoCodes.pop_front();
    }
    Selection copies;
    for (auto& c : record.copies)
        copies.push_back(c.get());
    ObjectArray gone;
    if (!record.saved.empty()) {
        // Each saved entry comes from the list or from the record's copies; whatever the list held
        // beyond them was changed after the record and goes.
        ObjectArray restored;
        for (MDrawObject* o : record.saved) {
            if (auto live = removeFromList(o))
                restored.push_back(std::move(live));
            else
                for (auto& c : record.copies)
                    if (c.get() == o)
                        restored.push_back(std::move(c));
        }
        gone = std::exchange(m_objects, std::move(restored));
    }
    // Copies that did not go back into the list are owned by nobody else.
    for (auto& c : record.copies)
        if (c)
            gone.push_back(std::move(c));
    for (auto& o : gone) {
        if (!o)
            continue;
        CRect r = repaintRect(*o);
        invalidateRect(r);
        if (m_selected == o.get())
            m_selected = nullptr;
        if (m_selection)
            std::erase(*m_selection, o.get());
        if (const auto it = m_names.find(o->getName()); it != m_names.end() && it->second == o.get()) {
            const int i = findByName(o->getName());
            if (i >= 0)
                it->second = m_objects[static_cast<std::size_t>(i)].get();
            else
                m_names.erase(it);
        }
        objectLeft(o.get());
        destroyObject(std::move(o));
    }
    std::erase_if(copies, [&](MDrawObject* c) { return indexOf(c) < 0; });
    if (m_selection)
        for (MDrawObject* o : *m_selection) {
            CRect r = repaintRect(*o);
            invalidateRect(r);
        }
    else if (m_selected) {
        CRect r = repaintRect(*m_selected);
        invalidateRect(r);
    }
    if (copies.size() > 1) {
        m_selected = nullptr;
        m_selection = std::make_unique<Selection>(copies);
    } else if (copies.size() == 1) {
        m_selection.reset();
        m_selected = copies.front();
    }
    for (MDrawObject* c : copies) {
        CRect r = repaintRect(*c);
        invalidateRect(r);
    }
    Notifier::m_modified = 1;
    setRedraw(1);
    m_redraw = 1;
    return 1;
}
