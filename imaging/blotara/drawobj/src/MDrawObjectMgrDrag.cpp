// MDrawObjectMgrDrag.cpp -- dragging and rotating objects with the mouse. While the button is down
// the objects follow the pointer but only their outlines are drawn, by inverting pixels, so that
// drawing an outline again wipes it; the release repaints what they left and what they cover. A
// step that would take an object out of the image is not taken. Objects moved over each other are
// announced to the main window ("SyncFluors").
#include "drawobj/MDrawObjectMgr.h"

#include "ImageDC.h"
#include "RectMath.h"
#include "drawobj/MGrid.h"
#include "drawobj/MText.h"

#include <ui/RegisteredMessage.h>

#include <utility>

using drawobj::ImageDC;
using drawobj::overlaps;
using drawobj::united;

namespace {

// One poster serves all managers. Being a local static, it is created at the first call, whatever
// the order in which other statics are set up.
MDrawObjectMgr::SyncFluorsPoster& syncFluorsPoster()
{
    static MDrawObjectMgr::SyncFluorsPoster poster;
    return poster;
}

/// Draws (and so, drawn again, erases) the outline of a dragged object.
void outline(CDC* dc, MDrawObject* object)
{
    if (dc)
        object->draw(dc, 0, 1);
}

bool isText(const MDrawObject* object)
{
    return dynamic_cast<const MText*>(object) != nullptr;
}

} // namespace

// Hands back the poster it replaces, so a caller can restore it later. An empty poster switches
// the announcements off.
MDrawObjectMgr::SyncFluorsPoster MDrawObjectMgr::setSyncFluorsPoster(SyncFluorsPoster poster)
{
    return std::exchange(syncFluorsPoster(), std::move(poster));
}

int MDrawObjectMgr::sendSyncFluors()
{
    // The message is registered at the first call and its number reused afterwards.
    static const UINT message = ui::registerWindowMessage("SyncFluors");
    if (const auto& poster = syncFluorsPoster())
        poster(message);
    return 1;
}

// Begins a drag at the pressed point; object must not be null. It records the place to be
// repainted at the release and the bounds that later steps are tested against. An object belonging
// to m_selection drags all of it along (state 6), any other becomes the selected one.
void MDrawObjectMgr::startDrag(MDrawObject* object, CPoint point)
{
    if (moveForbidden())
        return;
    m_dirtyRect = repaintRect(*object);
    object->getBoundingRect(m_dragStartBounds);
    m_tracking = 1;
    m_anchor = point;
    if (m_selection && indexIn(object, *m_selection) >= 0) {
        // The values for the single object are thrown away, and the rectangles are built up again
        // from nothing over all the selected objects.
        m_dirtyRect = CRect();
        m_dragStartBounds = CRect();
        for (MDrawObject* member : *m_selection) {
            m_dirtyRect = united(m_dirtyRect, repaintRect(*member));
            CRect box;
            member->getBoundingRect(box);
            m_dragStartBounds = united(m_dragStartBounds, box);
        }
        m_state = 6;
        if (m_autoRefresh)
            refreshViews();
    } else {
        selectObject(object);
        m_redraw = 1;
    }
}

// Handles one mouse step, measured from m_anchor, the last position dealt with. A step too near
// the anchor returns without moving it, so small movements add up until they count.
void MDrawObjectMgr::dragObjects(CPoint point)
{
    if (selectionLocked() || moveForbidden() || !m_tracking || isNear(point, m_anchor))
        return;
    // Touching the label turns the drag into a move of the object as a whole, state 1.
    if (m_selected && onLabel(*m_selected, point)) {
        m_state = 1;
        if (auto* grid = dynamic_cast<MGrid*>(m_selected))
            grid->setWholeObjectMode(1);
    }
    if (m_state == 1 && m_selected) {
        ImageDC dc(m_view);
        // Erase, move, draw: the first call must find the object exactly where its outline was
        // last drawn, or inverted pixels would stay behind.
        outline(dc.get(), m_selected);
        m_selected->dragTo(m_anchor, point);
        outline(dc.get(), m_selected);
        if (!liesWithin(*m_selected)) {
            outline(dc.get(), m_selected);
            // Dragging with the two points exchanged takes the step back, again between an erasing
            // and a drawing call.
            m_selected->dragTo(point, m_anchor);
            outline(dc.get(), m_selected);
        }
    } else if (m_state == 6 && m_selection) {
        CRect image;
        getImageRect(image);
        CRect trial = m_dragStartBounds;
        trial.OffsetRect(point.x - m_anchor.x, point.y - m_anchor.y);
        // The joined rectangle equals the image only if the moved bounds lie inside it. With an
        // image from 0 to 100, bounds of 90-95 moved by 8 become 98-103, the union reaches 103,
        // and the step is refused for the whole group, which keeps its arrangement.
        if (united(trial, image) == image) {
            ImageDC dc(m_view);
            const bool single = m_selection->size() == 1;
            for (MDrawObject* object : *m_selection) {
                outline(dc.get(), object);
                if (single)
                    object->dragTo(m_anchor, point);
                else
                    object->moveBy(m_anchor, point);
                outline(dc.get(), object);
            }
            // Kept up to date with each step taken, so despite its name it holds the present
            // bounds of the group, not those at the start.
            m_dragStartBounds = trial;
        }
    }
    // The anchor follows the pointer even when the step was refused; the next step is measured
    // from here.
    m_anchor = point;
}

// Applies the last step, then repaints the old and new places. m_dirtyRect still holds the area
// noted by startDrag, which is why it is cleared only at the end.
void MDrawObjectMgr::endDrag(CPoint point)
{
    if (!moveForbidden() && m_tracking) {
        if (m_selected && onLabel(*m_selected, point))
            m_state = 1;
        if (m_state == 1 && m_selected) {
            if (!isNear(point, m_anchor)) {
                m_selected->dragTo(m_anchor, point);
                // The last step is checked as every step of the drag is: nothing ends up outside.
                if (!liesWithin(*m_selected))
                    m_selected->dragTo(point, m_anchor);
            }
            CRect now;
            m_selected->getBoundingRect(now);
            // A release exactly at the press point counts as a plain click: nothing is repainted
            // or marked as modified.
            if (point != m_downPoint) {
                CRect before = m_dirtyRect;
                // Old and new places lying apart are repainted one by one. Where they overlap,
                // text gets one joined rectangle, while other objects are announced and then drawn
                // over the invalidated old place.
                if (!overlaps(now, m_dirtyRect)) {
                    invalidateRect(before);
                    if (isText(m_selected))
                        invalidateRect(now);
                    else
                        drawObject(m_selected);
                } else if (isText(m_selected)) {
                    CRect both = united(now, m_dirtyRect);
                    invalidateRect(both);
                } else {
                    sendSyncFluors();
                    invalidateRect(before);
                    drawObject(m_selected);
                }
                Notifier::m_modified = 1;
            }
        } else if (m_state == 6 && m_selection) {
            // The last step goes through dragObjects, so the group's test against the image
            // applies to it too.
            if (!isNear(point, m_anchor))
                dragObjects(point);
            CRect now;
            for (MDrawObject* object : *m_selection)
                now = united(now, repaintRect(*object));
            if (point != m_downPoint) {
                CRect before = m_dirtyRect;
                invalidateRect(before);
                // Announced only for a single object that is not text and still overlaps its old
                // place; a larger group moves without a notice.
                if (overlaps(now, m_dirtyRect) && m_selection->size() == 1 && !isText(m_selection->front()))
                    sendSyncFluors();
                for (MDrawObject* object : *m_selection) {
                    if (isText(object))
                        invalidateObject(object);
                    else
                        drawObject(object);
                }
                if (m_autoRefresh)
                    refreshViews();
                Notifier::m_modified = 1;
            }
        }
    }
    m_anchor = CPoint(0, 0);
    m_dirtyRect = CRect();
    m_dragStartBounds = CRect();
}

// A press that hits no object changes nothing. Otherwise the object's area is noted before it is
// selected, for endRotation to repaint.
void MDrawObjectMgr::startRotation(CPoint point)
{
    if (m_flags & kNoRotate)
        return;
    MDrawObject* object = hitTest(point);
    if (!object)
        return;
    m_tracking = 1;
    m_dirtyRect = repaintRect(*object);
    m_anchor = point;
    selectObject(object);
    object->setPivot(nullptr);
    ImageDC dc(m_view);
    if (dc.get())
        object->drawPivot(dc.get());
}

// Turns the object by the step from m_anchor to point, with its outline erased before and redrawn
// after.
void MDrawObjectMgr::rotateSelected(CPoint point)
{
    if ((m_flags & kNoRotate) || !m_tracking)
        return;
    if (m_selected) {
        BOOL turned = 0;
        {
            // The device context lives in this inner block so that it is let go before the views
            // are refreshed.
            ImageDC dc(m_view);
            outline(dc.get(), m_selected);
            turned = m_selected->rotateByDrag(m_anchor, point);
            outline(dc.get(), m_selected);
            if (!turned)
                // An angle too small to turn by is kept, so that a slow drag adds up to a turn.
                return;
            if (!liesWithin(*m_selected)) {
                outline(dc.get(), m_selected);
                // A turn that leaves the image is undone by the reverse step. The anchor still
                // moves on below, unlike after a turn that was too small.
                m_selected->rotateByDrag(point, m_anchor);
                outline(dc.get(), m_selected);
                turned = 0;
            }
        }
        if (turned && m_autoRefresh)
            refreshViews();
    }
    m_anchor = point;
}

// The old area is invalidated first and the object drawn last, in its final position. A release at
// the press point does not count as a modification.
void MDrawObjectMgr::endRotation(CPoint point)
{
    if (m_flags & kNoRotate)
        return;
    if (m_selected) {
        CRect before = m_dirtyRect;
        invalidateRect(before);
        // The rotation applied at the release keeps the object inside the image too.
        if (m_selected->rotateByDrag(m_anchor, point) && !liesWithin(*m_selected))
            m_selected->rotateByDrag(point, m_anchor);
        drawObject(m_selected);
        if (m_autoRefresh)
            refreshViews();
        m_anchor = CPoint(0, 0);
        if (point != m_downPoint)
            Notifier::m_modified = 1;
    }
    m_dirtyRect = CRect();
}
