// PointTool.cpp -- point sets clicked one point at a time, and the polylines and polygons that
// add a rubber segment from the last vertex to the pointer.
#include "tools/ClickTools.h"

#include "Inverting.h"
#include "ToolPoints.h"
#include "tools/AngleSnap.h"

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MPoint.h>
#include <drawobj/MPolyline.h>
#include <ui/WaitCursor.h>

#include <memory>

// Collects vertices click by click and makes the shape on a double click. A press moves the state
// to Held, and the release stores a vertex and moves it to BetweenClicks; Idle means no shape is
// under way. The polyline and polygon tools also stretch a segment from m_segmentStart to m_end
// while the button is up. Drawing inverts pixels, so whatever was drawn is drawn once more to
// remove it.
IMPLEMENT_DYNAMIC(PointTool, Tool)
IMPLEMENT_DYNAMIC(PolylineTool, PointTool)
IMPLEMENT_DYNAMIC(PolygonTool, PolylineTool)

namespace {

void marker(CDC* dc, CPoint p)
{
    dc->Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
}

} // namespace

PointTool::PointTool() : Tool("imagePlineU", "imagePlineD", "imagePlineF") { }

CPoint PointTool::place(CPoint point) const
{
    return tools::onPixel(m_manager, point);
}

// Directions are measured from m_anchor, which lButtonUp sets to the previous point just before
// calling.
void PointTool::snapAngle(CPoint* point)
{
    *point = tools::snapAngle(m_anchor, *point);
}

// The press only changes the state; the position is taken at the release.
int PointTool::lButtonDown(unsigned, CPoint)
{
    if (!m_manager || m_state == Held)
        return 0;
    m_state = Held;
    return 1;
}

int PointTool::lButtonUp(unsigned flags, CPoint point)
{
    if (!m_manager || m_state != Held)
        return 0;
    point = place(point);
    // The first point has nothing to be measured from, so Shift leaves it where it was clicked.
    if (!m_points.empty()) {
        m_anchor = m_points.back();
        if (flags & MK_SHIFT)
            snapAngle(&point);
    }
    m_points.push_back(point);
    m_state = BetweenClicks;
    return 1;
}

// The press and release before this message have already stored the last point. The reset also
// drops points that were too few for a shape, and the release that follows finds the state Idle
// and is ignored.
int PointTool::lButtonDblClk(unsigned, CPoint)
{
    if (!m_manager || m_state == Idle)
        return 0;
    m_manager->addObject(std::unique_ptr<MDrawObject>(createObject()), 1);
    reset();
    return 1;
}

void PointTool::drawTracking(CDC* dc)
{
    if (m_points.empty())
        return;
    tools::InvertingScope invert(dc, nullptr, true);
    // While clicking, only the newest marker is drawn, as the earlier ones are already on the
    // canvas. Idle goes over all of them, which eraseTracking uses to remove them.
    if (m_state == Idle)
        for (CPoint p : m_points)
            marker(dc, p);
    else
        marker(dc, m_points.back());
}

void PointTool::eraseTracking(CDC* dc)
{
    // Set first so that drawTracking takes its Idle branch; reset must wait, since it empties the
    // list being drawn.
    m_state = Idle;
    drawTracking(dc);
    reset();
}

void PointTool::reset()
{
    m_state = Idle;
    m_points.clear();
}

MDrawObject* PointTool::createObject()
{
    ui::CWaitCursor wait;
    if (m_points.empty())
        return nullptr;
    // The list points into m_points, so the object has to be built before reset clears them.
    auto* object = new MPoint(tools::pointers(m_points));
    reset();
    return object;
}

PolylineTool::PolylineTool() = default;

void PolylineTool::snapAngle(CPoint* point)
{
    *point = tools::snapAngle(m_segmentStart, *point);
}

int PolylineTool::lButtonDown(unsigned flags, CPoint point)
{
    if (!m_manager)
        return 0;
    point = place(point);
    if (flags & MK_SHIFT) {
        m_unconstrainedEnd = point;
        // Snapped before the switch below moves m_segmentStart, so the direction is that of the
        // segment now ending. In Idle there is no segment yet.
        if (m_state != Idle)
            snapAngle(&point);
    }
    switch (m_state) {
    case Idle:
        m_previousEnd = m_end = m_segmentStart = point;
        m_state = Held;
        return 1;
    case BetweenClicks:
        m_previousEnd = m_end;
        // The free end becomes the start of the next segment. After a move to the same spot,
        // m_segmentStart, m_previousEnd and m_end are equal, so the finished segment is not
        // inverted again and stays visible.
        m_segmentStart = m_end;
        m_end = point;
        m_state = Held;
        return 1;
    default:
        return 0;
    }
}

int PolylineTool::lButtonUp(unsigned, CPoint)
{
    if (!m_manager || m_state != Held)
        return 0;
    // Stores the end fixed by the press; where the button is released does not matter.
    m_points.push_back(m_end);
    m_state = BetweenClicks;
    return 1;
}

int PolylineTool::mouseMove(unsigned flags, CPoint point)
{
    if (!m_manager || (flags & MK_LBUTTON) || m_state != BetweenClicks)
        return 0;
    point = place(point);
    m_previousEnd = m_end;
    if (flags & MK_SHIFT) {
        m_unconstrainedEnd = point;
        snapAngle(&point);
    }
    m_end = point;
    return 1;
}

int PolylineTool::keyDown(unsigned key, unsigned, unsigned)
{
    if (!m_manager || key != VK_SHIFT || m_state != BetweenClicks)
        return 0;
    m_previousEnd = m_end;
    m_unconstrainedEnd = m_end;
    snapAngle(&m_end);
    return 1;
}

int PolylineTool::keyUp(unsigned key, unsigned, unsigned)
{
    if (!m_manager || key != VK_SHIFT || m_state != BetweenClicks)
        return 0;
    m_previousEnd = m_end;
    m_end = m_unconstrainedEnd;
    return 1;
}

void PolylineTool::drawPath(CDC* dc) const
{
    if (m_points.size() > 1)
        dc->Polyline(m_points.data(), static_cast<int>(m_points.size()));
}

void PolylineTool::drawTracking(CDC* dc)
{
    tools::InvertingScope invert(dc);
    if (m_state == Idle) {
        drawPath(dc);
        return;
    }
    tools::line(dc, m_segmentStart, m_previousEnd);
    tools::line(dc, m_segmentStart, m_end);
}

// Removes the stored path and then the free segment, which is not yet part of m_points. The points
// are cleared only after both are drawn.
void PolylineTool::eraseTracking(CDC* dc)
{
    {
        tools::InvertingScope invert(dc);
        drawPath(dc);
        if (m_state == BetweenClicks)
            tools::line(dc, m_segmentStart, m_end);
    }
    reset();
}

void PolylineTool::reset()
{
    PointTool::reset();
    m_segmentStart = m_end = m_previousEnd = CPoint();
}

MDrawObject* PolylineTool::createObject()
{
    ui::CWaitCursor wait;
    // A lone double click stores one point and ends here. The points are left for lButtonDblClk to
    // reset.
    if (m_points.size() < 2)
        return nullptr;
    return new MPolyline(tools::pointers(m_points));
}

PolygonTool::PolygonTool()
{
    setUpImage("imagePgonU");
    setDownImage("imagePgonD");
    setFocusImage("imagePgonF");
}

MDrawObject* PolygonTool::createObject()
{
    ui::CWaitCursor wait;
    if (m_points.size() >= 3) {
        auto* object = new MPolygon(tools::pointers(m_points));
        reset();
        return object;
    }
    if (m_points.size() == 2 && m_manager) {
        // The one segment drawn so far is no shape; paint it away.
        CRect r = tools::between(m_points[0], m_points[1]);
        // A level or upright segment gives a rectangle without area: (20,20) to (80,20) has no
        // height until it grows to 19,19,81,21.
        r.InflateRect(1, 1);
        m_manager->invalidateRect(r);
    }
    return nullptr;
}
