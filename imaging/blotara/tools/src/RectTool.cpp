// RectTool.cpp -- the rectangle family's drag: press, drag with the optional square constraint
// (never past the image), release; and the rectangles and ellipses it makes.
#include "tools/DragTools.h"

#include "Inverting.h"

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MRect.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <cstdlib>
#include <memory>

// Runs the drag shared by rectangles, ellipses and the tools derived from them. Moves update m_end
// and m_previousEnd, drawTracking inverts the bands of both, and lButtonUp calls createObject,
// clears the points and passes the object to the manager. Subclasses replace the drawing and the
// creation. Shift makes the band square, and a squared corner is accepted only if it lies inside
// the image.
IMPLEMENT_DYNAMIC(RectTool, Tool)
IMPLEMENT_DYNAMIC(EllipseTool, RectTool)

RectTool::RectTool() : Tool("imageRectU", "imageRectD", "imageRectF") { }

// Cuts the longer side to the shorter one and keeps the direction of the drag. From (10,10), the
// point (50,30) has sides 40 and 20 and becomes (30,30).
CPoint RectTool::squared(CPoint p) const
{
    const int dx = std::abs(m_start.x - p.x);
    const int dy = std::abs(m_start.y - p.y);
    if (dy > dx)
        p.y = p.y <= m_start.y ? m_start.y - dx : m_start.y + dx;
    else
        p.x = p.x <= m_start.x ? m_start.x - dy : m_start.x + dy;
    return p;
}

// PtInRect leaves out the right and bottom edges, so x 100 is outside an image spanning 0 to 100.
// Callers must have checked m_manager.
bool RectTool::insideImage(CPoint point) const
{
    CRect image;
    m_manager->getImageRect(image);
    return image.PtInRect(point);
}

CRect RectTool::band(CPoint corner) const
{
    return tools::between(m_start, corner);
}

void RectTool::clearPoints()
{
    m_start = m_end = m_previousEnd = CPoint();
}

// Needs m_start and m_end still in place to repaint the band. The null result lets createObject
// return the call directly.
MDrawObject* RectTool::refuse(const char* message)
{
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    if (m_manager) {
        CRect r = band(m_end);
        m_manager->invalidateRect(r);
    }
    return nullptr;
}

int RectTool::lButtonDown(unsigned, CPoint point)
{
    if (!m_manager)
        return 0;
    m_start = m_end = m_previousEnd = point;
    m_tracking = 1;
    return 1;
}

int RectTool::mouseMove(unsigned flags, CPoint point)
{
    if (!m_manager || !(flags & MK_LBUTTON) || !m_tracking)
        return 0;
    m_previousEnd = m_end;
    if (flags & MK_SHIFT) {
        m_unconstrainedEnd = point;
        point = squared(point);
        // m_end stays, and m_previousEnd already equals it, so the next drawing inverts the same
        // band twice and the picture does not change.
        if (!insideImage(point))
            return 1;
    }
    m_end = point;
    return 1;
}

int RectTool::lButtonUp(unsigned flags, CPoint point)
{
    if (!m_manager || !m_tracking)
        return 0;
    // A drag without width or without height is dropped silently. Sizes of 1 or 2 pixels go on to
    // createObject, which explains the refusal.
    if (std::abs(point.x - m_start.x) < 1 || std::abs(point.y - m_start.y) < 1) {
        clearPoints();
        m_tracking = 0;
        return 1;
    }
    if (flags & MK_SHIFT) {
        point = squared(point);
        // Falls back to the last corner accepted during the drag.
        if (!insideImage(point))
            point = m_end;
    }
    m_end = point;
    // Comes before clearPoints because it reads the corners. Even when it returns null, the tool
    // is ready for the next press.
    std::unique_ptr<MDrawObject> object(createObject());
    clearPoints();
    m_tracking = 0;
    if (!object)
        return 0;
    MDrawObject* made = object.get();
    // A manager that refuses an object ends it, so only an accepted one may be reported.
    if (m_manager->addObject(std::move(object), 1) && m_owner)
        m_owner->doAction(1, made);
    return 1;
}

// Repeated messages of a held Shift are ignored, otherwise m_unconstrainedEnd would be overwritten
// with the squared corner.
int RectTool::keyDown(unsigned key, unsigned, unsigned)
{
    if (!m_manager || key != VK_SHIFT || !m_tracking || m_shiftConstrained)
        return 0;
    m_previousEnd = m_end;
    m_unconstrainedEnd = m_end;
    m_end = squared(m_end);
    // Shift then has no visible effect until the pointer moves, as the free corner stays.
    if (!insideImage(m_end))
        m_end = m_previousEnd;
    m_shiftConstrained = 1;
    return 1;
}

int RectTool::keyUp(unsigned key, unsigned, unsigned)
{
    if (!m_manager || !m_tracking)
        return 0;
    if (key == VK_SHIFT) {
        m_previousEnd = m_end;
        m_shiftConstrained = 0;
        m_end = m_unconstrainedEnd;
    }
    return 1;
}

void RectTool::drawTracking(CDC* dc)
{
    if (!m_tracking) {
        clearPoints();
        return;
    }
    tools::InvertingScope invert(dc);
    const CRect previous = band(m_previousEnd);
    const CRect current = band(m_end);
    dc->Rectangle(&previous);
    dc->Rectangle(&current);
}

MDrawObject* RectTool::createObject()
{
    ui::CWaitCursor wait;
    // A width of 2 is refused, 3 passes.
    if (std::abs(m_end.x - m_start.x) < 3)
        return refuse(kWidthMessage);
    if (std::abs(m_end.y - m_start.y) < 3)
        return refuse(kHeightMessage);
    auto* rect = new MRect(m_start, m_end);
    if (m_manager) {
        CRect r = band(m_end);
        m_manager->invalidateRect(r);
    }
    // This call with 0 comes before the manager has the object; lButtonUp makes the one with 1
    // after it is accepted.
    if (m_owner)
        m_owner->doAction(0, rect);
    return rect;
}

EllipseTool::EllipseTool()
{
    setUpImage("imageEllipseU");
    setDownImage("imageEllipseD");
    setFocusImage("imageEllipseF");
}

void EllipseTool::drawTracking(CDC* dc)
{
    if (!m_tracking) {
        clearPoints();
        return;
    }
    tools::InvertingScope invert(dc);
    const CRect previous = band(m_previousEnd);
    const CRect current = band(m_end);
    dc->Ellipse(&previous);
    dc->Ellipse(&current);
}

// Same size limits as the rectangle, but the owner is not called here; it hears of the ellipse
// only from lButtonUp.
MDrawObject* EllipseTool::createObject()
{
    ui::CWaitCursor wait;
    if (std::abs(m_end.x - m_start.x) < 3)
        return refuse(kWidthMessage);
    if (std::abs(m_end.y - m_start.y) < 3)
        return refuse(kHeightMessage);
    if (m_manager) {
        CRect r = band(m_end);
        m_manager->invalidateRect(r);
    }
    return new MEllipse(m_start, m_end);
}
