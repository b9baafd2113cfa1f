// MDrawObjectMgrMouse.cpp -- the manager as the editing tool of existing objects: hit testing,
// press, move and release, the rubber band that selects what it meets, and Shift+click. m_state
// says what a press starts: 2 and 3 the rotation tool, 4 the select tool (a band, or a pick that
// turns into a drag), 1 dragging one object, 6 dragging the whole selection; the release ends
// what the press began.
#include "drawobj/MDrawObjectMgr.h"

#include "ImageDC.h"
#include "drawobj/MDrawObjectExt.h"
#include "drawobj/ObjectView.h"

#include <ui/Gdi.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

using drawobj::ImageDC;

namespace {

/// The rectangle between two corners with left <= right and top <= bottom.
CRect between(CPoint a, CPoint b)
{
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

/// Draws the band rectangles between `anchor` and each corner by inverting the pixels.
void drawBand(CDC* dc, CPoint anchor, std::initializer_list<CPoint> corners)
{
    if (!dc)
        return;
    CPen pen(PS_DOT, 0, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // Without the null brush, Rectangle would invert the whole interior and not just the outline.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    // Inverting twice restores the pixels, so drawing the same rectangle again wipes it; moveBand
    // and endBand rely on this.
    const int oldRop = dc->SetROP2(R2_NOT);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    for (CPoint corner : corners) {
        const CRect r = between(anchor, corner);
        dc->Rectangle(&r);
    }
    dc->SetBkMode(oldMode);
    dc->SetROP2(oldRop);
    // SelectStockObject returns the general CGdiObject, and the cast finds the type that
    // SelectObject needs to put the old brush back.
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
    // The local pen must be out of the device context before it is destroyed at the end of this
    // function.
    dc->SelectObject(oldPen);
}

} // namespace

// Tests each axis by itself and strictly: with a tolerance of 3, an offset of (2, 2) is near and
// (3, 0) is not. A tolerance of 0 makes even equal points not near.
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

// Walks from the end of the list. An object whose handle is grabbed wins at once; otherwise each
// further match replaces the candidate, so the match nearest the front of the list is returned. If
// objects 0, 1 and 2 all meet the point, the result is 0, but it is 1 if object 1 has a grabbed
// handle.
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

// Converts the cursor's screen position to image pixels and keeps it inside the image. At zoom 2
// with the canvas starting at x 100, screen x 150 gives 25, or 19 if the image is only 20 wide.
// Fails without a view, a positive zoom or a cursor position.
bool MDrawObjectMgr::cursorImagePoint(CPoint& point) const
{
    const double zoom = m_view ? m_view->getZoom() : 0.0;
    CPoint screen;
    if (zoom <= 0.0 || !m_view->getCursorScreenPos(screen))
        return false;
    const CRect canvas = m_view->getCanvasScreenRect();
    const CSize size = m_view->getImageSize();
    // The inner max keeps the upper bound from falling below 0 for an empty image, as std::clamp
    // requires.
    point.x = std::clamp(static_cast<int>((screen.x - canvas.left) / zoom), 0, std::max(0, size.cx - 1));
    point.y = std::clamp(static_cast<int>((screen.y - canvas.top) / zoom), 0, std::max(0, size.cy - 1));
    return true;
}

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
            // The result is not used: the call lets an object note a grabbed handle, while the
            // choice between click and band waits for shiftRelease.
            hitTest(point);
        } else if (MDrawObject* object = hitTest(point)) {
            // State 1 makes the following moves drag the object instead of stretching a band;
            // lButtonUp goes back to 4.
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
        // The first corner wipes the band drawn last and the second draws the new one.
        // m_bandCorner must then take the new point, or the next move would wipe the wrong
        // rectangle.
        drawBand(dc.get(), m_anchor, {m_bandCorner, point});
    }
    m_bandCorner = point;
}

int MDrawObjectMgr::lButtonUp(unsigned flags, CPoint point)
{
    if (!m_tracking)
        return 0;
    // Ends the Tab walk, so that the next press can hit the excluded objects again.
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

void MDrawObjectMgr::endBand(CPoint point)
{
    if (selectionLocked())
        return;
    {
        ImageDC dc(m_view);
        // Wipes the band at the corner where it was last drawn, which may differ from the release
        // point. A plain click gives an empty rectangle, for which selectInRect returns 0.
        drawBand(dc.get(), m_anchor, {m_bandCorner});
    }
    const int selected = selectInRect(between(m_anchor, point));
    if (selected || Notifier::m_modified) {
        m_redraw = 1;
        if (m_autoRefresh)
            m_lastTopLeft = m_topLeft;
    }
}

// Shift with a release exactly at the press point adds the object there to the selection or takes
// it out; anything else ends as a band. With A as the single pick, Shift+click on B gives the list
// {A, B}, and a further one on A leaves {B}.
void MDrawObjectMgr::shiftRelease(CPoint point)
{
    MDrawObject* object = point == m_anchor ? hitTest(point) : nullptr;
    CRect box;
    if (object)
        object->getBoundingRect(box);
    // hitTest also accepts a point on a label, which may lie outside the object's box; such a
    // click does not toggle the object.
    if (!object || !box.PtInRect(point)) {
        endBand(point);
        return;
    }
    if (!m_selection) {
        MDrawObject* single = m_selected;
        // Wipes the single pick's marks and creates the list, into which the pick then goes back
        // with its marks drawn again.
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
    // Taking out the last object must leave no list at all, since other methods test only whether
    // m_selection exists.
    dropEmptySelection();
    if (m_autoRefresh)
        refreshViews();
}

int MDrawObjectMgr::lButtonDblClk(unsigned, CPoint point)
{
    return hitTest(point) ? 1 : 0;
}
