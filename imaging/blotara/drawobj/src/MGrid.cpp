// MGrid.cpp -- deformable grids: every move goes to all lines alike; bending a line or a vertex is
// copied to the crossing lines at once.
#include "drawobj/MGrid.h"

#include "drawobj/ObjectArchive.h"
#include "GridRotation.h"

#include <ui/KeyState.h>
#include <ui/Types.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// Keeps a deformable lattice as two families of polylines, in which vertex j of column line i and
// vertex i of row line j are the same crossing. hitTest stores which line of each family lies
// under the point, or that the whole grid is meant; dragTo, insertAt and removeAt work on that
// stored pick and carry the change into the other family. Vertices pass between the families as
// raw local coordinates, so all lines must share one placement, which is why moves and rotations
// go to every line with the same arguments. The archive holds the column lines alone, and the row
// lines are rebuilt from them.
IMPLEMENT_DYNCREATE(MGrid, MSingle)

namespace {

// Bounds the two program-wide defaults; the corner constructor raises its counts to at least 1 but
// applies no upper limit.
constexpr int kMaxDefault = 999;

// A function-local static is initialised on first use, so the default is ready even when it is
// asked for during static initialisation.
int& defaultRowsValue()
{
    static int rows = 3;
    return rows;
}

int& defaultColumnsValue()
{
    static int columns = 3;
    return columns;
}

// The last four tests make an empty rectangle meet nothing: one with left = right = 5 passes the
// first two tests against 0..10 but fails a.left < a.right.
bool meets(const CRect& a, const CRect& b)
{
    // Rectangles that only touch do not meet.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom && a.left < a.right &&
           a.top < a.bottom && b.left < b.right && b.top < b.bottom;
}

} // namespace

// Raised by the corner constructor and by assignAutoName; the default and copy constructors leave
// it as it is.
int& MGrid::instanceCount()
{
    static int count = 0;
    return count;
}

// Out-of-range values are pulled to the nearest limit: 0 becomes 1 and 5000 becomes 999.
void MGrid::setDefaultRows(int rows)
{
    defaultRowsValue() = std::clamp(rows, 1, kMaxDefault);
}

void MGrid::setDefaultColumns(int columns)
{
    defaultColumnsValue() = std::clamp(columns, 1, kMaxDefault);
}

int MGrid::defaultRows()
{
    return defaultRowsValue();
}

int MGrid::defaultColumns()
{
    return defaultColumnsValue();
}

// The lines are parts of the grid, so their own names stay hidden and only the grid's labels show.
std::unique_ptr<MPolyline> MGrid::newLine()
{
    auto line = std::make_unique<MPolyline>();
    line->setShowName(0);
    line->setLineWidth(0);
    return line;
}

// Leaves the grid without lines until Serialize reads them, so methods that can run before that
// must cope with empty line lists.
MGrid::MGrid()
{
    m_lineWidth = 0;
}

MGrid::MGrid(CPoint corner1, CPoint corner2, int columns, int rows, ObjectNaming* manager)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    m_columns = columns;
    m_rows = rows;
    ++instanceCount();
    std::string name;
    // Without a manager to compare names with, the name comes from the running count raised just
    // above.
    if (manager)
        makeUniqueName(name, manager, 1);
    else
        name = threeDigits(instanceCount());
    // A grid of n columns needs n + 1 column lines, and the same holds for rows.
    for (int i = 0; i <= columns; ++i)
        m_columnLines.push_back(newLine());
    for (int j = 0; j <= rows; ++j)
        m_rowLines.push_back(newLine());
    const int left = std::min(corner1.x, corner2.x);
    const int top = std::min(corner1.y, corner2.y);
    // Converting to double before subtracting keeps corners that lie far apart from overflowing
    // int.
    const double dx = std::abs(double(corner1.x) - corner2.x) / columns;
    const double dy = std::abs(double(corner1.y) - corner2.y) / rows;
    // Rows run outside and columns inside, so each column line receives its vertices from top to
    // bottom and each row line from left to right; the shared indexing rests on this. Rounding is
    // done per vertex and does not add up: a width of 10 in 3 columns gives x offsets 0, 3, 7 and
    // 10.
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const CPoint v(left + static_cast<int>(i * dx + 0.5), top + static_cast<int>(j * dy + 0.5));
            m_columnLines[static_cast<std::size_t>(i)]->addPoint(v);
            m_rowLines[static_cast<std::size_t>(j)]->addPoint(v);
        }
    m_lineWidth = 0;
    setName(name);
    placeLabels();
}

// Copies the column lines deeply and derives the row lines from them. rebuildRowLines counts with
// m_rows, so that must already be set by the MSingle part.
MGrid::MGrid(const MGrid& source) : MSingle(source)
{
    for (const auto& line : source.m_columnLines) {
        auto copy = std::make_unique<MPolyline>(*line);
        copy->setShowName(0);
        m_columnLines.push_back(std::move(copy));
    }
    rebuildRowLines();
    setName(m_name);
    placeLabels();
}

MGrid::~MGrid() = default;

void MGrid::rebuildRowLines()
{
    m_rowLines.clear();
    // The old row lines are gone, so an index into them may no longer be used.
    m_pickedRow = -1;
    if (m_columnLines.empty())
        return;
    // The template keeps the attributes of column line 0 (placement, pen, colour), not its vertices.
    MPolyline templ(*m_columnLines.front());
    // Removes the first vertex until removePoint reports that none is left.
    while (templ.removePoint(0)) { }
    for (int j = 0; j <= m_rows; ++j) {
        auto row = std::make_unique<MPolyline>(templ);
        row->setShowName(0);
        m_rowLines.push_back(std::move(row));
    }
    // Going through the columns in order appends vertex i to every row line in turn i. A column
    // with fewer vertices than there are row lines is read only as far as it goes.
    for (auto& column : m_columnLines) {
        const PointList vertices = column->getPoints();
        for (std::size_t j = 0; j < m_rowLines.size() && j < vertices.size(); ++j)
            m_rowLines[j]->addPoint(*vertices[j]);
    }
}

// getPoints hands out pointers to a line's own vertices, so the assignment changes the row lines
// in place. The column lines win wherever the families differ.
void MGrid::copyColumnsToRows()
{
    for (std::size_t i = 0; i < m_columnLines.size(); ++i) {
        const PointList column = m_columnLines[i]->getPoints();
        for (std::size_t j = 0; j < column.size() && j < m_rowLines.size(); ++j) {
            const PointList row = m_rowLines[j]->getPoints();
            if (i < row.size())
                *row[i] = *column[j];
        }
    }
}

// The reverse of copyColumnsToRows: here the row lines win, so it may run only after pending
// column changes have reached the rows.
void MGrid::copyRowsToColumns()
{
    for (std::size_t j = 0; j < m_rowLines.size(); ++j) {
        const PointList row = m_rowLines[j]->getPoints();
        for (std::size_t i = 0; i < row.size() && i < m_columnLines.size(); ++i) {
            const PointList column = m_columnLines[i]->getPoints();
            if (j < column.size())
                *column[j] = *row[i];
        }
    }
}

// The reader takes the parts in this same order: base data first, which includes the counts it
// checks against, then the column lines.
void MGrid::Serialize(drawobj::ObjectWriter& ar) const
{
    MDrawObjectExt::Serialize(ar);
    std::vector<const MDrawObject*> lines;
    for (const auto& line : m_columnLines)
        lines.push_back(line.get());
    ar.objectArray(lines);
}

void MGrid::Serialize(drawobj::ObjectReader& ar)
{
    MDrawObjectExt::Serialize(ar);
    const std::size_t start = ar.offset();
    // Without an array the reader returns early and the lines stay as they were.
    auto lines = ar.memberArray();
    if (!lines)
        return;
    // The row lines are derived from the column lines; a record whose lines do not match its
    // columns and rows would make them read past the lines' ends.
    auto refuse = [&](const std::string& what) { throw drawobj::ObjectFileError(what, start); };
    if (m_columns < 1 || m_rows < 1)
        refuse("a grid needs at least one column and one row, not " + std::to_string(m_columns) + " x " +
               std::to_string(m_rows));
    // Adding 1 in 64 bits keeps the largest int count from overflowing.
    if (lines->size() != std::uint64_t(m_columns) + 1)
        refuse("a grid of " + std::to_string(m_columns) + " columns holds " + std::to_string(lines->size()) +
               " column lines");
    m_columnLines.clear();
    for (auto& object : *lines) {
        // The static_cast below does no check of its own, so the type has to be tested before it.
        if (object->getType() != 1004)
            refuse("a grid's column line is a " + object->getTypeName() + ", not a polyline");
        // A grid of 4 rows needs 5 vertices in every column line, one for each row line.
        if (object->getPoints().size() != std::uint64_t(m_rows) + 1)
            refuse("a column line of a grid of " + std::to_string(m_rows) + " rows holds " +
                   std::to_string(object->getPoints().size()) + " vertices");
        m_columnLines.push_back(std::unique_ptr<MPolyline>(static_cast<MPolyline*>(object.release())));
    }
    rebuildRowLines();
}

// Column lines are enough, since every crossing lies on one of them. Vertices are converted to
// image coordinates before they are joined.
CRect MGrid::latticeBox() const
{
    CRect box;
    bool first = true;
    for (const auto& line : m_columnLines) {
        const PointList vertices = line->getPoints();
        for (const CPoint* v : vertices) {
            // The flag tells takeIn that the box holds no vertex yet.
            takeIn(box, line->localToImage(*v), first);
            first = false;
        }
    }
    widenEmpty(box);
    return box;
}

void MGrid::getBoundingRect(CRect& rect)
{
    rect = m_visible && !m_columnLines.empty() ? latticeBox() : CRect();
}

// Does not look at m_visible, unlike getBoundingRect, so a hidden grid still reports the area it
// covered and can be wiped from the screen.
void MGrid::getInvalidRect(CRect& rect)
{
    if (m_columnLines.empty()) {
        rect = CRect();
        return;
    }
    rect = latticeBox();
    // Lines are drawn with a pen of some width and reach beyond their vertices, so the box grows
    // on each side.
    rect.InflateRect(pen(), pen());
    joinShownLabels(rect);
}

// Counts crossings, not cells: 3 columns and 3 rows give 4 x 4 = 16.
int MGrid::getPointCount()
{
    return static_cast<int>((std::int64_t(m_columns) + 1) * (std::int64_t(m_rows) + 1));
}

void MGrid::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc || m_columnLines.empty())
        return;
    // R2_NOT inverts the pixels, so the handles show on any background. They are drawn before the
    // null brush is selected and are filled with the brush the DC holds.
    if (selected && !dc->IsPrinting()) {
        const int rop = dc->SetROP2(R2_NOT);
        CRect box;
        getBoundingRect(box);
        CRect h;
        for (CPoint corner :
             {box.TopLeft(), CPoint(box.right, box.top), box.BottomRight(), CPoint(box.left, box.bottom)}) {
            handleRect(h, corner);
            dc->Rectangle(&h);
        }
        dc->SetROP2(rop);
    }
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    // Inverting makes a second drawing of the same outline erase the first. What is outlined is
    // what the drag changes: a bent column also bends all the rows it crosses, so they are drawn
    // with it.
    if (dragOutline) {
        const int rop = dc->SetROP2(R2_NOT);
        const bool column = m_pickedColumn >= 0;
        const bool row = m_pickedRow >= 0;
        auto outline = [&](MPolyline& line) { line.draw(dc, 0, 1); };
        if (!m_wholeObjectMode && column && !row) {
            outline(*m_columnLines[static_cast<std::size_t>(m_pickedColumn)]);
            for (auto& line : m_rowLines)
                outline(*line);
        } else if (!m_wholeObjectMode && row && !column) {
            outline(*m_rowLines[static_cast<std::size_t>(m_pickedRow)]);
            for (auto& line : m_columnLines)
                outline(*line);
        } else if (!m_wholeObjectMode && row && column) {
            // A pick of both families means the point is on a crossing, and only the two lines
            // through it are outlined.
            outline(*m_columnLines[static_cast<std::size_t>(m_pickedColumn)]);
            outline(*m_rowLines[static_cast<std::size_t>(m_pickedRow)]);
        } else {
            forEachLine(outline);
        }
        dc->SetROP2(rop);
    } else {
        CPen pen(PS_SOLID, m_penSize, m_penColor);
        CPen* oldPen = dc->SelectObject(&pen);
        forEachLine([&](MPolyline& line) { line.draw(dc, 0, 0); });
        placeLabels();
        // The local pen must leave the DC before its destructor runs, as GDI objects may not be
        // deleted while selected.
        dc->SelectObject(oldPen);
    }
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
}

// Records the pick for the later drag, insertion or removal. Both families are searched, so a
// point on a crossing picks one line of each, and within a family the lowest index wins.
BOOL MGrid::hitTest(CPoint point)
{
    // Cleared before the early return, so that a failed test leaves no old pick behind.
    m_pickedColumn = -1;
    m_pickedRow = -1;
    m_grabbedPoint = nullptr;
    m_wholeObjectMode = ui::isKeyDown(VK_SHIFT) ? 1 : 0;
    if (!m_visible || isLocked())
        return 0;
    // The owner hears of the click before the lines are tested, so also when the point then misses
    // the grid.
    if (m_owner)
        m_owner->lButtonDown(1, point);
    for (std::size_t i = 0; i < m_columnLines.size(); ++i)
        if (m_columnLines[i]->hitTest(point)) {
            m_pickedColumn = static_cast<int>(i);
            break;
        }
    for (std::size_t j = 0; j < m_rowLines.size(); ++j)
        if (m_rowLines[j]->hitTest(point)) {
            m_pickedRow = static_cast<int>(j);
            break;
        }
    if (m_pickedColumn >= 0 || m_pickedRow >= 0)
        return 1;
    CRect box;
    getBoundingRect(box);
    // Reached only when no line was hit, and replaces the Shift setting: a point inside the box
    // picks the whole grid, one outside turns whole-object mode off. On a line, Shift decides.
    m_wholeObjectMode =
        point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
    return m_wholeObjectMode;
}

std::string MGrid::assignAutoName(ObjectNaming* manager)
{
    ++instanceCount();
    std::string name = "Grid";
    makeUniqueName(name, manager, 1);
    setName(name);
    return name;
}

// The lines carry visible flags of their own, which must follow the grid's.
BOOL MGrid::setVisible(BOOL visible)
{
    const BOOL previous = MDrawObject::setVisible(visible);
    forEachLine([&](MPolyline& line) { line.setVisible(visible); });
    return previous;
}

void MGrid::rotateDegreesAbout(double degrees, CPoint centre)
{
    if (!(m_flags & kNoRotate))
        rotateRadiansAbout(degrees * drawobj::kRadiansPerDegree, centre);
}

void MGrid::rotateDegrees(double degrees)
{
    if (!(m_flags & kNoRotate))
        rotateRadiansAbout(degrees * drawobj::kRadiansPerDegree, m_pivot);
}

// The other rotations end here. One angle and one centre for all lines keep their placements
// equal.
void MGrid::rotateRadiansAbout(double radians, CPoint centre)
{
    if ((m_flags & kNoRotate) || std::fabs(radians) < drawobj::kMinGridRotation)
        return;
    // A turn ends any work on a single vertex or line.
    m_grabbedPoint = nullptr;
    m_wholeObjectMode = 1;
    forEachLine([&](MPolyline& line) { line.rotateRadiansAbout(radians, centre); });
}

void MGrid::rotateRadians(double radians)
{
    if (!(m_flags & kNoRotate))
        rotateRadiansAbout(radians, m_pivot);
}

// Returns 0 only for kNoRotate; an angle too small for rotateRadiansAbout to act on still returns
// 1.
BOOL MGrid::rotateByDrag(CPoint from, CPoint to)
{
    if (m_flags & kNoRotate)
        return 0;
    rotateRadiansAbout(angleBetween(from, to, m_pivot), m_pivot);
    return 1;
}

void MGrid::moveBy(CPoint from, CPoint to)
{
    if (isLocked())
        return;
    forEachLine([&](MPolyline& line) { line.moveBy(from, to); });
    placeLabels();
}

bool MGrid::overlapsNeighbour(std::size_t k, const Lines& lines)
{
    if (k >= lines.size() || lines.size() < 2)
        return false;
    auto box = [&](std::size_t i) {
        CRect r;
        lines[i]->getBoundingRect(r);
        return r;
    };
    const CRect b = box(k);
    const std::size_t last = lines.size() - 1;
    if (k == 0 || k == last) {
        CRect others;
        for (std::size_t i = 0; i <= last; ++i)
            if (i != k)
                joinRect(others, box(i));
        return meets(b, others);
    }
    return meets(b, box(k + 1)) || meets(b, box(k - 1));
}

void MGrid::dragTo(CPoint from, CPoint to)
{
    if (isLocked())
        return;
    if (m_wholeObjectMode) {
        forEachLine([&](MPolyline& line) { line.moveBy(from, to); });
    } else {
        if (m_pickedColumn >= 0) {
            const auto k = static_cast<std::size_t>(m_pickedColumn);
            // The step is made first and tested afterwards; if the line then overlaps a neighbour,
            // the same step with its points swapped takes it back.
            m_columnLines[k]->moveVerticesBy(from, to);
            if (overlapsNeighbour(k, m_columnLines))
                m_columnLines[k]->moveVerticesBy(to, from);
            // Must come before the row step, because copyRowsToColumns would otherwise overwrite
            // the moved column with old row vertices.
            copyColumnsToRows();
        }
        if (m_pickedRow >= 0) {
            const auto k = static_cast<std::size_t>(m_pickedRow);
            m_rowLines[k]->moveVerticesBy(from, to);
            if (overlapsNeighbour(k, m_rowLines))
                m_rowLines[k]->moveVerticesBy(to, from);
            copyRowsToColumns();
        }
    }
    placeLabels();
}

BOOL MGrid::insertAt(CPoint)
{
    bool inserted = false;
    auto insertBeside = [&](Lines& lines, Lines& crossing, int picked) {
        const auto k = static_cast<std::size_t>(picked);
        auto copy = std::make_unique<MPolyline>(*lines[k]);
        // A copy grabs no vertex, so all its vertices move and its placement stays the one that
        // every line shares.
        copy->moveVerticesBy(CPoint(0, 0), CPoint(3, 3));
        const PointList vertices = copy->getPoints();
        // Vertex n of the new line goes into crossing line n at the index the new line will have,
        // which keeps the families in step.
        for (std::size_t n = 0; n < crossing.size() && n < vertices.size(); ++n)
            crossing[n]->insertPoint(*vertices[n], static_cast<int>(k + 1));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k + 1), std::move(copy));
        inserted = true;
    };
    if (m_pickedColumn >= 0) {
        insertBeside(m_columnLines, m_rowLines, m_pickedColumn);
        ++m_columns;
    }
    // Runs after the column insertion, so a copied row line already has the new column's vertex.
    if (m_pickedRow >= 0) {
        insertBeside(m_rowLines, m_columnLines, m_pickedRow);
        ++m_rows;
    }
    if (inserted)
        placeLabels();
    return 1;
}

BOOL MGrid::removeAt(CPoint)
{
    bool removed = false;
    if (m_pickedColumn >= 0) {
        // The last column stays, so that the grid keeps at least one cell.
        if (m_columns <= 1)
            return 0;
        const auto k = static_cast<std::size_t>(m_pickedColumn);
        // The crossing lines lose their vertex k together with line k; otherwise all later
        // crossings would be off by one.
        for (auto& row : m_rowLines)
            row->removePoint(static_cast<int>(k));
        m_columnLines.erase(m_columnLines.begin() + static_cast<std::ptrdiff_t>(k));
        // Index k now belongs to the next line or to none.
        m_pickedColumn = -1;
        --m_columns;
        removed = true;
    }
    if (m_pickedRow >= 0) {
        if (m_rows <= 1)
            return 0;
        const auto k = static_cast<std::size_t>(m_pickedRow);
        for (auto& column : m_columnLines)
            column->removePoint(static_cast<int>(k));
        m_rowLines.erase(m_rowLines.begin() + static_cast<std::ptrdiff_t>(k));
        m_pickedRow = -1;
        --m_rows;
        removed = true;
    }
    if (!removed)
        return 0;
    placeLabels();
    return 1;
}

void MGrid::setPenSize(int size)
{
    m_penSize = size;
    forEachLine([&](MPolyline& line) { line.setPenSize(size); });
}

void MGrid::setPenColor(COLORREF colour)
{
    m_penColor = colour;
    forEachLine([&](MPolyline& line) { line.setPenColor(colour); });
}

void MGrid::setPivot(const CPoint* pivot)
{
    MDrawObject::setPivot(pivot);
    // The lines get the pivot that the base class has stored, not the argument.
    forEachLine([&](MPolyline& line) { line.setPivot(&m_pivot); });
}

// Appends the corners in order round the cell, from upper left to lower left, without clearing the
// list. All checks come first, so a return of 0 adds nothing. Valid rows run from 0 to m_rows - 1,
// as the cell also uses the row line below.
BOOL MGrid::getCellPolygon(int row, int column, std::vector<CPoint>& corners) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns ||
        static_cast<std::size_t>(row) + 1 >= m_rowLines.size())
        return 0;
    const MPolyline& upper = *m_rowLines[static_cast<std::size_t>(row)];
    const MPolyline& lower = *m_rowLines[static_cast<std::size_t>(row) + 1];
    const PointList top = const_cast<MPolyline&>(upper).getPoints();
    const PointList bottom = const_cast<MPolyline&>(lower).getPoints();
    const auto c = static_cast<std::size_t>(column);
    if (c + 1 >= top.size() || c + 1 >= bottom.size())
        return 0;
    corners.push_back(upper.localToImage(*top[c]));
    corners.push_back(upper.localToImage(*top[c + 1]));
    corners.push_back(lower.localToImage(*bottom[c + 1]));
    corners.push_back(lower.localToImage(*bottom[c]));
    return 1;
}

bool MGrid::exportRecord(std::span<std::byte> record)
{
    PointList points;
    for (auto& row : m_rowLines) {
        const PointList vertices = row->getPoints();
        points.insert(points.end(), vertices.begin(), vertices.end());
    }
    const int columns = m_columns;
    const int rows = m_rows;
    // For the length of the call the members hold numbers of lines instead of cells, matching the
    // points: a 3 x 3 grid is written as 4 x 4 with 16 points, row by row.
    m_columns = columns + 1;
    m_rows = rows + 1;
    const bool written = writeExportRecord(record, points);
    m_columns = columns;
    m_rows = rows;
    return written;
}
