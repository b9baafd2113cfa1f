// MDrawObjectMgrClipboard.cpp -- adding objects to the manager, and copying, cutting and pasting
// through the clipboard. Everything added passes liesWithin (an object reaching outside the
// image stays with the caller) and registerName (its name made unique) before it joins the list.
#include "drawobj/MDrawObjectMgr.h"

#include "drawobj/ClipBoard.h"
#include "drawobj/MGroup.h"
#include "drawobj/ObjectView.h"

#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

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

// Takes ownership of the objects that lie within the image and hands the others back in the same
// array; null entries are dropped. Returns 1 if at least one was added, even when others were
// passed over.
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
        // Tested before anything else is touched, so an object handed back has not changed the
        // list or the names.
        if (!liesWithin(*object)) {
            passedOver.push_back(std::move(object));
            continue;
        }
        // Must come before the group itself is listed, or its members would have two owners, the
        // list and the group.
        takeMembersOutOfList(*this, *object);
        if (m_uniqueNames) {
            registerMemberNames(*object);
            registerName(*object);
        }
        object->setMapper(m_view);
        // The plain address is noted before the move, which leaves the array's own pointer empty.
        added.push_back(object.get());
        m_objects.push_back(std::move(object));
    }
    // From here on the array holds just the objects passed over; the count in the message below
    // relies on it.
    objects = std::move(passedOver);
    Notifier::m_modified = 1;
    m_redraw = 1;
    if (added.empty()) {
        AfxMessageBox("All objects are out of boundary and are not added!", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (select) {
        deselectAll();
        // The added objects become a multiple selection even when there is only one of them.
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

// The last step shared by addSingleObject and addGroup, which must have settled the names and the
// mapper beforehand, since the object is drawn here at once.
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

// Works like addSingleObject, but first takes the members out of the list and registers their
// names ahead of the group's own.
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

// A null pointer fails the group test and goes on to addSingleObject, which returns 0 for it.
int MDrawObjectMgr::addObject(std::unique_ptr<MDrawObject> object, int select)
{
    if (object && dynamic_cast<MGroup*>(object.get()))
        return addGroup(std::move(object), select);
    return addSingleObject(std::move(object), select);
}

// With nothing selected it returns 0 before touching the clipboard, so the earlier contents
// remain.
int MDrawObjectMgr::copySelection()
{
    Selection selected = getSelectedObjects();
    if (selected.empty())
        return 0;
    ClipBoard::setSource(this);
    return ClipBoard::setObjects(&selected);
}

// The common path of the three ways to paste, which differ in the operation code and in how place
// positions a copy. Pasting clones leaves the held objects on the clipboard to be pasted again.
// Copies that addObjects hands back end with the local array.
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
            // The copy is moved before it is added because addObjects judges it by its final
            // position.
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

// Shifts the copy by 5 so that it does not cover its original, judging each axis alone: forward if
// there is room, otherwise back, otherwise not at all. With an image edge at 100, a box from 80 to
// 97 would reach 102 and goes back to 75; one from 3 to 98 has room on neither side and stays at
// 3.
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
    // The result is not needed: with no selection, whatever the clipboard already holds is pasted.
    copySelection();
    return pasteCopies(8, [&](MDrawObject& copy) { offsetCopy(copy); });
}

// Puts the top left corner of the copy under the mouse pointer, provided that the whole box then
// fits on the canvas. Without a view, a positive zoom or a pointer position, and when the box does
// not fit, it falls back to offsetCopy.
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
    // The size is scaled to screen pixels because the pointer and canvas are in screen
    // coordinates: at zoom 2 a box 30 wide takes up 60.
    const double w = std::abs(r.right - r.left) * zoom;
    const double h = std::abs(r.bottom - r.top) * zoom;
    if (cursor.x >= canvas.left && cursor.x + w <= canvas.right && cursor.y >= canvas.top &&
        cursor.y + h <= canvas.bottom) {
        // Turns the screen position back into image coordinates: with the canvas starting at 100,
        // the pointer at 150 and zoom 2, the target is 25.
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

// Copies first, since remove ends the originals. remove still asks for confirmation, so after a
// "no" the objects stay and the clipboard keeps the copy.
int MDrawObjectMgr::cutSelection()
{
    ui::CWaitCursor wait;
    if (!copySelection())
        return 0;
    return remove();
}
