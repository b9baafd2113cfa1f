// GridTool.cpp -- grids and regular grids: the preview of their cells while dragging, and the
// smallest sizes that leave every cell two pixels (regular grids one more).
#include "tools/DragTools.h"

#include "Inverting.h"

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MGrid.h>
#include <drawobj/MGridLine.h>
#include <ui/WaitCursor.h>

#include <cstdlib>

// Draws a grid while it is dragged out and builds the grid object on release. Both classes take
// their mouse and key handling from RectTool, which keeps m_start, m_end and m_previousEnd up to
// date and calls createObject from lButtonUp. Column and row counts are read from MGrid's defaults
// for the preview and again for the object.
IMPLEMENT_DYNAMIC(GridTool, RectTool)
IMPLEMENT_DYNAMIC(RegGridTool, GridTool)

GridTool::GridTool()
{
    setUpImage("imageGridU");
    setDownImage("imageGridD");
    setFocusImage("imageGridF");
}

// The steps are signed, so the corner may lie on either side of m_start. From x 10 to 110 with 4
// columns the step is 25 and the inner lines fall at 35, 60 and 85; the outer edges are left to
// the caller's rectangle.
void GridTool::drawCellLines(CDC* dc, CPoint corner) const
{
    const int columns = MGrid::defaultColumns();
    const int rows = MGrid::defaultRows();
    // Keeps the divisions below from a zero count.
    if (columns < 1 || rows < 1)
        return;
    const double stepX = static_cast<double>(corner.x - m_start.x) / columns;
    const double stepY = static_cast<double>(corner.y - m_start.y) / rows;
    for (int i = 1; i < columns; ++i) {
        const int x = m_start.x + static_cast<int>(i * stepX + 0.5);
        tools::line(dc, CPoint(x, m_start.y), CPoint(x, corner.y));
    }
    for (int j = 1; j < rows; ++j) {
        const int y = m_start.y + static_cast<int>(j * stepY + 0.5);
        tools::line(dc, CPoint(m_start.x, y), CPoint(corner.x, y));
    }
}

void GridTool::drawTracking(CDC* dc)
{
    if (!m_tracking) {
        clearPoints();
        return;
    }
    tools::InvertingScope invert(dc);
    const CRect previous = band(m_previousEnd);
    const CRect current = band(m_end);
    // Inverting the previous figure again removes it, so outline and cell lines must both be drawn
    // for each of the two corners.
    dc->Rectangle(&previous);
    dc->Rectangle(&current);
    drawCellLines(dc, m_previousEnd);
    drawCellLines(dc, m_end);
}

MDrawObject* GridTool::createObject()
{
    ui::CWaitCursor wait;
    const int columns = MGrid::defaultColumns();
    const int rows = MGrid::defaultRows();
    const char* refusal = nullptr;
    // With 4 columns a width of 7 is refused and 8 passes. Width is tested first, so a drag too
    // small both ways gives one message.
    if (std::abs(m_end.x - m_start.x) < 2 * columns)
        refusal = kWidthMessage;
    else if (std::abs(m_end.y - m_start.y) < 2 * rows)
        refusal = kHeightMessage;
    if (refusal) {
        // Must come before clearPoints, because refuse repaints the band that still runs to m_end.
        refuse(refusal);
        clearPoints();
        return nullptr;
    }
    const CRect r = band(m_end);
    return new MGrid(r.TopLeft(), r.BottomRight(), columns, rows, nullptr);
}

RegGridTool::RegGridTool() = default;

MDrawObject* RegGridTool::createObject()
{
    ui::CWaitCursor wait;
    const int columns = MGrid::defaultColumns();
    const int rows = MGrid::defaultRows();
    const char* refusal = nullptr;
    // With 4 columns this asks for at least 9 pixels.
    if (std::abs(m_end.x - m_start.x) < 2 * columns + 1)
        refusal = kWidthMessage;
    else if (std::abs(m_end.y - m_start.y) < 2 * rows + 1)
        refusal = kHeightMessage;
    if (refusal) {
        refuse(refusal);
        clearPoints();
        return nullptr;
    }
    return new MGridLine(m_start, m_end, columns, rows);
}
