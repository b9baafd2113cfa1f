// MGridLine.cpp -- regular grids: cells and frame share one placement, so every move and rotation
// goes to each of them alike.
#include "drawobj/MGridLine.h"

#include "drawobj/ObjectArchive.h"
#include "GridRotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Draws a grid of equal rectangles inside one frame. The frame is the source of everything:
// buildCells derives the cells from its corners and placement, and the archive stores the frame
// but no cells. Moves and rotations go to frame and cells alike, so the cells need no rebuilding
// afterwards. The frame serves for bounds, drag outline and export, while normal drawing uses the
// cells.
IMPLEMENT_DYNCREATE(MGridLine, MSingle)

int& MGridLine::instanceCount()
{
    static int count = 0;
    return count;
}

// Uses the current count in the name without raising it, unlike the corner constructor.
MGridLine::MGridLine()
{
    m_lineWidth = 0;
    m_name = "RegularGrid" + threeDigits(instanceCount());
}

MGridLine::MGridLine(CPoint corner1, CPoint corner2, int columns, int rows)
    : m_frame(std::make_unique<MRect>(corner1, corner2))
{
    m_columns = std::clamp(columns, 1, kMaxDivisions);
    m_rows = std::clamp(rows, 1, kMaxDivisions);
    ++instanceCount();
    m_name = "RegularGrid" + threeDigits(instanceCount());
    m_lineWidth = 0;
    // Comes last because the cells take over the counts, pen and visibility set before.
    buildCells();
}

MGridLine::MGridLine(const MGridLine& source) : MSingle(source)
{
    // The cast is needed because the getters are not const. The cells are built anew from the
    // frame rather than copied.
    auto& other = const_cast<MGridLine&>(source);
    const int left = other.getLeft();
    const int top = other.getTop();
    m_frame->setRect(left, top, left + other.getWidth(), top + other.getHeight());
    buildCells();
}

MGridLine::~MGridLine() = default;

// Replaces all cells, so it has to run whenever frame or counts are set anew. Counts below 1 leave
// no cells.
void MGridLine::buildCells()
{
    m_cells.clear();
    if (m_columns < 1 || m_rows < 1)
        return;
    const CPoint a = m_frame->getCorner(0);
    const CPoint b = m_frame->getCorner(2);
    // Taking the smaller coordinates makes the order of the two opposite corners irrelevant. The
    // sums use long long because the distance between two int coordinates may not fit an int.
    const long long left = std::min(a.x, b.x);
    const long long top = std::min(a.y, b.y);
    // Whole-number division: a width of 100 in 3 columns gives cells 33 wide, the last one ending
    // at offset 99.
    const long long cw = std::llabs(static_cast<long long>(b.x) - a.x) / m_columns;
    const long long ch = std::llabs(static_cast<long long>(b.y) - a.y) / m_rows;
    auto at = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
    m_cells.reserve(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows));
    // Cells are stored column by column, so cell (i, j) has index i * m_rows + j; with 2 rows,
    // column 1 starts at index 2.
    for (int i = 0; i < m_columns; ++i)
        for (int j = 0; j < m_rows; ++j) {
            auto cell = std::make_unique<MRect>(CPoint(at(left + i * cw), at(top + j * ch)),
                                                CPoint(at(left + (i + 1) * cw), at(top + (j + 1) * ch)));
            cell->releaseAutoNumber();
            // The corners above are in the frame's local coordinates, so a cell needs the frame's
            // placement to land in the right spot of a turned grid.
            cell->setPlacement(m_frame->getCosine(), m_frame->getSine(), m_frame->getOffsetX(),
                               m_frame->getOffsetY());
            cell->setVisible(m_visible);
            cell->setPenSize(m_penSize);
            cell->setPenColor(m_penColor);
            cell->setShowName(0);
            m_cells.push_back(std::move(cell));
        }
}

void MGridLine::Serialize(drawobj::ObjectWriter& ar) const
{
    MDrawObjectExt::Serialize(ar);
    // The cells follow from the frame and the counts, so they are not written.
    ar.object(m_frame.get());
}

void MGridLine::Serialize(drawobj::ObjectReader& ar)
{
    // Records of the older schema were written without any data.
    if (ar.objectSchema() < kSchema)
        return;
    // Has to come first, as it brings the counts that are checked below.
    MDrawObjectExt::Serialize(ar);
    const std::size_t start = ar.offset();
    // An MRect is asked for by name; the static_cast further down relies on it.
    auto frame = ar.object("MRect");
    if (!frame)
        throw drawobj::ObjectFileError("a regular grid has no frame", start);
    // Checked before buildCells, which reserves room for columns times rows cells.
    if (m_columns < 1 || m_rows < 1 || m_columns > kMaxDivisions || m_rows > kMaxDivisions)
        throw drawobj::ObjectFileError("a regular grid of " + std::to_string(m_columns) + " x " +
                                           std::to_string(m_rows) + " cells cannot be made",
                                       start);
    m_frame.reset(static_cast<MRect*>(frame.release()));
    // The labels keep their stored places.
    buildCells();
}

void MGridLine::getBoundingRect(CRect& rect)
{
    if (!m_visible) {
        rect = CRect();
        return;
    }
    m_frame->getBoundingRect(rect);
}

// Asks the frame without looking at m_visible, so the area of a hidden grid can still be
// repainted.
void MGridLine::getInvalidRect(CRect& rect)
{
    m_frame->getBoundingRect(rect);
    rect.InflateRect(pen(), pen());
    joinShownLabels(rect);
}

// A drag shows just the inverted frame, which a second drawing erases again. The selected flag is
// not used, so no handles appear.
void MGridLine::draw(CDC* dc, BOOL, int dragOutline)
{
    if (!m_visible || !dc)
        return;
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    if (dragOutline) {
        const int rop = dc->SetROP2(R2_NOT);
        m_frame->draw(dc, 0, dragOutline);
        dc->SetROP2(rop);
    } else {
        CPen pen(PS_SOLID, m_penSize, m_penColor);
        CPen* oldPen = dc->SelectObject(&pen);
        for (auto& cell : m_cells)
            cell->draw(dc, 0, 0);
        placeLabels();
        // The local pen must be out of the DC before it is destroyed.
        dc->SelectObject(oldPen);
    }
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
}

// The grid is hit anywhere in its upright box, with no single line or cell picked. Right and
// bottom edges are outside: a box from 10 to 20 takes 10 but not 20.
BOOL MGridLine::hitTest(CPoint point)
{
    if (!m_visible || isLocked())
        return 0;
    CRect box;
    getBoundingRect(box);
    return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

std::string MGridLine::assignAutoName(ObjectNaming* manager)
{
    ++instanceCount();
    std::string name = "RegularGrid";
    makeUniqueName(name, manager, 1);
    setName(name);
    return name;
}

// The frame's own flag is left alone, since getInvalidRect goes on asking it for the area of a
// hidden grid.
BOOL MGridLine::setVisible(BOOL visible)
{
    const BOOL previous = MDrawObject::setVisible(visible);
    for (auto& cell : m_cells)
        cell->setVisible(visible);
    return previous;
}

void MGridLine::rotateDegreesAbout(double degrees, CPoint centre)
{
    if (!(m_flags & kNoRotate))
        rotateRadiansAbout(degrees * drawobj::kRadiansPerDegree, centre);
}

void MGridLine::rotateDegrees(double degrees)
{
    if (!(m_flags & kNoRotate))
        rotateRadiansAbout(degrees * drawobj::kRadiansPerDegree, m_pivot);
}

void MGridLine::rotateRadiansAbout(double radians, CPoint centre)
{
    // The negated >= also turns away NaN, for which every comparison is false.
    if ((m_flags & kNoRotate) || !(std::fabs(radians) >= drawobj::kMinGridRotation))
        return;
    for (auto& cell : m_cells)
        cell->rotateRadiansAbout(radians, centre);
    m_frame->rotateRadiansAbout(radians, centre);
    placeLabels();
}

void MGridLine::rotateRadians(double radians)
{
    if (!(m_flags & kNoRotate))
        rotateRadiansAbout(radians, m_pivot);
}

BOOL MGridLine::rotateByDrag(CPoint from, CPoint to)
{
    if (m_flags & kNoRotate)
        return 0;
    const double angle = angleBetween(from, to, m_pivot);
    // Small angles are refused here too, so that a return of 1 means the grid was turned.
    if (!(std::fabs(angle) >= drawobj::kMinGridRotation))
        return 0;
    rotateRadiansAbout(angle, m_pivot);
    return 1;
}

// Frame and cells take the same step, which keeps the cells in their places within the frame.
void MGridLine::moveBy(CPoint from, CPoint to)
{
    m_frame->dragTo(from, to);
    for (auto& cell : m_cells)
        cell->moveBy(from, to);
    placeLabels();
}

// A drag moves the grid and never reshapes it.
void MGridLine::dragTo(CPoint from, CPoint to)
{
    moveBy(from, to);
}

// The member is kept as well, because draw makes its pen from it and buildCells hands it to new
// cells.
void MGridLine::setPenSize(int size)
{
    m_penSize = size;
    for (auto& cell : m_cells)
        cell->setPenSize(size);
}

void MGridLine::setPenColor(COLORREF colour)
{
    m_penColor = colour;
    for (auto& cell : m_cells)
        cell->setPenColor(colour);
}

// The frame gets no pivot; the rotations here always pass it a centre.
void MGridLine::setPivot(const CPoint* pivot)
{
    MDrawObject::setPivot(pivot);
    for (auto& cell : m_cells)
        cell->setPivot(&m_pivot);
}

bool MGridLine::exportRecord(std::span<std::byte> record)
{
    const int columns = m_columns;
    const int rows = m_rows;
    // The record takes numbers of lines, so 3 x 2 cells are written as 4 and 3. The frame's points
    // are enough, as the even spacing gives the lines between them.
    m_columns = columns + 1;
    m_rows = rows + 1;
    const bool written = writeExportRecord(record, m_frame->getPoints());
    m_columns = columns;
    m_rows = rows;
    return written;
}
