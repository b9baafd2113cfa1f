// ClipBoard.cpp -- the magic-wand seed and the object clipboard.
#include "drawobj/ClipBoard.h"

#include <optional>

// Seeds are made only by the tool, never by the file reader: the class has no factory.
IMPLEMENT_DYNAMIC(DOMagicWand, MDrawObject)

namespace {

// Raised before use, so the first seed is named DOMagicWand1; a number is not reused once its seed
// is gone.
int g_seedCounter = 0;
// No value means nothing is held; an engaged but empty list is possible when no object could be
// cloned.
std::optional<ClipBoard::Objects> g_clipboard;
MDrawObjectMgr* g_source = nullptr;

} // namespace

DOMagicWand::DOMagicWand(CPoint point, BOOL shiftClick) : m_seed(point), m_shiftClick(shiftClick)
{
    m_name = "DOMagicWand" + std::to_string(++g_seedCounter);
    m_showName = 0;
}

void DOMagicWand::getBoundingRect(CRect& rect)
{
    if (!m_visible) {
        rect = CRect();
        return;
    }
    const CPoint p = localToImage(m_seed);
    // One pixel on each side of the mapped seed: (10, 20) gives left 9, top 19, right 11, bottom
    // 21.
    rect = CRect(p.x - 1, p.y - 1, p.x + 1, p.y + 1);
}

void DOMagicWand::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc)
        return;
    if (selected && !dc->IsPrinting()) {
        CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
        const int mode = dc->SetBkMode(TRANSPARENT);
        CPen dashed(PS_DASH, 1, RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&dashed);
        CRect box;
        getBoundingRect(box);
        dc->Rectangle(&box);
        if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
            dc->SelectObject(brush);
        dc->SetBkMode(mode);
        // The dashed pen is destroyed at the end of this block, so it must be out of the device
        // context by then.
        dc->SelectObject(oldPen);
    }
    CRect s;
    handleRect(s, localToImage(m_seed));
    s.DeflateRect(3, 3);
    if (dragOutline) {
        // R2_NOT inverts the pixels, so drawing the same outline a second time removes it.
        const int rop = dc->SetROP2(R2_NOT);
        dc->Ellipse(&s);
        dc->SetROP2(rop);
    } else {
        CPen solid(PS_SOLID, pen(), m_penColor);
        CPen* old = dc->SelectObject(&solid);
        dc->Ellipse(&s);
        dc->SelectObject(old);
    }
}

BOOL DOMagicWand::hitTest(CPoint point)
{
    if (!m_visible || isLocked())
        return 0;
    m_grabbedPoint = nullptr;
    CRect s;
    handleRect(s, localToImage(m_seed));
    // Left and top edges count as hits, right and bottom do not.
    if (point.x >= s.left && point.x < s.right && point.y >= s.top && point.y < s.bottom) {
        // Points at the seed member itself, so a write through the grabbed point moves the seed.
        m_grabbedPoint = &m_seed;
        return 1;
    }
    return 0;
}

BOOL DOMagicWand::setShowName(BOOL)
{
    m_showName = 0;
    return 1;
}

void ClipBoard::clear()
{
    g_clipboard.reset();
}

// Null leaves the held objects alone, while an empty list clears them. Otherwise clones are
// stored, leaving the caller's objects untouched.
BOOL ClipBoard::setObjects(const std::vector<MDrawObject*>* objects)
{
    if (!objects)
        return 1;
    clear();
    if (objects->empty())
        return 1;
    Objects copies;
    for (MDrawObject* o : *objects)
        if (auto copy = MDrawObject::cloneIfDrawObject(o))
            copies.push_back(std::move(copy));
    g_clipboard = std::move(copies);
    return 1;
}

const ClipBoard::Objects* ClipBoard::getObjects()
{
    // The pointer refers to the shared list, whose objects are destroyed by the next clear or
    // non-null setObjects.
    return g_clipboard ? &*g_clipboard : nullptr;
}

void ClipBoard::setSource(MDrawObjectMgr* manager)
{
    g_source = manager;
}

MDrawObjectMgr* ClipBoard::getSource()
{
    return g_source;
}
