// MPoint.cpp -- point sets: single points a user marks one by one, named and drawn as one object.
#include "drawobj/MPoint.h"

#include "VertexRecords.h"

using drawobj::copyPoints;
using drawobj::readVertices;
using drawobj::view;
using drawobj::writeVertices;

// Keeps separately marked points as one object, drawn as small circles and hit either on a point
// or within the box around them. Points are stored by value in local coordinates. hitTest aims
// m_grabbedPoint into that vector and removeAt works from it, so a hit test has to come before a
// removal.
IMPLEMENT_DYNCREATE(MPoint, MSingle)

int& MPoint::pointSetCount()
{
    // One counter shared by the point sets. Constructors just read it and assignAutoName advances
    // it, so two sets built back to back start with the same name.
    static int count = 0;
    return count;
}

MPoint::MPoint()
{
    m_name = "Point" + threeDigits(pointSetCount());
    m_nameLabel.setText(m_name);
    m_lineWidth = 0;
    placeLabels();
}

MPoint::MPoint(const PointList& points)
{
    copyPoints(m_vertices, m_grabbedPoint, points);
    m_name = "Point" + threeDigits(pointSetCount());
    m_nameLabel.setText(m_name);
    placeLabels();
}

MPoint::MPoint(const MPoint& source) : MSingle(source)
{
    m_vertices = source.m_vertices;
    m_lineWidth = 0;
    m_nameLabel.setText(m_name);
    placeLabels();
}

void MPoint::Serialize(drawobj::ObjectWriter& ar) const
{
    MDrawObjectExt::Serialize(ar);
    writeVertices(ar, m_vertices);
}

void MPoint::Serialize(drawobj::ObjectReader& ar)
{
    MDrawObjectExt::Serialize(ar);
    readVertices(ar, m_vertices);
}

PointList MPoint::getPoints()
{
    return view(m_vertices);
}

BOOL MPoint::appendPointCopies(const PointList& points)
{
    copyPoints(m_vertices, m_grabbedPoint, points);
    return 1;
}

CRect MPoint::pointBox() const
{
    CRect box;
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
        takeIn(box, localToImage(m_vertices[i]), i == 0);
    widenEmpty(box);
    return box;
}

void MPoint::getBoundingRect(CRect& rect)
{
    rect = m_visible && !m_vertices.empty() ? pointBox() : CRect();
}

void MPoint::getInvalidRect(CRect& rect)
{
    // With no points there is nothing to measure, so the label areas are left out too.
    if (m_vertices.empty()) {
        rect = CRect();
        return;
    }
    rect = pointBox();
    rect.InflateRect(pen(), pen());
    joinShownLabels(rect);
}

void MPoint::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc || m_vertices.empty())
        return;
    if (selected && !dc->IsPrinting()) {
        CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
        const int bkMode = dc->SetBkMode(TRANSPARENT);
        CPen frame(PS_DOT, 9, RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&frame);
        CRect box;
        getBoundingRect(box);
        dc->Rectangle(&box);
        if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
            dc->SelectObject(brush);
        dc->SetBkMode(bkMode);
        dc->SelectObject(oldPen);
    }
    // Uses whichever pen and drawing mode are current, which lets the drag outline and the final
    // drawing share it.
    auto circles = [&] {
        for (const CPoint& v : m_vertices) {
            CRect r;
            handleRect(r, localToImage(v));
            // Takes 3 off each side, making the circle 6 narrower and lower than the square that
            // hitTest accepts.
            r.DeflateRect(3, 3);
            dc->Ellipse(&r);
        }
    };
    if (dragOutline) {
        const int rop = dc->SetROP2(R2_NOT);
        circles();
        dc->SetROP2(rop);
        return;
    }
    CPen solid(PS_SOLID, pen(), m_penColor);
    CPen* old = dc->SelectObject(&solid);
    circles();
    placeLabels();
    dc->SelectObject(old);
}

BOOL MPoint::hitTest(CPoint p)
{
    m_grabbedPoint = nullptr;
    if (!m_visible || isLocked() || m_vertices.empty())
        return 0;
    for (CPoint& v : m_vertices) {
        CRect r;
        handleRect(r, localToImage(v));
        if (r.PtInRect(p)) {
            m_grabbedPoint = &v;
            return 1;
        }
    }
    // A hit between the points still selects the set, but m_grabbedPoint stays null.
    CRect box;
    getBoundingRect(box);
    return box.PtInRect(p);
}

std::string MPoint::assignAutoName(ObjectNaming* manager)
{
    ++pointSetCount();
    std::string name = "Point";
    makeUniqueName(name, manager, 1);
    setName(name);
    return name;
}

BOOL MPoint::removeAt(CPoint)
{
    // The position argument is ignored; the grabbed point decides. Sets of two or fewer are
    // refused, so a removal leaves at least two.
    const int index = indexInArray(m_grabbedPoint, view(m_vertices));
    if (m_vertices.size() < 3 || index < 0)
        return 0;
    m_vertices.erase(m_vertices.begin() + index);
    // After the erase this pointer would refer to the following point or past the end.
    m_grabbedPoint = nullptr;
    return 1;
}
