// FreehandTool.cpp -- curves and regions traced with the button held.
#include "tools/TraceTools.h"

#include "Inverting.h"
#include "ToolPoints.h"

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MPolyline.h>
#include <ui/WaitCursor.h>

#include <memory>

// Collects pointer positions from press to release and hands the manager an open curve or, through
// RegionTool's createObject(), a closed one. The points outlive the release: they stay until
// drawTracking() runs with no trace going on, or until reset() is called.
IMPLEMENT_DYNAMIC(FreehandTool, Tool)
IMPLEMENT_DYNAMIC(RegionTool, FreehandTool)

FreehandTool::FreehandTool() : Tool("imageFreehandU", "imageFreehandD", "imageFreehandF") { }

int FreehandTool::lButtonDown(unsigned, CPoint point)
{
    if (!m_manager || m_state)
        return 0;
    // Appends without clearing, so the previous trace has to be emptied before a new press.
    m_points.push_back(point);
    m_previousPoint = m_lastPoint = point;
    m_state = 1;
    return 1;
}

int FreehandTool::mouseMove(unsigned flags, CPoint point)
{
    // Any other button or key held (Shift among them) pauses the trace.
    if (!m_manager || flags != MK_LBUTTON || !m_state)
        return 0;
    m_points.push_back(point);
    // Must come before m_lastPoint is overwritten, or the newest segment would have no length.
    m_previousPoint = m_lastPoint;
    m_lastPoint = point;
    return 1;
}

int FreehandTool::lButtonUp(unsigned, CPoint)
{
    if (!m_manager || !m_state)
        return 0;
    // A click without movement leaves one point, so createObject() returns null and an empty
    // pointer is passed on.
    m_manager->addObject(std::unique_ptr<MDrawObject>(createObject()), 1);
    m_state = 0;
    return 1;
}

void FreehandTool::drawTracking(CDC* dc)
{
    if (!m_state) {
        reset();
        return;
    }
    tools::InvertingScope invert(dc);
    tools::line(dc, m_previousPoint, m_lastPoint);
}

void FreehandTool::reset()
{
    m_previousPoint = m_lastPoint = CPoint();
    m_state = 0;
    m_points.clear();
}

MDrawObject* FreehandTool::createObject()
{
    ui::CWaitCursor wait;
    if (m_points.size() < 2)
        return nullptr;
    return new MFreehand(tools::pointers(m_points));
}

RegionTool::RegionTool()
{
    setUpImage("imageRegionU");
    setDownImage("imageRegionD");
    setFocusImage("imageRegionF");
}

MDrawObject* RegionTool::createObject()
{
    ui::CWaitCursor wait;
    if (m_points.size() < 2)
        return nullptr;
    return new MCloseFreehand(tools::pointers(m_points));
}
