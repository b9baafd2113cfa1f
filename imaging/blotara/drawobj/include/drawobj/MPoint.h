// drawobj/MPoint.h -- a point set: single points a user marks one by one, named and drawn as one
// object.
#pragma once

#include "drawobj/MDrawObjectExt.h"
#include "drawobj/VertexList.h"

#include <string>

class MPoint : public MSingle {
    DECLARE_DYNCREATE(MPoint)
public:
    /// The object for loading.
    MPoint();
    /// Copies of `points`; the name takes the point-set count without advancing it.
    explicit MPoint(const PointList& points);
    MPoint(const MPoint& source);

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    void getBoundingRect(CRect& rect) override;
    void getInvalidRect(CRect& rect) override;
    PointList getPoints() override;
    int getType() const override { return 1003; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    BOOL hitTest(CPoint point) override;
    std::string assignAutoName(ObjectNaming* manager) override;
    BOOL removeAt(CPoint point) override;
    std::string getTypeName() const override { return "Point"; }
    void setLeft(int) override { placeLabels(); }
    void setTop(int) override { placeLabels(); }

    BOOL appendPointCopies(const PointList& points);

    static int& pointSetCount();

protected:
    CRect pointBox() const;
    VertexList m_vertices;
};
