// drawobj/MPolyline.h -- the draw objects joined through an ordered vertex list: polylines,
// polygons, freehand curves and closed regions.
#pragma once

#include "drawobj/MDrawObjectExt.h"
#include "drawobj/VertexList.h"

#include <memory>
#include <optional>
#include <vector>

class MPolyline : public MSingle {
    DECLARE_DYNCREATE(MPolyline)
public:
    MPolyline();
    explicit MPolyline(const PointList& points);
    MPolyline(const MPolyline& source);

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    void getBoundingRect(CRect& rect) override;
    void getInvalidRect(CRect& rect) override;
    PointList getPoints() override;
    int getType() const override { return 1004; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    BOOL hitTest(CPoint point) override;
    std::string assignAutoName(ObjectNaming* manager) override;
    BOOL insertAt(CPoint point) override;
    BOOL removeAt(CPoint point) override;
    std::string getTypeName() const override { return "Polyline"; }
    void setLeft(int) override { placeLabels(); }
    void setTop(int) override { placeLabels(); }

    void addPoint(CPoint point);
    void insertPoint(CPoint point, int index);
    /// Takes the vertex at `index` out of the list and hands it back; nothing for a bad index.
    std::optional<CPoint> removePoint(int index);
    void moveVerticesBy(CPoint from, CPoint to);
    BOOL appendPointCopies(const PointList& points);

protected:
    CRect bandBox() const;
    std::vector<CPoint> mappedVertices() const;
    /// The vertex whose handle square holds `p`, in list order; -1 when none.
    int vertexAt(CPoint p) const;
    /// Handle squares of the given mapped vertices, inverted.
    void drawHandles(CDC* dc, const std::vector<CPoint>& mapped, bool endsOnly) const;
    /// Draws the mapped vertices with the inverting raster operation (drag outline) or the object's
    /// pen followed by placing the labels; `closed` draws a polygon.
    void drawFigure(CDC* dc, const std::vector<CPoint>& mapped, bool closed, int dragOutline);
    BOOL insertOnSegments(CPoint p, bool closing);
    std::string autoName(ObjectNaming* manager, const char* word);

    VertexList m_vertices;
};

class MPolygon : public MPolyline {
    DECLARE_DYNCREATE(MPolygon)
public:
    MPolygon();
    explicit MPolygon(const PointList& points);
    MPolygon(const MPolygon& source);

    int getType() const override { return 1005; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    BOOL hitTest(CPoint point) override;
    std::string assignAutoName(ObjectNaming* manager) override;
    BOOL insertAt(CPoint point) override { return insertOnSegments(point, true); }
    std::string getTypeName() const override { return "Polygon"; }

    static int& polygonCount();
};

class MFreehand : public MPolyline {
    DECLARE_DYNCREATE(MFreehand)
public:
    MFreehand();
    explicit MFreehand(const PointList& points);
    MFreehand(const MFreehand& source);

    int getType() const override { return 1007; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    BOOL hitTest(CPoint point) override;
    void releaseAutoNumber() override { --freehandCount(); }
    std::string assignAutoName(ObjectNaming* manager) override;
    std::string getTypeName() const override { return "Freehand"; }
    void setLeft(int) override { }
    void setTop(int) override { }

    static int& freehandCount();

protected:
    /// The first vertex square holding `p`; grabs it only at either end. 0 when none.
    BOOL hitEnds(CPoint p);
};

class MCloseFreehand : public MFreehand {
    DECLARE_DYNCREATE(MCloseFreehand)
public:
    MCloseFreehand();
    explicit MCloseFreehand(const PointList& points);
    MCloseFreehand(const MCloseFreehand& source) = default;

    int getType() const override { return 1012; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    BOOL hitTest(CPoint point) override;
    std::string assignAutoName(ObjectNaming* manager) override;
    BOOL insertAt(CPoint) override { return 0; }
    BOOL removeAt(CPoint) override { return 0; }
    std::string getTypeName() const override { return "Region"; }

    static int& regionCount();
};
