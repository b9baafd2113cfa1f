// MRect.cpp -- rectangles and ellipses: corners, edge handles, the ellipse outline, their records.
#include "drawobj/MRect.h"

#include "drawobj/ObjectArchive.h"

#include <cmath>

// Holds a rectangle as four local corners, and an ellipse as such a rectangle plus an outline
// computed from it. Corners run top-left, top-right, bottom-right, bottom-left, and drawing, edge
// handles and dragging depend on neighbours being adjacent in that order. hitTest records the
// grabbed point and a handle code, which dragTo reads to decide what else must move. The ellipse
// calls buildOutline after construction and after a handle drag, so that its points follow the
// corners.
IMPLEMENT_DYNCREATE(MRect, MSingle)
IMPLEMENT_DYNCREATE(MEllipse, MRect)

namespace {

// An odd distance rounds towards the first argument: 3 and 8 give 5, while 8 and 3 give 6.
CPoint midpoint(CPoint a, CPoint b)
{
    // Wide arithmetic: corners may come from a file; the midpoint itself always fits.
    const auto half = [](long long p, long long q) { return static_cast<int>(p + (q - p) / 2); };
    return {half(a.x, b.x), half(a.y, b.y)};
}

} // namespace

MRect::MRect()
{
    m_name = "1";
    m_lineWidth = 0;
    m_nameLabel.setText(m_name);
    placeLabels();
}

MRect::MRect(CPoint a, CPoint b)
{
    // The two points may be any opposite corners: (8, 2) and (3, 9) become left 3, top 2, right 8,
    // bottom 9.
    const int l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y),
              btm = std::max(a.y, b.y);
    setRect(l, t, r, btm);
    m_name = "1";
    m_lineWidth = 0;
    m_nameLabel.setText(m_name);
    placeLabels();
}

MRect::MRect(const MRect& source) : MSingle(source)
{
    for (int i = 0; i < 4; ++i)
        m_corners[i] = source.m_corners[i];
    m_nameLabel.setText(m_name);
    placeLabels();
}

void MRect::setRect(int left, int top, int right, int bottom)
{
    m_corners[0] = CPoint(left, top);
    m_corners[1] = CPoint(right, top);
    m_corners[2] = CPoint(right, bottom);
    m_corners[3] = CPoint(left, bottom);
}

void MRect::Serialize(drawobj::ObjectWriter& ar) const
{
    MDrawObjectExt::Serialize(ar);
    for (const CPoint& c : m_corners) {
        ar.i32(c.x);
        ar.i32(c.y);
    }
    // The handle code is part of the record, after the eight corner values, so the reader has to
    // consume it even when nothing is grabbed.
    ar.i32(m_grabbedHandleCode);
}

void MRect::Serialize(drawobj::ObjectReader& ar)
{
    MDrawObjectExt::Serialize(ar);
    for (CPoint& c : m_corners) {
        c.x = ar.i32();
        c.y = ar.i32();
    }
    m_grabbedHandleCode = ar.i32();
}

// Takes in the four mapped corners instead of two opposite ones, so the box holds even if the
// mapped shape is not upright.
CRect MRect::cornerBox() const
{
    CRect box;
    for (int i = 0; i < 4; ++i)
        takeIn(box, localToImage(m_corners[i]), i == 0);
    widenEmpty(box);
    return box;
}

void MRect::getBoundingRect(CRect& rect)
{
    rect = m_visible ? cornerBox() : CRect();
}

void MRect::getInvalidRect(CRect& rect)
{
    rect = cornerBox();
    rect.InflateRect(pen(), pen());
    joinShownLabels(rect);
}

void MRect::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc)
        return;
    CPoint mapped[4];
    for (int i = 0; i < 4; ++i)
        mapped[i] = localToImage(m_corners[i]);
    // Handles are painted before the hollow brush is selected, so their squares are inverted with
    // the brush already in the device context.
    if (selected && !dc->IsPrinting()) {
        const int rop = dc->SetROP2(R2_NOT);
        CRect r;
        for (int i : {0, 3, 1, 2}) {
            handleRect(r, mapped[i]);
            dc->Rectangle(&r);
        }
        for (int i = 0; i < 4; ++i) {
            // The remainder wraps the last edge round: i = 3 pairs corner 3 with corner 0.
            handleRect(r, midpoint(mapped[i], mapped[(i + 1) % 4]));
            dc->Rectangle(&r);
        }
        dc->SetROP2(rop);
    }
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    if (dragOutline) {
        const int rop = dc->SetROP2(R2_NOT);
        dc->Polygon(mapped, 4);
        dc->SetROP2(rop);
    } else {
        // The pen lives in this block, so the old one is selected back before the block ends and
        // destroys it.
        CPen solid(PS_SOLID, pen(), m_penColor);
        CPen* old = dc->SelectObject(&solid);
        dc->Polygon(mapped, 4);
        placeLabels();
        dc->SelectObject(old);
    }
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
}

BOOL MRect::hitTest(CPoint p)
{
    if (!m_visible || isLocked())
        return 0;
    m_grabbedPoint = nullptr;
    m_grabbedHandleCode = -1;
    CPoint mapped[4];
    for (int i = 0; i < 4; ++i) {
        // Edge midpoints are kept in local coordinates as members because m_grabbedPoint may go on
        // pointing at one after this call, and dragTo converts into it.
        m_midpoints[i] = midpoint(m_corners[i], m_corners[(i + 1) % 4]);
        mapped[i] = localToImage(m_corners[i]);
    }
    // Each code names the edge's two corners counted from one: 12 joins m_corners[0] and [1], 41
    // joins [3] and [0]. Corner handles use their plain index 0 to 3, so the two sets cannot
    // clash.
    static constexpr int kEdgeCodes[4] = {12, 23, 34, 41};
    CRect r;
    // Edges are tried before corners, so on a small rectangle with overlapping handles the edge
    // wins.
    for (int i = 0; i < 4; ++i) {
        handleRect(r, midpoint(mapped[i], mapped[(i + 1) % 4]));
        if (r.PtInRect(p)) {
            m_grabbedPoint = &m_midpoints[i];
            m_grabbedHandleCode = kEdgeCodes[i];
            return 1;
        }
    }
    for (int i = 0; i < 4; ++i) {
        handleRect(r, mapped[i]);
        if (r.PtInRect(p)) {
            m_grabbedPoint = &m_corners[i];
            m_grabbedHandleCode = i;
            return 1;
        }
    }
    // Inside the box but off the handles, the grab stays null and the code -1, which makes dragTo
    // move the whole object.
    getBoundingRect(r);
    return r.PtInRect(p);
}

std::string MRect::assignAutoName(ObjectNaming* manager)
{
    std::string name;
    makeUniqueName(name, manager, 1);
    m_name = name;
    return name;
}

// The grabbed point is moved first, and its local shift then drives the neighbours. Dragging
// corner 0 of a rectangle from (0, 0) to (10, 6) onto (2, 1) gives dx 2 and dy 1: corner 1 becomes
// (10, 1), corner 3 becomes (2, 6), and corner 2 stays.
void MRect::dragTo(CPoint from, CPoint to)
{
    if (m_grabbedPoint) {
        const CPoint old = *m_grabbedPoint;
        imageToLocal(m_grabbedPoint, to);
        const int dx = m_grabbedPoint->x - old.x;
        const int dy = m_grabbedPoint->y - old.y;
        CPoint* c = m_corners;
        switch (m_grabbedHandleCode) {
        case 0:
            movePoint(c[1], 0, dy);
            movePoint(c[3], dx, 0);
            break;
        case 1:
            movePoint(c[0], 0, dy);
            movePoint(c[2], dx, 0);
            break;
        case 2:
            movePoint(c[1], dx, 0);
            movePoint(c[3], 0, dy);
            break;
        case 3:
            movePoint(c[0], dx, 0);
            movePoint(c[2], 0, dy);
            break;
        // For an edge the grabbed point is a midpoint, not a corner, so both corners of the edge
        // must be moved here. Movement along the edge is dropped: 12 and 34 use dy, 23 and 41 use
        // dx.
        case 12:
            movePoint(c[0], 0, dy);
            movePoint(c[1], 0, dy);
            break;
        case 23:
            movePoint(c[1], dx, 0);
            movePoint(c[2], dx, 0);
            break;
        case 34:
            movePoint(c[2], 0, dy);
            movePoint(c[3], 0, dy);
            break;
        case 41:
            movePoint(c[3], dx, 0);
            movePoint(c[0], dx, 0);
            break;
        default:
            break;
        }
    } else {
        translate(to.x - from.x, to.y - from.y);
    }
    placeLabels();
}

// Index must be 0 or 2, as in the four setters below; the other branch handles corner 2 without
// checking. The two neighbours follow so that the sides stay parallel to the local axes.
void MRect::setCornerFromImage(int index, CPoint image)
{
    const CPoint old = m_corners[index];
    imageToLocal(&m_corners[index], image);
    const int dx = m_corners[index].x - old.x;
    const int dy = m_corners[index].y - old.y;
    if (index == 0) {
        movePoint(m_corners[1], 0, dy);
        movePoint(m_corners[3], dx, 0);
    } else {
        movePoint(m_corners[1], dx, 0);
        movePoint(m_corners[3], 0, dy);
    }
    placeLabels();
}

void MRect::setLeft(int x)
{
    setCornerFromImage(0, CPoint(x, localToImage(m_corners[0]).y));
}

void MRect::setTop(int y)
{
    setCornerFromImage(0, CPoint(localToImage(m_corners[0]).x, y));
}

void MRect::setRight(int x)
{
    setCornerFromImage(2, CPoint(x, localToImage(m_corners[2]).y));
}

void MRect::setBottom(int y)
{
    setCornerFromImage(2, CPoint(localToImage(m_corners[2]).x, y));
}

MEllipse::MEllipse(CPoint a, CPoint b) : MRect(a, b)
{
    buildOutline();
}

MEllipse::MEllipse(const MEllipse& source) : MRect(source)
{
    // The outline is derived again from the copied corners, not copied.
    buildOutline();
}

// The pointers lead into m_outline and become invalid once it is rebuilt or read again.
PointList MEllipse::getPoints()
{
    PointList points;
    points.reserve(m_outline.size());
    for (CPoint& p : m_outline)
        points.push_back(&p);
    return points;
}

void MEllipse::Serialize(drawobj::ObjectWriter& ar) const
{
    MRect::Serialize(ar);
    // The record stores the count less one: six points are written as 5 and an empty outline as
    // -1.
    ar.i32(static_cast<std::int32_t>(m_outline.size()) - 1);
    for (const CPoint& p : m_outline) {
        ar.i32(p.x);
        ar.i32(p.y);
    }
}

void MEllipse::Serialize(drawobj::ObjectReader& ar)
{
    MRect::Serialize(ar);
    // Widened before adding one, so the largest 32-bit value cannot overflow. A stored -1 gives
    // zero points; anything lower fails.
    const std::int64_t count = static_cast<std::int64_t>(ar.i32()) + 1;
    if (count < 0)
        ar.fail("an ellipse outline count is negative");
    // Each point takes 8 bytes, two 32-bit values. The check comes before reserve, which would
    // otherwise allocate whatever amount the record claims.
    ar.need(static_cast<std::uint64_t>(count) * 8, "ellipse outline");
    m_outline.clear();
    m_outline.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const int x = ar.i32();
        const int y = ar.i32();
        m_outline.emplace_back(x, y);
    }
}

// Computes one height per column left of the centre and mirrors it into four quarters. Corners (0,
// 0) and (4, 4) give radii 2 and centre (2, 2); column -2 has height 0 and is dropped, column -1
// has height 2. The outline is then (1, 0), (2, 0), (3, 0), (3, 4), (2, 4), (1, 4).
void MEllipse::buildOutline()
{
    m_outline.clear();
    const CPoint L = m_corners[0];
    const CPoint R = m_corners[2];
    const int rx = static_cast<int>((static_cast<double>(R.x) - L.x) * 0.5 + 0.5);
    const int ry = static_cast<int>((static_cast<double>(R.y) - L.y) * 0.5 + 0.5);
    const long long cx = static_cast<long long>(L.x) + rx;
    const long long cy = static_cast<long long>(L.y) + ry;
    std::vector<CPoint> topLeft, bottomRight;
    std::vector<std::pair<long long, int>> columns; // (dx, h) for dx = -rx .. -1
    for (long long dx = -static_cast<long long>(rx); dx < 0; ++dx) {
        const double r2 = static_cast<double>(rx) * rx - static_cast<double>(dx) * dx;
        const int h = static_cast<int>(std::sqrt(r2) * ry / rx + 0.5);
        // At height zero the top and bottom points would coincide on the centre row, so the column
        // is left out.
        if (h >= 1)
            columns.emplace_back(dx, h);
    }
    int centreH = 0;
    if (rx != 0)
        centreH = static_cast<int>((rx > 0 ? 1 : -1) * static_cast<double>(ry) + 0.5);
    auto add = [this](long long x, long long y) {
        m_outline.emplace_back(static_cast<int>(x), static_cast<int>(y));
    };
    // Top arc, left to right.
    for (const auto& [dx, h] : columns)
        add(cx + dx, cy - h);
    if (centreH >= 1)
        add(cx, cy - centreH);
    // Offsets are negative, so subtracting them lands right of the centre; reading the columns
    // backwards keeps the arc running left to right.
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
        add(cx - it->first, cy - it->second);
    // Bottom arc, right to left.
    for (const auto& [dx, h] : columns)
        add(cx - dx, cy + h);
    if (centreH >= 1)
        add(cx, cy + centreH);
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
        add(cx + it->first, cy + it->second);
}

void MEllipse::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc || m_outline.size() < 4)
        return;
    if (selected && !dc->IsPrinting()) {
        const int rop = dc->SetROP2(R2_NOT);
        CRect r;
        // Marks the four corners, without the edge midpoints that a rectangle also shows.
        for (int i : {0, 3, 1, 2}) {
            handleRect(r, localToImage(m_corners[i]));
            dc->Rectangle(&r);
        }
        dc->SetROP2(rop);
    }
    std::vector<CPoint> mapped;
    mapped.reserve(m_outline.size());
    for (const CPoint& p : m_outline)
        mapped.push_back(localToImage(p));
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    if (dragOutline) {
        const int rop = dc->SetROP2(R2_NOT);
        dc->Polygon(mapped.data(), static_cast<int>(mapped.size()));
        dc->SetROP2(rop);
    } else {
        CPen solid(PS_SOLID, pen(), m_penColor);
        CPen* old = dc->SelectObject(&solid);
        dc->Polygon(mapped.data(), static_cast<int>(mapped.size()));
        placeLabels();
        dc->SelectObject(old);
    }
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
}

void MEllipse::dragTo(CPoint from, CPoint to)
{
    const bool grabbed = m_grabbedPoint != nullptr;
    MRect::dragTo(from, to);
    // A handle drag changes the corners, so the outline must be derived again. A whole-object move
    // goes through translate and leaves the local corners as they were in dragTo, so the outline
    // still fits.
    if (grabbed)
        buildOutline();
}
