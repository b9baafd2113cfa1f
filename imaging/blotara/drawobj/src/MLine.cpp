// MLine.cpp -- lines: band geometry, drawing, hit testing, end-point editing and the line record.
#include "drawobj/MLine.h"

#include "drawobj/ObjectArchive.h"

// Models a straight line by its two ends, kept in local coordinates and mapped with localToImage
// for measuring, drawing and hit testing. The band is a pair of parallels at plus and minus
// band(), computed locally by bandEnds and mapped afterwards. hitTest leaves m_grabbedPoint on the
// end under the cursor, or null when the body is hit.
IMPLEMENT_DYNCREATE(MLine, MSingle)

MLine::MLine() = default;

MLine::MLine(CPoint first, CPoint second) : m_first(first), m_second(second)
{
    m_name = "1";
    placeLabels();
}

MLine::MLine(const MLine& source) : MSingle(source), m_first(source.m_first), m_second(source.m_second)
{
    m_nameLabel.setText(m_name);
    placeLabels();
}

void MLine::Serialize(drawobj::ObjectWriter& ar) const
{
    // The base fields come first, then x and y of the first end and of the second; the reader must
    // take them in this same order.
    MDrawObjectExt::Serialize(ar);
    ar.i32(m_first.x);
    ar.i32(m_first.y);
    ar.i32(m_second.x);
    ar.i32(m_second.y);
}

void MLine::Serialize(drawobj::ObjectReader& ar)
{
    MDrawObjectExt::Serialize(ar);
    m_first.x = ar.i32();
    m_first.y = ar.i32();
    m_second.x = ar.i32();
    m_second.y = ar.i32();
}

void MLine::bandEnds(int d, CPoint& a, CPoint& b) const
{
    offsetSegment(m_first.x, m_first.y, m_second.x, m_second.y, d, a.x, a.y, b.x, b.y);
}

CRect MLine::bandBox() const
{
    CRect box;
    bool first = true;
    for (int d : {band(), -band()}) {
        CPoint a, b;
        bandEnds(d, a, b);
        takeIn(box, localToImage(a), first);
        takeIn(box, localToImage(b), false);
        first = false;
    }
    widenEmpty(box);
    return box;
}

void MLine::getBoundingRect(CRect& rect)
{
    rect = m_visible ? bandBox() : CRect();
}

// Unlike getBoundingRect this ignores m_visible, so a hidden line still yields the area it covers.
void MLine::getInvalidRect(CRect& rect)
{
    rect = bandBox();
    rect.InflateRect(pen(), pen());
    joinShownLabels(rect);
}

void MLine::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc)
        return;
    const CPoint a = localToImage(m_first);
    const CPoint b = localToImage(m_second);
    if (selected && !dc->IsPrinting()) {
        // R2_NOT inverts the pixels beneath, so drawing the same handles a second time restores
        // the picture.
        const int rop = dc->SetROP2(R2_NOT);
        CRect r;
        handleRect(r, a);
        dc->Rectangle(&r);
        handleRect(r, b);
        dc->Rectangle(&r);
        dc->SetROP2(rop);
    }
    if (dragOutline) {
        const int rop = dc->SetROP2(R2_NOT);
        dc->MoveTo(a);
        dc->LineTo(b);
        dc->SetROP2(rop);
        return;
    }
    CPen solid(PS_SOLID, pen(), m_penColor);
    CPen* old = dc->SelectObject(&solid);
    dc->MoveTo(a);
    dc->LineTo(b);
    // Declared outside the if so that the pen outlives its selection: the old pen is selected back
    // before dotted is destroyed.
    CPen dotted(PS_DOT, 0, m_penColor);
    if (band() > 0) {
        dc->SelectObject(&dotted);
        for (int d : {band(), -band()}) {
            CPoint p, q;
            bandEnds(d, p, q);
            dc->MoveTo(localToImage(p));
            dc->LineTo(localToImage(q));
        }
    }
    placeLabels();
    dc->SelectObject(old);
}

// The old grab is cleared before the early exits, so a miss or a locked line leaves no stale end.
// Where both handle squares overlap, the first end wins.
BOOL MLine::hitTest(CPoint p)
{
    m_grabbedPoint = nullptr;
    if (!m_visible || isLocked())
        return 0;
    const CPoint a = localToImage(m_first);
    const CPoint b = localToImage(m_second);
    CRect r;
    handleRect(r, a);
    if (r.PtInRect(p)) {
        m_grabbedPoint = &m_first;
        return 1;
    }
    handleRect(r, b);
    if (r.PtInRect(p)) {
        m_grabbedPoint = &m_second;
        return 1;
    }
    return hitSegment(a, b, p);
}

std::string MLine::assignAutoName(ObjectNaming* manager)
{
    std::string name;
    makeUniqueName(name, manager, 1);
    m_name = name;
    return name;
}

void MLine::setEnd(CPoint& end, CPoint image)
{
    if (isLocked())
        return;
    imageToLocal(&end, image);
    placeLabels();
}

void MLine::setLeft(int x)
{
    // setEnd takes a whole image point, so the unchanged y is mapped first: an end at image (10,
    // 20) with x = 5 asks for (5, 20).
    setEnd(m_first, CPoint(x, localToImage(m_first).y));
}

void MLine::setTop(int y)
{
    setEnd(m_first, CPoint(localToImage(m_first).x, y));
}

void MLine::setRight(int x)
{
    setEnd(m_second, CPoint(x, localToImage(m_second).y));
}

void MLine::setBottom(int y)
{
    setEnd(m_second, CPoint(localToImage(m_second).x, y));
}
