// drawobj/MGridLine.h -- the regular grid: a frame divided into equal rectangular cells, made in
// one piece and afterwards only moved, rotated, restyled, shown or hidden as a whole.
#pragma once

#include "drawobj/MRect.h"

#include <memory>
#include <vector>

class MGridLine : public MSingle {
    DECLARE_DYNCREATE(MGridLine)
public:
    using Cells = std::vector<std::unique_ptr<MRect>>;

    /// The class schema its records carry; records of the older schema were written empty.
    static constexpr int kSchema = 11;
    /// The most columns or rows a regular grid can be made with.
    static constexpr int kMaxDivisions = 999;

    /// The object for loading: no cells, the frame at the origin.
    MGridLine();
    /// columns x rows equal cells over the rectangle of the two corners.
    MGridLine(CPoint corner1, CPoint corner2, int columns, int rows);
    /// An unrotated copy over the other grid's box, with the same divisions.
    MGridLine(const MGridLine& source);
    ~MGridLine() override;

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    void getBoundingRect(CRect& rect) override;
    void getInvalidRect(CRect& rect) override;
    /// The cells are no points; they are reached through `cells`.
    PointList getPoints() override { return {}; }
    int getType() const override { return 1009; }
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
    std::string getTypeName() const override { return "RegularGrid"; }
    int getPointCount() override { return 4; }
    void setLeft(int) override { }
    void setTop(int) override { }
    void setPenSize(int size) override;
    void setPenColor(COLORREF colour) override;
    void setPivot(const CPoint* pivot) override;
    /// Divisions + 1 in the column and row fields, the frame's corners as the point list.
    bool exportRecord(std::span<std::byte> record) override;

    /// Column-major: cell (column i, row j) is at i x rows + j.
    const Cells& cells() const { return m_cells; }
    const MRect& frame() const { return *m_frame; }

    static int& instanceCount();

private:
    /// The cells of the frame's corners, in the frame's own coordinates.
    void buildCells();

    // Never null; loading takes the stored frame itself, so it writes back unchanged.
    std::unique_ptr<MRect> m_frame = std::make_unique<MRect>();
    Cells m_cells;
};
