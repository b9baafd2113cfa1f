// SelectTools.cpp -- the select tool and the multi-select band.
#include "tools/SelectTools.h"

#include "Inverting.h"

#include <drawobj/MDrawObjectMgr.h>

IMPLEMENT_DYNAMIC(SelectTool, Tool)
IMPLEMENT_DYNAMIC(GroupTool, Tool)

namespace {
/// The key flag of a key-down message whose key was already down.
constexpr unsigned kAutoRepeat = 0x4000;
} // namespace

SelectTool::SelectTool() : Tool("imageLineU", "imageLineD", "imageLineF") { }

GroupTool::GroupTool() : Tool("imageGroupU", "imageGroupD", "imageGroupF") { }

CRect GroupTool::band(CPoint corner) const
{
    return tools::between(m_start, corner);
}

int GroupTool::lButtonDown(unsigned, CPoint point)
{
    if (!m_manager)
        return 0;
    m_start = m_end = m_previousEnd = point;
    m_tracking = 1;
    return m_shiftMode;
}

int GroupTool::mouseMove(unsigned flags, CPoint point)
{
    if (!m_manager || (flags & MK_SHIFT) || !(flags & MK_LBUTTON) || !m_tracking)
        return 0;
    m_previousEnd = m_end;
    m_end = point;
    return 1;
}

int GroupTool::lButtonUp(unsigned flags, CPoint point)
{
    if (!m_manager || !m_tracking)
        return 0;
    m_tracking = 0;
    if ((flags & MK_SHIFT) && m_shiftMode) {
        m_manager->extendSelectionAt(point);
        return 1;
    }
    // The band on the canvas ends where it was last drawn; the repaint that follows removes that
    // figure, so `m_end` keeps it while the selection takes the release point.
    m_manager->selectInRect(band(point));
    return 1;
}

int GroupTool::keyDown(unsigned key, unsigned, unsigned flags)
{
    if (!m_manager || (flags & kAutoRepeat) || key != VK_SHIFT)
        return 0;
    m_shiftMode = 1;
    m_manager->resetSelection();
    return 1;
}

int GroupTool::keyUp(unsigned key, unsigned, unsigned)
{
    if (!m_manager || key != VK_SHIFT)
        return 0;
    m_shiftMode = 0;
    return 1;
}

void GroupTool::drawTracking(CDC* dc)
{
    CPen dashed(PS_DASH, 0, RGB(0, 0, 0));
    tools::InvertingScope invert(dc, &dashed);
    if (!m_tracking) {
        const CRect last = band(m_end);
        dc->Rectangle(&last);
        m_start = m_end = m_previousEnd = CPoint();
        return;
    }
    const CRect previous = band(m_previousEnd);
    const CRect current = band(m_end);
    dc->Rectangle(&previous);
    dc->Rectangle(&current);
}
