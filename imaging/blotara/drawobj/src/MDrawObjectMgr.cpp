// MDrawObjectMgr.cpp -- the object manager's life: what it ends when it goes (its objects, the
// copies its undo records hold, the links of managers that show its objects), the image it
// works on, and the operation guard.
//
// The manager is one class whose duties are kept in files of their own, named after it:
//   MDrawObjectMgrSelection.cpp  which objects are selected, and how a pick changes that
//   MDrawObjectMgrPaint.cpp      painting the objects and the areas to paint again
//   MDrawObjectMgrNames.cpp      the names that keep objects apart, and renaming
//   MDrawObjectMgrLinks.cpp      managers whose selections hold this manager's objects
//   MDrawObjectMgrClipboard.cpp  adding objects, copying, cutting and pasting
//   MDrawObjectMgrDelete.cpp     deleting, hiding and showing
//   MDrawObjectMgrGroup.cpp      grouping, ungrouping and the label font
//   MDrawObjectMgrArrange.cpp    aligning, nudging and spacing the selection
//   MDrawObjectMgrUndo.cpp       undo records
//   MDrawObjectMgrMouse.cpp      hit tests, press, move and release, rubber band, Shift+click
//   MDrawObjectMgrDrag.cpp       dragging and rotating objects, and the note that they moved
//   MDrawObjectMgrKeys.cpp       the keys and the image frame's actions
// MDrawObjectMgrExt (the image program's own manager) refines the mouse and the selection.
#include "drawobj/MDrawObjectMgr.h"

#include "drawobj/ObjectView.h"

#include <algorithm>
#include <memory>
#include <utility>

IMPLEMENT_DYNCREATE(MDrawObjectMgr, MFactory)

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
