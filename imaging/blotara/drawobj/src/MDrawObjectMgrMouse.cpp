// MDrawObjectMgrMouse.cpp -- the manager as the editing tool of existing objects: hit testing,
// picking, dragging and reshaping, rubber-band selection, Shift+click, rotation, and the keys
// that walk, duplicate and delete.
#include "drawobj/ClipBoard.h"
#include "drawobj/MDrawObjectExt.h"
#include "drawobj/MDrawObjectMgr.h"
#include "drawobj/MGrid.h"
#include "drawobj/MText.h"
#include "drawobj/ObjectView.h"
#include "RectMath.h"

#include <core/MemoryStatus.h>
#include <ui/Gdi.h>
#include <ui/RegisteredMessage.h>
#include <ui/WaitCursor.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

using drawobj::overlaps;
using drawobj::united;

namespace {

MDrawObjectMgr::SyncFluorsPoster& syncFluorsPoster()
{
    static MDrawObjectMgr::SyncFluorsPoster poster;
    return poster;
}

/// The rectangle between two corners with left <= right and top <= bottom.
CRect between(CPoint a, CPoint b)
{
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

/// A device context of the view for the scope of one drawing step; null without a view or DC.
class ImageDC {
public:
    explicit ImageDC(ObjectView* view) : m_view(view), m_dc(view ? view->getImageDC() : nullptr) { }
    ~ImageDC()
    {
        if (m_dc)
            m_view->releaseImageDC(m_dc);
    }
    ImageDC(const ImageDC&) = delete;
    ImageDC& operator=(const ImageDC&) = delete;
    CDC* get() const { return m_dc; }

private:
    ObjectView* m_view;
    CDC* m_dc;
};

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

/// Draws the band rectangles between `anchor` and each corner by inverting the pixels.
void drawBand(CDC* dc, CPoint anchor, std::initializer_list<CPoint> corners)
{
    if (!dc)
        return;
    CPen pen(PS_DOT, 0, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    const int oldRop = dc->SetROP2(R2_NOT);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    for (CPoint corner : corners) {
        const CRect r = between(anchor, corner);
        dc->Rectangle(&r);
    }
    dc->SetBkMode(oldMode);
    dc->SetROP2(oldRop);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
    dc->SelectObject(oldPen);
}

} // namespace

MDrawObjectMgr::SyncFluorsPoster MDrawObjectMgr::setSyncFluorsPoster(SyncFluorsPoster poster)
{
    return std::exchange(syncFluorsPoster(), std::move(poster));
}

int MDrawObjectMgr::sendSyncFluors()
{
    static const UINT message = ui::registerWindowMessage("SyncFluors");
    if (const auto& poster = syncFluorsPoster())
        poster(message);
    return 1;
}

int MDrawObjectMgr::isNear(CPoint a, CPoint b) const
{
    return std::abs(a.x - b.x) < m_dragTolerance && std::abs(a.y - b.y) < m_dragTolerance;
}

bool MDrawObjectMgr::onLabel(MDrawObject& object, CPoint point)
{
    auto* labelled = dynamic_cast<MDrawObjectExt*>(&object);
    if (!labelled)
        return false;
    CRect r;
    labelled->getNameLabel()->getBoundingRect(r);
    if (r.PtInRect(point))
        return true;
    labelled->getCommentLabel()->getBoundingRect(r);
    return r.PtInRect(point);
}

MDrawObject* MDrawObjectMgr::hitTest(CPoint point)
{
    MDrawObject* candidate = nullptr;
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        MDrawObject* object = it->get();
        if (indexIn(object, m_excluded) >= 0)
            continue;
        const BOOL hit = object->hitTest(point);
        // Only a hit notes a handle; an object that refused the test may hold an old one.
        if (hit && object->getGrabbedPoint())
            return object;
        if (hit || onLabel(*object, point))
            candidate = object;
    }
    return candidate;
}

int MDrawObjectMgr::extendSelectionAt(CPoint point)
{
    return extendSelectionWith(hitTest(point));
}

bool MDrawObjectMgr::cursorImagePoint(CPoint& point) const
{
    const double zoom = m_view ? m_view->getZoom() : 0.0;
    CPoint screen;
    if (zoom <= 0.0 || !m_view->getCursorScreenPos(screen))
        return false;
    const CRect canvas = m_view->getCanvasScreenRect();
    const CSize size = m_view->getImageSize();
    point.x = std::clamp(static_cast<int>((screen.x - canvas.left) / zoom), 0, std::max(0, size.cx - 1));
    point.y = std::clamp(static_cast<int>((screen.y - canvas.top) / zoom), 0, std::max(0, size.cy - 1));
    return true;
}

// ---- press, move, release

int MDrawObjectMgr::lButtonDown(unsigned flags, CPoint point)
{
    m_lastTopLeft = m_topLeft;
    m_topLeft = point;
    m_downPoint = point;
    m_pendingPaints.clear();
    switch (m_state) {
    case 2:
    case 3: {
        OperationGuard guard(*this, 52);
        startRotation(point);
        break;
    }
    case 4:
        if (flags & kShiftKey) {
            hitTest(point);
        } else if (MDrawObject* object = hitTest(point)) {
            m_state = 1;
            startDrag(object, point);
        } else if (s_rectSelectionAdds) {
            selectObject(nullptr);
        }
        m_bandCorner = point;
        m_anchor = point;
        m_tracking = 1;
        break;
    default:
        break;
    }
    return m_tracking;
}

void MDrawObjectMgr::startDrag(MDrawObject* object, CPoint point)
{
    if (moveForbidden())
        return;
    m_dirtyRect = repaintRect(*object);
    object->getBoundingRect(m_dragStartBounds);
    m_tracking = 1;
    m_anchor = point;
    if (m_selection && indexIn(object, *m_selection) >= 0) {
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

int MDrawObjectMgr::mouseMove(unsigned flags, CPoint point)
{
    if (!m_tracking || !(flags & kLeftButton))
        return 0;
    switch (m_state) {
    case 1:
    case 6:
        dragObjects(point);
        return 1;
    case 3:
        rotateSelected(point);
        return 1;
    case 4:
        moveBand(point);
        return 1;
    default:
        return 0;
    }
}

void MDrawObjectMgr::moveBand(CPoint point)
{
    if (selectionLocked())
        return;
    {
        ImageDC dc(m_view);
        drawBand(dc.get(), m_anchor, {m_bandCorner, point});
    }
    m_bandCorner = point;
}

void MDrawObjectMgr::dragObjects(CPoint point)
{
    if (selectionLocked() || moveForbidden() || !m_tracking || isNear(point, m_anchor))
        return;
    if (m_selected && onLabel(*m_selected, point)) {
        m_state = 1;
        if (auto* grid = dynamic_cast<MGrid*>(m_selected))
            grid->setWholeObjectMode(1);
    }
    if (m_state == 1 && m_selected) {
        ImageDC dc(m_view);
        outline(dc.get(), m_selected);
        m_selected->dragTo(m_anchor, point);
        outline(dc.get(), m_selected);
        if (!liesWithin(*m_selected)) {
            outline(dc.get(), m_selected);
            m_selected->dragTo(point, m_anchor);
            outline(dc.get(), m_selected);
        }
    } else if (m_state == 6 && m_selection) {
        CRect image;
        getImageRect(image);
        CRect trial = m_dragStartBounds;
        trial.OffsetRect(point.x - m_anchor.x, point.y - m_anchor.y);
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
            m_dragStartBounds = trial;
        }
    }
    m_anchor = point;
}

int MDrawObjectMgr::lButtonUp(unsigned flags, CPoint point)
{
    if (!m_tracking)
        return 0;
    m_excluded.clear();
    bool handled = true;
    switch (m_state) {
    case 1:
    case 6:
        if (!selectionLocked()) {
            endDrag(point);
            m_state = 4;
            if (m_autoRefresh) {
                refreshViews();
                m_lastTopLeft = m_topLeft;
            }
        }
        break;
    case 2:
    case 3:
        endRotation(point);
        break;
    case 4:
        if (flags & kShiftKey)
            shiftRelease(point);
        else
            endBand(point);
        break;
    default:
        handled = false;
        break;
    }
    if (handled)
        m_tracking = 0;
    m_downPoint = CPoint(0, 0);
    // Paint what V added (objects deleted since then left the list already) and let it go.
    for (MDrawObject* object : std::exchange(m_pendingPaints, {}))
        drawObject(object);
    return 0;
}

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
            if (point != m_downPoint) {
                CRect before = m_dirtyRect;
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
            if (!isNear(point, m_anchor))
                dragObjects(point);
            CRect now;
            for (MDrawObject* object : *m_selection)
                now = united(now, repaintRect(*object));
            if (point != m_downPoint) {
                CRect before = m_dirtyRect;
                invalidateRect(before);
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

void MDrawObjectMgr::endBand(CPoint point)
{
    if (selectionLocked())
        return;
    {
        ImageDC dc(m_view);
        drawBand(dc.get(), m_anchor, {m_bandCorner});
    }
    const int selected = selectInRect(between(m_anchor, point));
    if (selected || Notifier::m_modified) {
        m_redraw = 1;
        if (m_autoRefresh)
            m_lastTopLeft = m_topLeft;
    }
}

void MDrawObjectMgr::shiftRelease(CPoint point)
{
    MDrawObject* object = point == m_anchor ? hitTest(point) : nullptr;
    CRect box;
    if (object)
        object->getBoundingRect(box);
    if (!object || !box.PtInRect(point)) {
        endBand(point);
        return;
    }
    if (!m_selection) {
        MDrawObject* single = m_selected;
        resetSelection();
        if (single) {
            m_selection->push_back(single);
            toggleSelectionMarks(single);
        }
    }
    if (indexIn(object, *m_selection) >= 0)
        std::erase(*m_selection, object);
    else
        m_selection->push_back(object);
    toggleSelectionMarks(object);
    m_redraw = 1;
    m_anchor = CPoint(0, 0);
    dropEmptySelection();
    if (m_autoRefresh)
        refreshViews();
}

// ---- rotation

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

void MDrawObjectMgr::rotateSelected(CPoint point)
{
    if ((m_flags & kNoRotate) || !m_tracking)
        return;
    if (m_selected) {
        BOOL turned = 0;
        {
            ImageDC dc(m_view);
            outline(dc.get(), m_selected);
            turned = m_selected->rotateByDrag(m_anchor, point);
            outline(dc.get(), m_selected);
            if (!turned)
                // An angle too small to turn by is kept, so that a slow drag adds up to a turn.
                return;
            if (!liesWithin(*m_selected)) {
                outline(dc.get(), m_selected);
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

int MDrawObjectMgr::lButtonDblClk(unsigned, CPoint point)
{
    return hitTest(point) ? 1 : 0;
}

// ---- keys

int MDrawObjectMgr::keyChar(unsigned character, unsigned repeat, unsigned flags)
{
    if (character == 9 && m_state == 1 && m_view) {
        for (unsigned i = 0; i < std::max(repeat, 1u); ++i) {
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
                m_selected = object;
                drawObject(object);
                startDrag(object, at);
            }
        }
        return 0;
    }
    if (flags & kRepeatedKey)
        return 0;
    if ((character == 'V' || character == 'v') && (m_state == 1 || m_state == 4 || m_state == 6)) {
        const std::size_t before = m_objects.size();
        if (copySelection()) {
            ClipBoard::setSource(nullptr);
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

// ---- actions of the image frame

void MDrawObjectMgr::doAction(unsigned action)
{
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
