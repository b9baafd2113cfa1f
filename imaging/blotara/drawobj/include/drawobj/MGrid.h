// drawobj/MGrid.h -- the deformable grid: column and row lines through a lattice of shared
// vertices, whose cells are quantified one by one.
#pragma once

#include "drawobj/MPolyline.h"

#include <memory>
#include <vector>

class MGrid : public MSingle {
    DECLARE_DYNCREATE(MGrid)
public:
    using Lines = std::vector<std::unique_ptr<MPolyline>>;

    /// The object for loading.
    MGrid();
    /// columns x rows equal cells over the rectangle of the two corners.
    MGrid(CPoint corner1, CPoint corner2, int columns, int rows, ObjectNaming* manager);
    MGrid(const MGrid& source);
    ~MGrid() override;

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    void getBoundingRect(CRect& rect) override;
    void getInvalidRect(CRect& rect) override;
    /// The lines are no points; they are reached through `columnLines` and `rowLines`.
    PointList getPoints() override { return {}; }
    int getType() const override { return 1008; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    BOOL hitTest(CPoint point) override;
    std::string assignAutoName(ObjectNaming* manager) override;
    BOOL setVisible(BOOL visible) override;
    void rotateDegreesAbout(double degrees, CPoint centre) override;
    void rotateDegrees(double degrees) override;
    void rotateRadiansAbout(double radians, CPoint centre) override;
    void rotateRadians(double radians) override;
    BOOL rotateByDrag(CPoint from, CPoint to) override;
    void moveBy(CPoint from, CPoint to) override;
    void dragTo(CPoint from, CPoint to) override;
    /// Inserts a line beside each picked line (the point is not used).
    BOOL insertAt(CPoint point) override;
    /// Removes each picked line; 0 when nothing was picked or a direction is down to one cell.
    BOOL removeAt(CPoint point) override;
    std::string getTypeName() const override { return "Grid"; }
    int getPointCount() override;
    void setLeft(int) override { }
    void setTop(int) override { }
    void setPenSize(int size) override;
    void setPenColor(COLORREF colour) override;
    void setPivot(const CPoint* pivot) override;
    /// The lines' counts in the column and row fields, the vertices row by row in line coordinates.
    bool exportRecord(std::span<std::byte> record) override;

    /// Appends the four corners of cell (row, column) in image coordinates, clockwise from the
    /// top left on screen; 0, with nothing appended, outside the grid.
    BOOL getCellPolygon(int row, int column, std::vector<CPoint>& corners) const;

    const Lines& columnLines() const { return m_columnLines; }
    const Lines& rowLines() const { return m_rowLines; }
    /// Index of the line picked by the last hit test; -1 when none.
    int pickedColumn() const { return m_pickedColumn; }
    int pickedRow() const { return m_pickedRow; }

    static void setDefaultRows(int rows);
    static void setDefaultColumns(int columns);
    static int defaultRows();
    static int defaultColumns();
    static int& instanceCount();

private:
    template <class F>
    void forEachLine(F&& f)
    {
        for (auto& line : m_columnLines)
            f(*line);
        for (auto& line : m_rowLines)
            f(*line);
    }
    static std::unique_ptr<MPolyline> newLine();
    /// Row lines built again from the column lines, with the attributes of column line 0.
    void rebuildRowLines();
    /// Every vertex of the column lines copied into the row lines, and the other way.
    void copyColumnsToRows();
    void copyRowsToColumns();
    /// The union of the lines' vertices in image coordinates, a zero extent widened.
    CRect latticeBox() const;
    /// Whether the box of lines[k] meets that of a neighbour (only touching does not count).
    static bool overlapsNeighbour(std::size_t k, const Lines& lines);

    // Each line keeps its vertices in one block, so the lattice is held twice: column line i
    // holds vertex (j, i) at j, row line j holds it at i. Every edit of one side is copied to the
    // other at once, and all lines share one placement, so both always hold the same vertex.
    Lines m_columnLines;
    Lines m_rowLines;
    int m_pickedColumn = -1;
    int m_pickedRow = -1;
};
