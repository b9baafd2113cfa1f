// drawobj/MRect.h -- rectangles and the ellipses drawn inside them.
#pragma once

#include "drawobj/MDrawObjectExt.h"

#include <memory>
#include <vector>

class MRect : public MSingle {
    DECLARE_DYNCREATE(MRect)
public:
    MRect();
    MRect(CPoint a, CPoint b);
    MRect(const MRect& source);

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    void getBoundingRect(CRect& rect) override;
    void getInvalidRect(CRect& rect) override;
    PointList getPoints() override { return {&m_corners[0], &m_corners[1], &m_corners[2], &m_corners[3]}; }
    int getType() const override { return 1002; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    BOOL hitTest(CPoint point) override;
    std::string assignAutoName(ObjectNaming* manager) override;
    void dragTo(CPoint from, CPoint to) override;
    std::string getTypeName() const override { return "Rectangle"; }
    void setLeft(int x) override;
    void setTop(int y) override;
    void setRight(int x) override;
    void setBottom(int y) override;

    /// Corners from the rectangle as passed, in object coordinates; nothing else is updated.
    void setRect(int left, int top, int right, int bottom);
    CPoint getCorner(int i) const { return m_corners[i]; }
    int getGrabbedHandleCode() const { return m_grabbedHandleCode; }

protected:
    CRect cornerBox() const;
    /// Sets corner `index` (0 or 2) from an image point and moves its neighbours as its handle does.
    void setCornerFromImage(int index, CPoint image);

    CPoint m_corners[4];
    // Edge midpoints (top, right, bottom, left), kept so an edge handle can be grabbed.
    CPoint m_midpoints[4];
    int m_grabbedHandleCode = -1;
};

class MEllipse : public MRect {
    DECLARE_DYNCREATE(MEllipse)
public:
    MEllipse() = default;
    MEllipse(CPoint a, CPoint b);
    MEllipse(const MEllipse& source);

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    PointList getPoints() override;
    int getType() const override { return 1006; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    void dragTo(CPoint from, CPoint to) override;
    std::string getTypeName() const override { return "Ellipse"; }

    /// The outline of one vertex per column from the corners, replacing the old one.
    void buildOutline();

private:
    std::vector<CPoint> m_outline;
};
