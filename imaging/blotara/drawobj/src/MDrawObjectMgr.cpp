// MDrawObjectMgr.cpp -- construction, destruction, the operation guard, the selection and the
// painting of the object layer.
#include "drawobj/MDrawObjectMgr.h"

#include "drawobj/ClipBoard.h"
#include "drawobj/MGroup.h"
#include "drawobj/ObjectView.h"
#include "drawobj/QntSemantics.h"
#include "RectMath.h"

#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>

IMPLEMENT_DYNCREATE(MDrawObjectMgr, MFactory)

using drawobj::overlaps;
using drawobj::united;

int MDrawObjectMgr::s_rectSelectionAdds = 1;

MDrawObjectMgr::MDrawObjectMgr() = default;

MDrawObjectMgr::~MDrawObjectMgr()
{
    // Managers showing this one's objects must not reach it, nor its objects, any more.
    for (MDrawObjectMgr* linker : std::exchange(m_linkers, {})) {
        for (auto& object : m_objects)
            linker->foreignObjectLeft(object.get());
        linker->unlinkManager(this);
    }
    m_selection.reset();
    m_selected = nullptr;
    for (auto& record : m_undo)
        for (auto& copy : record.copies)
            destroyObject(std::move(copy));
    m_undo.clear();
    m_undoCodes.clear();
    for (auto& object : m_objects)
        destroyObject(std::move(object));
    m_objects.clear();
    m_names.clear();
}

void MDrawObjectMgr::destroyObject(std::unique_ptr<MDrawObject> object)
{
    if (!object)
        return;
    if (Notifier* owner = object->getOwner(); owner && owner->onDestroy()) {
        object->setOwner(nullptr);
        std::unique_ptr<Notifier> ended(owner);
    }
}

MDrawObjectMgr::OperationGuard::OperationGuard(MDrawObjectMgr& manager, int code)
    : m_manager(manager), m_outermost(manager.m_busy == 0)
{
    if (m_outermost) {
        m_manager.m_busy = 1;
        m_manager.beginOperation(code);
    }
}

MDrawObjectMgr::OperationGuard::~OperationGuard()
{
    if (m_outermost)
        m_manager.m_busy = 0;
}

int MDrawObjectMgr::deselectAll()
{
    ui::CWaitCursor wait;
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
        m_selection.reset();
    }
    return 1;
}

int MDrawObjectMgr::selectAll()
{
    if (m_objects.empty())
        return 0;
    ui::CWaitCursor wait; // one for both steps, so the cursor does not flicker between them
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

void MDrawObjectMgr::getImageRect(CRect& rect) const
{
    if (!m_view) {
        rect = CRect();
        return;
    }
    const CSize size = m_view->getImageSize();
    rect = CRect(0, 0, size.cx, size.cy);
}

void MDrawObjectMgr::setView(ObjectView* view)
{
    if (view)
        m_view = view;
}

MDrawObject* MDrawObjectMgr::selectObject(MDrawObject* object)
{
    if (selectionLocked() || m_objects.empty() || (object && indexOf(object) < 0))
        return nullptr;
    MDrawObject* previous = m_selected;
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
    if (found.empty())
        return 0;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        toggleSelectionMarks(*it);
    m_selection = std::make_unique<Selection>(std::move(found));
    return 1;
}

void MDrawObjectMgr::resetSelection()
{
    deselectAll();
    m_selection = std::make_unique<Selection>();
}

void MDrawObjectMgr::paintObject(CDC* dc, MDrawObject* object)
{
    if (!bGetEnableDrawFlag() || !dc || !object)
        return;
    object->draw(dc, isSelected(object), 0);
    if (m_showNames)
        object->drawName(dc, 1);
    if (m_showComments)
        object->drawComment(dc, 1);
}

void MDrawObjectMgr::draw(CDC* dc)
{
    if (!bGetEnableDrawFlag() || !dc)
        return;
    if (m_view)
        MDrawObject::setDisplayScale(m_view->getZoom() * 2.0);
    for (auto& o : m_objects)
        paintObject(dc, o.get());
}

void MDrawObjectMgr::drawObject(MDrawObject* object)
{
    if (!m_view || !object)
        return;
    if (CDC* dc = m_view->getImageDC()) {
        paintObject(dc, object);
        m_view->releaseImageDC(dc);
    }
}

void MDrawObjectMgr::toggleSelectionMarks(MDrawObject* object)
{
    if (!m_view || !object)
        return;
    CDC* dc = m_view->getImageDC();
    if (!dc)
        return;
    object->draw(dc, 1, 0);
    if (m_showNames)
        object->drawName(dc, 1);
    if (m_showComments)
        object->drawComment(dc, 1);
    m_view->releaseImageDC(dc);
}

int MDrawObjectMgr::setShowNames(int show)
{
    if (show == m_showNames)
        return 1;
    m_showNames = show;
    MDrawObject::setDefaultShowName(show);
    for (auto& o : m_objects)
        o->setShowName(show);
    if (m_autoRefresh)
        refreshViews();
    return 0;
}

int MDrawObjectMgr::setShowComments(int show)
{
    if (show == m_showComments)
        return 1;
    m_showComments = show;
    MDrawObject::setDefaultShowComment(show);
    for (auto& o : m_objects)
        o->setShowComment(show);
    if (m_autoRefresh)
        refreshViews();
    return 0;
}

void MDrawObjectMgr::invalidateRect(CRect& rect)
{
    if (!m_view || rect.IsRectEmpty())
        return;
    int margin = 2 * kHandleSize;
    const double zoom = m_view->getZoom();
    if (zoom < 1.0 && zoom > 0.0)
        margin = static_cast<int>(2 * kHandleSize / zoom) + 1;
    rect.InflateRect(margin, margin);
    m_view->invalidateImageRect(rect);
}

void MDrawObjectMgr::invalidateObject(MDrawObject* object)
{
    if (!m_view || !object)
        return;
    CRect r;
    object->getInvalidRect(r);
    if (r.IsRectEmpty())
        return;
    const int grow = 2 * (kHandleSize + object->getPenSize());
    r.InflateRect(grow, grow);
    m_view->invalidateImageRect(r);
}

void MDrawObjectMgr::setRedraw(int redraw)
{
    m_redraw = redraw;
    if (m_autoRefresh)
        refreshViews();
}

void MDrawObjectMgr::refreshViews(MDrawObject*)
{
    if (m_view && !GetViews().empty())
        UpdateAllViews(m_view->documentView(), 0, nullptr);
}

// ---- adding, copying and pasting

BOOL MDrawObjectMgr::liesWithin(MDrawObject& object) const
{
    CRect image;
    getImageRect(image);
    const int left = object.getLeft();
    const int top = object.getTop();
    const CRect box(left, top, left + object.getWidth(), top + object.getHeight());
    if (box.IsRectEmpty())
        return 1;
    return box.left >= image.left && box.top >= image.top && box.right <= image.right &&
           box.bottom <= image.bottom;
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

std::unique_ptr<MDrawObject> MDrawObjectMgr::removeFromList(MDrawObject* object)
{
    const int i = indexOf(object);
    if (i < 0)
        return nullptr;
    std::unique_ptr<MDrawObject> taken = std::move(m_objects[static_cast<std::size_t>(i)]);
    m_objects.erase(m_objects.begin() + i);
    // A Tab walk or a pending paint must not reach an object the manager no longer holds.
    std::erase(m_excluded, object);
    std::erase(m_pendingPaints, object);
    objectLeft(object);
    return taken;
}

const std::vector<MDrawObjectMgr*>& MDrawObjectMgr::linkedManagers() const
{
    static const std::vector<MDrawObjectMgr*> none;
    return none;
}

bool MDrawObjectMgr::reachedFrom(const MDrawObjectMgr* manager) const
{
    if (manager == this)
        return true;
    for (const MDrawObjectMgr* linked : linkedManagers())
        if (linked && linked->reachedFrom(manager))
            return true;
    return false;
}

void MDrawObjectMgr::addLinker(MDrawObjectMgr* linker)
{
    if (linker && std::find(m_linkers.begin(), m_linkers.end(), linker) == m_linkers.end())
        m_linkers.push_back(linker);
}

void MDrawObjectMgr::removeLinker(MDrawObjectMgr* linker)
{
    std::erase(m_linkers, linker);
}

void MDrawObjectMgr::objectLeft(MDrawObject* object)
{
    for (MDrawObjectMgr* linker : m_linkers)
        linker->foreignObjectLeft(object);
}

void MDrawObjectMgr::foreignObjectLeft(MDrawObject* object)
{
    if (m_selected == object)
        m_selected = nullptr;
    if (m_selection) {
        std::erase(*m_selection, object);
        dropEmptySelection();
    }
    std::erase(m_excluded, object);
    std::erase(m_pendingPaints, object);
    objectLeft(object);
}

namespace {

/// Members of a group that the manager also lists leave the list (the group owns them); the
/// list's handle is let go without ending them.
void takeMembersOutOfList(MDrawObjectMgr& manager, MDrawObject& object)
{
    if (auto* group = dynamic_cast<MGroup*>(&object))
        for (const auto& member : group->members())
            if (auto listed = manager.removeFromList(member.get()))
                static_cast<void>(listed.release());
}

} // namespace

int MDrawObjectMgr::addObjects(ObjectArray& objects, int select)
{
    if (objects.empty() || !m_view)
        return 0;
    OperationGuard guard(*this, 1);
    Selection added;
    ObjectArray passedOver;
    for (auto& object : objects) {
        if (!object)
            continue;
        if (!liesWithin(*object)) {
            passedOver.push_back(std::move(object));
            continue;
        }
        takeMembersOutOfList(*this, *object);
        if (m_uniqueNames) {
            registerMemberNames(*object);
            registerName(*object);
        }
        object->setMapper(m_view);
        added.push_back(object.get());
        m_objects.push_back(std::move(object));
    }
    objects = std::move(passedOver);
    Notifier::m_modified = 1;
    m_redraw = 1;
    if (added.empty()) {
        AfxMessageBox("All objects are out of boundary and are not added!", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (select) {
        deselectAll();
        m_selection = std::make_unique<Selection>(added);
    }
    if (CDC* dc = m_view->getImageDC()) {
        for (MDrawObject* o : added)
            paintObject(dc, o);
        m_view->releaseImageDC(dc);
    }
    if (m_autoRefresh)
        refreshViews();
    if (!objects.empty()) {
        char text[128];
        std::snprintf(text, sizeof text, "%d %s", static_cast<int>(objects.size()),
                      objects.size() == 1 ? "object is out of boundary and is not added!"
                                          : "objects are out of boundary and are not added!");
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    return 1;
}

int MDrawObjectMgr::appendAdded(std::unique_ptr<MDrawObject> object, int select)
{
    MDrawObject* added = object.get();
    m_objects.push_back(std::move(object));
    Notifier::m_modified = 1;
    m_redraw = 1;
    drawObject(added);
    if (select)
        selectObject(added);
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

int MDrawObjectMgr::addSingleObject(std::unique_ptr<MDrawObject> object, int select)
{
    if (!object)
        return 0;
    OperationGuard guard(*this, 0);
    if (m_uniqueNames)
        registerName(*object);
    object->setMapper(m_view);
    return appendAdded(std::move(object), select);
}

int MDrawObjectMgr::addGroup(std::unique_ptr<MDrawObject> group, int select)
{
    if (!group)
        return 0;
    OperationGuard guard(*this, 2);
    takeMembersOutOfList(*this, *group);
    if (m_uniqueNames) {
        registerMemberNames(*group);
        registerName(*group);
    }
    group->setMapper(m_view);
    return appendAdded(std::move(group), select);
}

int MDrawObjectMgr::addObject(std::unique_ptr<MDrawObject> object, int select)
{
    if (object && dynamic_cast<MGroup*>(object.get()))
        return addGroup(std::move(object), select);
    return addSingleObject(std::move(object), select);
}

int MDrawObjectMgr::copySelection()
{
    Selection selected = getSelectedObjects();
    if (selected.empty())
        return 0;
    ClipBoard::setSource(this);
    return ClipBoard::setObjects(&selected);
}

template <class Place>
int MDrawObjectMgr::pasteCopies(int code, Place&& place)
{
    const ClipBoard::Objects* held = ClipBoard::getObjects();
    if (!held || held->empty())
        return 0;
    OperationGuard guard(*this, code);
    ObjectArray copies;
    for (const auto& o : *held)
        if (auto copy = MDrawObject::clone(o.get())) {
            place(*copy);
            copies.push_back(std::move(copy));
        }
    const int result = addObjects(copies, 1);
    if (m_autoRefresh)
        refreshViews();
    return result;
}

int MDrawObjectMgr::pasteInPlace()
{
    ui::CWaitCursor wait;
    return pasteCopies(6, [](MDrawObject&) {});
}

void MDrawObjectMgr::offsetCopy(MDrawObject& copy) const
{
    CRect image;
    getImageRect(image);
    CRect r;
    copy.getBoundingRect(r);
    const int left = r.right + 5 <= image.right ? r.left + 5 : (r.left - 5 >= 0 ? r.left - 5 : r.left);
    const int top = r.bottom + 5 <= image.bottom ? r.top + 5 : (r.top - 5 >= 0 ? r.top - 5 : r.top);
    copy.moveBy(CPoint(r.left, r.top), CPoint(left, top));
}

int MDrawObjectMgr::pasteWithOffset()
{
    ui::CWaitCursor wait;
    copySelection();
    return pasteCopies(8, [&](MDrawObject& copy) { offsetCopy(copy); });
}

void MDrawObjectMgr::placeAtCursor(MDrawObject& copy) const
{
    CPoint cursor;
    const double zoom = m_view ? m_view->getZoom() : 0.0;
    if (!m_view || zoom <= 0.0 || !m_view->getCursorScreenPos(cursor)) {
        offsetCopy(copy);
        return;
    }
    const CRect canvas = m_view->getCanvasScreenRect();
    CRect r;
    copy.getBoundingRect(r);
    const double w = std::abs(r.right - r.left) * zoom;
    const double h = std::abs(r.bottom - r.top) * zoom;
    if (cursor.x >= canvas.left && cursor.x + w <= canvas.right && cursor.y >= canvas.top &&
        cursor.y + h <= canvas.bottom) {
        const CPoint target(static_cast<int>((cursor.x - canvas.left) / zoom),
                            static_cast<int>((cursor.y - canvas.top) / zoom));
        copy.moveBy(CPoint(r.left, r.top), target);
    } else {
        offsetCopy(copy);
    }
}

int MDrawObjectMgr::pasteAtCursor()
{
    ui::CWaitCursor wait;
    return pasteCopies(7, [&](MDrawObject& copy) { placeAtCursor(copy); });
}

int MDrawObjectMgr::cutSelection()
{
    ui::CWaitCursor wait;
    if (!copySelection())
        return 0;
    return remove();
}

// ---- deleting, hiding, showing and renaming

namespace {

MDrawObjectMgr::NameDialog& nameDialog()
{
    static MDrawObjectMgr::NameDialog dialog;
    return dialog;
}

/// Sets a flag for the life of the scope and puts the old value back.
class Suspend {
public:
    Suspend(int& flag, int value) : m_flag(flag), m_old(flag) { flag = value; }
    ~Suspend() { m_flag = m_old; }
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;

private:
    int& m_flag;
    int m_old;
};

} // namespace

MDrawObjectMgr::NameDialog MDrawObjectMgr::setNameDialog(NameDialog dialog)
{
    return std::exchange(nameDialog(), std::move(dialog));
}

CRect MDrawObjectMgr::repaintRect(MDrawObject& object)
{
    CRect r;
    object.getBoundingRect(r);
    if (!r.IsRectEmpty())
        r.InflateRect(object.getLineWidth(), object.getLineWidth());
    return r;
}

void MDrawObjectMgr::dropEmptySelection()
{
    if (m_selection && m_selection->empty())
        m_selection.reset();
}

int MDrawObjectMgr::deleteObject(MDrawObject* object)
{
    if ((m_flags & kNoDelete) || !object)
        return 0;
    // A stranger is left alone: asking it first would end its owner.
    if (indexOf(object) < 0)
        return 0;
    OperationGuard guard(*this, 3);
    if (!object->remove())
        return 0;
    std::unique_ptr<MDrawObject> taken = removeFromList(object);
    if (!taken)
        return 0;
    if (m_uniqueNames) {
        if (const auto it = m_names.find(object->getName()); it != m_names.end() && it->second == object)
            m_names.erase(it);
        unregisterMemberNames(*object);
    }
    Notifier::m_modified = 1;
    m_redraw = 1;
    CRect r = repaintRect(*object);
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
    destroyObject(std::move(taken));
    return 1;
}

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
        Suspend quiet(m_autoRefresh, 0);
        const std::size_t n = m_selection->size();
        for (std::size_t i = 0; i < n && m_selection && !m_selection->empty(); ++i) {
            MDrawObject* first = m_selection->front();
            m_selection->erase(m_selection->begin());
            if (!deleteObject(first)) {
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
        CRect area = united(bounds, repaintRect(object));
        const BOOL wasVisible = object.setVisible(0);
        if (wasVisible) {
            deselected(object);
            invalidateRect(area);
        }
        return wasVisible;
    };
    if (m_selected && !m_selection) {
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
    m_selection.reset();
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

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

// ---- grouping, ungrouping and label fonts

int MDrawObjectMgr::groupObjectsByName(const Names& names)
{
    if ((m_flags & kNoGroup) || names.empty())
        return 0;
    ui::CWaitCursor wait;
    OperationGuard guard(*this, names.size() == 1 ? 40 : 41);
    Selection collected;
    for (const std::string& name : names)
        if (MDrawObject* object = getObjectByName(name); object && indexIn(object, collected) < 0)
            collected.push_back(object);
    if (collected.empty())
        return 0;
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
    const int select = !m_selected && !m_selection ? 1 : 0;
    return addGroup(std::move(group), select);
}

int MDrawObjectMgr::groupSelection()
{
    if ((m_flags & kNoGroup) || getSelectedObjects().empty())
        return 0;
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
    MDrawObject* added = group.get();
    addGroup(std::move(group), 1);
    selectObject(added);
    m_redraw = 1;
    return 1;
}

int MDrawObjectMgr::ungroupObject(MDrawObject* object)
{
    auto* group = dynamic_cast<MGroup*>(object);
    if ((m_flags & (kNoUngroup | kNoDelete)) || !group)
        return 0;
    OperationGuard guard(*this, 42);
    if (indexOf(group) < 0)
        return 0;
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
    const bool several = m_selection && !m_selection->empty();
    OperationGuard guard(*this, several ? 43 : 42);
    if (!several)
        return ungroupObject(m_selected);
    const Selection selected = *m_selection;
    {
        Suspend quiet(m_autoRefresh, 0);
        for (MDrawObject* object : selected)
            if (indexOf(object) >= 0)
                ungroupObject(object);
    }
    if (m_autoRefresh)
        refreshViews();
    return 1;
}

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
        if (!changed || (!labelled && !text))
            continue;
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

// ---- aligning, nudging and spacing

namespace {

CRect boundsOf(MDrawObject& object)
{
    CRect r;
    object.getBoundingRect(r);
    return r;
}

/// Half of a non-negative x, rounded half up.
int half(int x)
{
    return static_cast<int>(x * 0.5 + 0.5);
}

void releaseResults(MDrawObject& object)
{
    if (auto* state = dynamic_cast<QntSemantics*>(object.getOwner()))
        state->releaseResult();
    if (auto* group = dynamic_cast<MGroup*>(&object))
        for (const auto& member : group->members())
            releaseResults(*member);
}

} // namespace

void MDrawObjectMgr::shiftObject(MDrawObject& object, int dx, int dy)
{
    CRect before = repaintRect(object);
    invalidateRect(before);
    const CRect r = boundsOf(object);
    object.moveBy(CPoint(r.left, r.top), CPoint(r.left + dx, r.top + dy));
    CRect after = repaintRect(object);
    invalidateRect(after);
    releaseResults(object);
}

void MDrawObjectMgr::movedSomething()
{
    Notifier::m_modified = 1;
    setRedraw(1);
    m_redraw = 1;
}

int MDrawObjectMgr::alignSelection(int mode)
{
    if (!m_selection || m_selected)
        return 0;
    static constexpr int kCodes[] = {12, 14, 16, 18, 20, 22};
    ui::CWaitCursor wait;
    OperationGuard guard(*this, mode >= 0 && mode < 6 ? kCodes[mode] : 24);
    if (m_selection->size() < 2)
        return 0;
    CRect u = boundsOf(*m_selection->front());
    for (MDrawObject* o : *m_selection) {
        const CRect r = boundsOf(*o);
        u = CRect(std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                  std::max(u.bottom, r.bottom));
    }
    bool moved = false;
    for (MDrawObject* o : *m_selection) {
        const CRect r = boundsOf(*o);
        int dx = 0;
        int dy = 0;
        switch (mode) {
        case 0:
            dx = u.left - r.left;
            break;
        case 1:
            dx = u.right - r.right;
            break;
        case 2:
            dy = u.top - r.top;
            break;
        case 3:
            dy = u.bottom - r.bottom;
            break;
        case 4:
            dy = (u.top + half(u.bottom - u.top)) - (r.top + half(r.bottom - r.top));
            break;
        case 5:
            dx = (u.left + half(u.right - u.left)) - (r.left + half(r.right - r.left));
            break;
        default:
            break;
        }
        if (dx != 0 || dy != 0) {
            shiftObject(*o, dx, dy);
            moved = true;
        }
    }
    if (!moved)
        return 0;
    movedSomething();
    return 1;
}

int MDrawObjectMgr::nudgeSelection(int mode)
{
    Selection targets;
    if (m_selection && !m_selection->empty())
        targets = *m_selection;
    else if (m_selected)
        targets = {m_selected};
    if (targets.empty())
        return 0;
    static constexpr int kOne[] = {60, 62, 64, 66, 70, 68, 72, 74};
    static constexpr int kSeveral[] = {61, 63, 65, 67, 71, 69, 73, 75};
    const int code = mode < 0 || mode > 7 ? 82 : (targets.size() > 1 ? kSeveral[mode] : kOne[mode]);
    OperationGuard guard(*this, code);
    CRect area;
    getImageRect(area);
    const int largeX = std::max(area.Width() / 20, 1);
    const int largeY = std::max(area.Height() / 20, 1);
    int dx = 0;
    int dy = 0;
    switch (mode) {
    case 0:
        dx = -1;
        break;
    case 1:
        dx = 1;
        break;
    case 2:
        dy = -1;
        break;
    case 3:
        dy = 1;
        break;
    case 4:
        dx = -largeX;
        break;
    case 5:
        dx = largeX;
        break;
    case 6:
        dy = -largeY;
        break;
    case 7:
        dy = largeY;
        break;
    default:
        break;
    }
    bool moved = false;
    for (MDrawObject* o : targets) {
        const CRect r = boundsOf(*o);
        area = united(area, r);
        const CRect shifted(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
        const bool within =
            shifted.IsRectEmpty() || (shifted.left >= area.left && shifted.top >= area.top &&
                                      shifted.right <= area.right && shifted.bottom <= area.bottom);
        if (within && (dx != 0 || dy != 0)) {
            shiftObject(*o, dx, dy);
            moved = true;
        }
    }
    if (!moved)
        return 0;
    movedSomething();
    refreshViews();
    return 1;
}

int MDrawObjectMgr::spaceSelection(int mode)
{
    if (!m_selection || m_selected)
        return 0;
    ui::CWaitCursor wait;
    OperationGuard guard(*this, mode == 0 ? 26 : (mode == 1 ? 28 : 30));
    if (m_selection->size() < 2 || (mode != 0 && mode != 1))
        return 0;
    const bool across = mode == 0;
    auto nearEdge = [&](MDrawObject* o) { return across ? boundsOf(*o).left : boundsOf(*o).top; };
    auto farEdge = [&](MDrawObject* o) { return across ? boundsOf(*o).right : boundsOf(*o).bottom; };
    Selection order = *m_selection;
    std::stable_sort(order.begin(), order.end(),
                     [&](MDrawObject* a, MDrawObject* b) { return nearEdge(a) < nearEdge(b); });
    long long space = 0;
    for (std::size_t k = 1; k < order.size(); ++k)
        space += static_cast<long long>(nearEdge(order[k])) - farEdge(order[k - 1]);
    if (space <= 0) {
        AfxMessageBox(kNoSpace, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    const long long m = static_cast<long long>(order.size()) - 1;
    const int gap = static_cast<int>(space / m);
    bool moved = false;
    for (std::size_t k = 1; k + 1 < order.size(); ++k) {
        const int shift = gap + farEdge(order[k - 1]) - nearEdge(order[k]);
        if (shift != 0) {
            shiftObject(*order[k], across ? shift : 0, across ? 0 : shift);
            moved = true;
        }
    }
    if (!moved)
        return 0;
    movedSomething();
    return 1;
}

// ---- undo records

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
