// MPolyline.cpp -- the polyline family: vertex lists, naming, boxes, drawing, hit tests and vertex
// editing.
#include "drawobj/MPolyline.h"

#include "VertexRecords.h"

// Implements open polylines, polygons, freehand curves and closed regions over one vector of local
// vertices. MPolyline supplies the shared steps: mappedVertices converts to image coordinates,
// drawHandles and drawFigure paint the result, and vertexAt finds the handle under a position.
// hitTest points m_grabbedPoint into the vector, and moveVerticesBy and removeAt act on that
// vertex, so code that changes the vector must carry the pointer over or clear it. Polygons,
// freehand curves and regions each number their default names from their own static counter.
IMPLEMENT_DYNCREATE(MPolyline, MSingle)
IMPLEMENT_DYNCREATE(MPolygon, MPolyline)
IMPLEMENT_DYNCREATE(MFreehand, MPolyline)
IMPLEMENT_DYNCREATE(MCloseFreehand, MFreehand)

using drawobj::copyPoints;
using drawobj::keepGrab;
using drawobj::readVertices;
using drawobj::view;
using drawobj::writeVertices;

// ---- polylines

MPolyline::MPolyline()
{
    m_name = "1";
    m_nameLabel.setText("1");
    placeLabels();
}

MPolyline::MPolyline(const PointList& points)
{
    copyPoints(m_vertices, m_grabbedPoint, points);
    m_name = "1";
    m_nameLabel.setText("1");
    placeLabels();
}

MPolyline::MPolyline(const MPolyline& source) : MSingle(source)
{
    m_vertices = source.m_vertices;
    m_nameLabel.setText(m_name);
    placeLabels();
}

void MPolyline::Serialize(drawobj::ObjectWriter& ar) const
{
    MDrawObjectExt::Serialize(ar);
    writeVertices(ar, m_vertices);
}

void MPolyline::Serialize(drawobj::ObjectReader& ar)
{
    MDrawObjectExt::Serialize(ar);
    readVertices(ar, m_vertices);
}

PointList MPolyline::getPoints()
{
    return view(m_vertices);
}

BOOL MPolyline::appendPointCopies(const PointList& points)
{
    // The grab is handed over with the vector because growing a vector can move its elements and
    // leave old pointers dangling.
    copyPoints(m_vertices, m_grabbedPoint, points);
    return 1;
}

void MPolyline::addPoint(CPoint point)
{
    // push_back may reallocate, so the grab is carried across as an index. Appending shifts no
    // vertex, hence the unchanged index.
    keepGrab(
        m_vertices, m_grabbedPoint, [&] { m_vertices.push_back(point); }, [](std::ptrdiff_t i) { return i; });
}

// An index equal to the size is valid and appends; anything beyond, or negative, is ignored. A
// grab at or after the index moves up by one: inserting at 2 while vertex 3 is grabbed leaves 4
// grabbed.
void MPolyline::insertPoint(CPoint point, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) > m_vertices.size())
        return;
    keepGrab(
        m_vertices, m_grabbedPoint, [&] { m_vertices.insert(m_vertices.begin() + index, point); },
        [index](std::ptrdiff_t i) { return i >= index ? i + 1 : i; });
}

// Returns the removed vertex, or nullopt for an index out of range. Removing vertex 1 while 3 is
// grabbed leaves 2 grabbed; removing the grabbed vertex itself maps to -1, meaning no grab. There
// is no minimum size here, unlike in removeAt.
std::optional<CPoint> MPolyline::removePoint(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_vertices.size())
        return std::nullopt;
    const CPoint point = m_vertices[static_cast<std::size_t>(index)];
    keepGrab(
        m_vertices, m_grabbedPoint, [&] { m_vertices.erase(m_vertices.begin() + index); },
        [index](std::ptrdiff_t i) { return i == index  ? -1
                                           : i > index ? i - 1
                                                       : i; });
    return point;
}

// With a grab, just that vertex goes to the target and from is unused. Otherwise the move is tried
// with translate, measured at the first vertex, and followed by the opposite translate; the
// measured shift is then given to each vertex. From (10, 10) to (15, 12), translate receives (5,
// 2) and then (-5, -2).
void MPolyline::moveVerticesBy(CPoint from, CPoint to)
{
    if (m_grabbedPoint) {
        imageToLocal(m_grabbedPoint, to);
        return;
    }
    // front() below needs at least one vertex.
    if (m_vertices.empty())
        return;
    const CPoint before = localToImage(m_vertices.front());
    translate(to.x - from.x, to.y - from.y);
    const CPoint after = localToImage(m_vertices.front());
    translate(from.x - to.x, from.y - to.y);
    for (CPoint& v : m_vertices)
        movePoint(v, after.x - before.x, after.y - before.y);
}

// Keeps the order, so entry i is vertex i; insertOnSegments relies on this to turn a segment hit
// into an insertion index.
std::vector<CPoint> MPolyline::mappedVertices() const
{
    std::vector<CPoint> mapped;
    mapped.reserve(m_vertices.size());
    for (const CPoint& v : m_vertices)
        mapped.push_back(localToImage(v));
    return mapped;
}

// Needs a non-empty list; both callers check for two vertices first. Each segment is offset in
// local coordinates and then mapped, so three vertices give two segments, two sides and two ends:
// eight points besides the seed.
CRect MPolyline::bandBox() const
{
    CRect box;
    takeIn(box, localToImage(m_vertices.front()), true);
    for (int d : {band(), -band()}) {
        for (std::size_t i = 1; i < m_vertices.size(); ++i) {
            const CPoint& a = m_vertices[i - 1];
            const CPoint& b = m_vertices[i];
            CPoint p, q;
            offsetSegment(a.x, a.y, b.x, b.y, d, p.x, p.y, q.x, q.y);
            takeIn(box, localToImage(p), false);
            takeIn(box, localToImage(q), false);
        }
    }
    widenEmpty(box);
    return box;
}

void MPolyline::getBoundingRect(CRect& rect)
{
    rect = m_visible && m_vertices.size() >= 2 ? bandBox() : CRect();
}

// Visibility is not consulted, so a hidden polyline still reports its area. Below two vertices no
// line is drawn and the rectangle is empty.
void MPolyline::getInvalidRect(CRect& rect)
{
    if (m_vertices.size() < 2) {
        rect = CRect();
        return;
    }
    rect = bandBox();
    rect.InflateRect(pen(), pen());
    joinShownLabels(rect);
}

// Inverts the pixels under each handle, so a second identical call erases them. With endsOnly, a
// list of five marks entries 0 and 4.
void MPolyline::drawHandles(CDC* dc, const std::vector<CPoint>& mapped, bool endsOnly) const
{
    const int rop = dc->SetROP2(R2_NOT);
    CRect r;
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        if (endsOnly && i != 0 && i + 1 != mapped.size())
            continue;
        handleRect(r, mapped[i]);
        dc->Rectangle(&r);
    }
    dc->SetROP2(rop);
}

// Polygon joins the last point to the first by itself and fills with the brush in the device
// context, so a caller that wants no filling must select a hollow one beforehand. The drag outline
// returns early, leaving the labels alone and using the current pen.
void MPolyline::drawFigure(CDC* dc, const std::vector<CPoint>& mapped, bool closed, int dragOutline)
{
    auto figure = [&] {
        if (closed)
            dc->Polygon(mapped.data(), static_cast<int>(mapped.size()));
        else
            dc->Polyline(mapped.data(), static_cast<int>(mapped.size()));
    };
    if (dragOutline) {
        const int rop = dc->SetROP2(R2_NOT);
        figure();
        dc->SetROP2(rop);
        return;
    }
    CPen solid(PS_SOLID, pen(), m_penColor);
    CPen* old = dc->SelectObject(&solid);
    figure();
    placeLabels();
    dc->SelectObject(old);
}

void MPolyline::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc || m_vertices.size() < 2)
        return;
    const std::vector<CPoint> mapped = mappedVertices();
    if (selected && !dc->IsPrinting())
        drawHandles(dc, mapped, false);
    if (dragOutline) {
        drawFigure(dc, mapped, false, dragOutline);
        return;
    }
    CPen solid(PS_SOLID, pen(), m_penColor);
    CPen* old = dc->SelectObject(&solid);
    dc->Polyline(mapped.data(), static_cast<int>(mapped.size()));
    // Must live until the old pen is selected back at the end, hence its place outside the if. A
    // dotted pen needs a width of at most one, whatever pen() gives for the main line.
    CPen dotted(PS_DOT, 0, m_penColor);
    if (band() > 0) {
        dc->SelectObject(&dotted);
        for (int d : {band(), -band()}) {
            // Each segment gets its own parallels, and nothing joins them where the line bends.
            for (std::size_t i = 1; i < m_vertices.size(); ++i) {
                const CPoint& a = m_vertices[i - 1];
                const CPoint& b = m_vertices[i];
                CPoint p, q;
                offsetSegment(a.x, a.y, b.x, b.y, d, p.x, p.y, q.x, q.y);
                dc->MoveTo(localToImage(p));
                dc->LineTo(localToImage(q));
            }
        }
    }
    placeLabels();
    dc->SelectObject(old);
}

// Returns the lowest matching index, so of two overlapping handles the earlier vertex wins, or -1
// when none matches.
int MPolyline::vertexAt(CPoint p) const
{
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
        CRect r;
        handleRect(r, localToImage(m_vertices[i]));
        if (r.PtInRect(p))
            return static_cast<int>(i);
    }
    return -1;
}

BOOL MPolyline::hitTest(CPoint p)
{
    m_grabbedPoint = nullptr;
    if (!m_visible || isLocked() || m_vertices.size() < 2)
        return 0;
    // Handles are tried before segments, since a position on a vertex usually lies on its segments
    // too and would otherwise never grab it.
    if (const int i = vertexAt(p); i >= 0) {
        m_grabbedPoint = &m_vertices[static_cast<std::size_t>(i)];
        return 1;
    }
    const std::vector<CPoint> mapped = mappedVertices();
    for (std::size_t i = 1; i < mapped.size(); ++i)
        if (hitSegment(mapped[i - 1], mapped[i], p))
            return 1;
    return 0;
}

// The word is the starting text that makeUniqueName turns into the final name, which is both
// stored and returned.
std::string MPolyline::autoName(ObjectNaming* manager, const char* word)
{
    std::string name = word;
    makeUniqueName(name, manager, 1);
    setName(name);
    return name;
}

std::string MPolyline::assignAutoName(ObjectNaming* manager)
{
    return autoName(manager, "Polyline");
}

// p stays in image coordinates for the segment tests, while its local conversion is what gets
// stored. A hit between vertices 1 and 2 inserts at index 2, and the first segment hit wins.
BOOL MPolyline::insertOnSegments(CPoint p, bool closing)
{
    if (m_vertices.size() < 2)
        return 0;
    const std::vector<CPoint> mapped = mappedVertices();
    CPoint point;
    imageToLocal(&point, p);
    for (std::size_t i = 1; i < mapped.size(); ++i) {
        if (hitSegment(mapped[i - 1], mapped[i], p)) {
            insertPoint(point, static_cast<int>(i));
            return 1;
        }
    }
    // A point on the closing edge belongs after the last vertex, so appending puts it between last
    // and first.
    if (closing && hitSegment(mapped.back(), mapped.front(), p)) {
        addPoint(point);
        return 1;
    }
    return 0;
}

BOOL MPolyline::insertAt(CPoint p)
{
    return insertOnSegments(p, false);
}

// The position is ignored and the grabbed vertex goes, so hitTest has to run first. A list of two
// is refused because a line needs two ends.
BOOL MPolyline::removeAt(CPoint)
{
    const int index = indexInArray(m_grabbedPoint, getPoints());
    if (m_vertices.size() < 3 || index < 0)
        return 0;
    m_vertices.erase(m_vertices.begin() + index);
    // The erase shifts later vertices down, so the old pointer would name a different vertex or
    // none.
    m_grabbedPoint = nullptr;
    return 1;
}

// ---- polygons

int& MPolygon::polygonCount()
{
    static int count = 0;
    return count;
}

MPolygon::MPolygon()
{
    MDrawObjectExt::setName("Polygon" + threeDigits(polygonCount()));
    m_name = "1";
    m_lineWidth = 0;
}

MPolygon::MPolygon(const PointList& points) : MPolyline(points)
{
    // Advanced before it is read, so the new polygon takes the next number; the default
    // constructor reads the count without advancing it.
    ++polygonCount();
    MDrawObjectExt::setName("Polygon" + threeDigits(polygonCount()));
    // The name itself stays "1" until the manager names the polygon; its label already shows
    // the class name.
    m_name = "1";
    m_lineWidth = 0;
}

MPolygon::MPolygon(const MPolygon& source) : MPolyline(source)
{
    m_nameLabel.setText(m_name);
}

// Draws the closed figure without the dotted band lines that the open polyline adds.
void MPolygon::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc || m_vertices.size() < 2)
        return;
    const std::vector<CPoint> mapped = mappedVertices();
    if (selected && !dc->IsPrinting())
        drawHandles(dc, mapped, false);
    drawFigure(dc, mapped, true, dragOutline);
}

BOOL MPolygon::hitTest(CPoint p)
{
    m_grabbedPoint = nullptr;
    if (isLocked() || !m_visible || m_vertices.size() < 2)
        return 0;
    if (const int i = vertexAt(p); i >= 0) {
        m_grabbedPoint = &m_vertices[static_cast<std::size_t>(i)];
        return 1;
    }
    // Anywhere inside the bounding box counts as a hit, including spots outside the polygon's own
    // edges. No vertex is grabbed then, so a move takes the whole figure.
    CRect box;
    getBoundingRect(box);
    return box.PtInRect(p);
}

std::string MPolygon::assignAutoName(ObjectNaming* manager)
{
    ++polygonCount();
    return autoName(manager, "Polygon");
}

// ---- freehand curves

int& MFreehand::freehandCount()
{
    static int count = 0;
    return count;
}

MFreehand::MFreehand()
{
    MDrawObjectExt::setName("Freehand" + threeDigits(freehandCount()));
}

MFreehand::MFreehand(const PointList& points) : MPolyline(points)
{
    ++freehandCount();
    MDrawObjectExt::setName("Freehand" + threeDigits(freehandCount()));
}

MFreehand::MFreehand(const MFreehand& source) : MPolyline(source)
{
    m_nameLabel.setText(m_name);
}

void MFreehand::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc || m_vertices.empty())
        return;
    const std::vector<CPoint> mapped = mappedVertices();
    // Freehand curves mark just their two ends, matching the vertices that hitEnds lets the user
    // grab.
    if (selected && !dc->IsPrinting())
        drawHandles(dc, mapped, true);
    drawFigure(dc, mapped, false, dragOutline);
}

// Expects the caller to have cleared m_grabbedPoint. With five vertices, 0 and 4 are grabbed,
// while 1 to 3 report a hit without a grab, so a drag there moves the whole curve.
BOOL MFreehand::hitEnds(CPoint p)
{
    const int i = vertexAt(p);
    if (i < 0)
        return 0;
    if (i == 0 || static_cast<std::size_t>(i) + 1 == m_vertices.size())
        m_grabbedPoint = &m_vertices[static_cast<std::size_t>(i)];
    return 1;
}

BOOL MFreehand::hitTest(CPoint p)
{
    m_grabbedPoint = nullptr;
    if (!m_visible || isLocked() || m_vertices.size() < 2)
        return 0;
    // Vertex handles alone are tested; the stretches between them do not count as hits.
    return hitEnds(p);
}

std::string MFreehand::assignAutoName(ObjectNaming* manager)
{
    ++freehandCount();
    return autoName(manager, "Freehand");
}

// ---- regions

int& MCloseFreehand::regionCount()
{
    static int count = 0;
    return count;
}

MCloseFreehand::MCloseFreehand()
{
    MDrawObjectExt::setName(std::to_string(regionCount()));
    m_lineWidth = 0;
}

MCloseFreehand::MCloseFreehand(const PointList& points) : MFreehand(points)
{
    // The MFreehand constructor has already counted this object as a freehand curve, so that step
    // is undone before it is counted as a region.
    --freehandCount();
    ++regionCount();
    MDrawObjectExt::setName(std::to_string(regionCount()));
    m_lineWidth = 0;
}

void MCloseFreehand::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc || m_vertices.empty())
        return;
    const std::vector<CPoint> mapped = mappedVertices();
    if (selected && !dc->IsPrinting())
        drawHandles(dc, mapped, true);
    // Selected before drawFigure because Polygon fills with the current brush and would cover the
    // image inside the region.
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    drawFigure(dc, mapped, true, dragOutline);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
}

BOOL MCloseFreehand::hitTest(CPoint p)
{
    m_grabbedPoint = nullptr;
    if (!m_visible || isLocked() || m_vertices.size() < 2)
        return 0;
    if (hitEnds(p))
        return 1;
    // After the vertex handles, the bounding box makes the inside of the region selectable, with
    // no vertex grabbed.
    CRect box;
    getBoundingRect(box);
    return box.PtInRect(p);
}

std::string MCloseFreehand::assignAutoName(ObjectNaming* manager)
{
    ++regionCount();
    return autoName(manager, "Region");
}
