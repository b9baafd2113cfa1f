// LineTool.cpp -- the line's press, drag with the optional angle snap, and release.
#include "tools/DragTools.h"

#include "Inverting.h"
#include "ToolPoints.h"
#include "tools/AngleSnap.h"

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MLine.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <cstdlib>
#include <memory>

// Tracks a line from press to release and hands the finished MLine to the manager. The handlers
// move m_end and keep the end before it in m_previousEnd, and drawTracking inverts both lines, so
// the old one vanishes as the new one appears. Shift snaps the end to a fixed direction, while
// m_unconstrainedEnd remembers the free one. Handlers return 0 for events they ignore.
IMPLEMENT_DYNAMIC(LineTool, Tool)

LineTool::LineTool() : Tool("imageLineU", "imageLineD", "imageLineF") { }

int LineTool::lButtonDown(unsigned, CPoint point)
{
    if (!m_manager || m_tracking)
        return 0;
    point = tools::onPixel(m_manager, point);
    m_start = m_end = m_previousEnd = point;
    m_tracking = 1;
    return 1;
}

int LineTool::mouseMove(unsigned flags, CPoint point)
{
    if (!m_manager || !(flags & MK_LBUTTON) || !m_tracking)
        return 0;
    point = tools::onPixel(m_manager, point);
    m_previousEnd = m_end;
    m_end = point;
    if (flags & MK_SHIFT) {
        // Kept so that keyUp can return to the pointer's real position, even after moves made with
        // Shift down.
        m_unconstrainedEnd = point;
        m_end = tools::snapAngle(m_start, point);
    }
    return 1;
}

int LineTool::lButtonUp(unsigned flags, CPoint point)
{
    if (!m_manager || !m_tracking)
        return 0;
    point = tools::onPixel(m_manager, point);
    // Only a release on the starting pixel is dropped without a message; a level line has no
    // height but still counts.
    if (std::abs(point.x - m_start.x) < 1 && std::abs(point.y - m_start.y) < 1) {
        m_tracking = 0;
        return 1;
    }
    // The release point has not gone through mouseMove, so it is snapped here as well.
    if (flags & MK_SHIFT)
        point = tools::snapAngle(m_start, point);
    m_end = point;
    m_manager->addObject(std::unique_ptr<MDrawObject>(createObject()), 1);
    // Cleared only after createObject has read the points.
    m_start = m_end = m_previousEnd = CPoint();
    m_tracking = 0;
    return 1;
}

// m_shiftConstrained turns away the repeated messages of a held key. A second pass would store the
// snapped end as the unconstrained one and lose the free position.
int LineTool::keyDown(unsigned key, unsigned, unsigned)
{
    if (!m_manager || key != VK_SHIFT || !m_tracking || m_shiftConstrained)
        return 0;
    m_previousEnd = m_end;
    m_unconstrainedEnd = m_end;
    m_end = tools::snapAngle(m_start, m_end);
    m_shiftConstrained = 1;
    return 1;
}

int LineTool::keyUp(unsigned key, unsigned, unsigned)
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

void LineTool::drawTracking(CDC* dc)
{
    if (!m_tracking) {
        m_start = m_end = m_previousEnd = CPoint();
        return;
    }
    tools::InvertingScope invert(dc);
    tools::line(dc, m_start, m_previousEnd);
    tools::line(dc, m_start, m_end);
}

MDrawObject* LineTool::createObject()
{
    ui::CWaitCursor wait;
    if (std::abs(m_end.x - m_start.x) < 1 && std::abs(m_end.y - m_start.y) < 1) {
        AfxMessageBox(kLengthMessage, MB_OK | MB_ICONEXCLAMATION);
        if (m_manager) {
            CRect r = tools::between(m_start, m_end);
            m_manager->invalidateRect(r);
        }
        return nullptr;
    }
    return new MLine(m_start, m_end);
}
