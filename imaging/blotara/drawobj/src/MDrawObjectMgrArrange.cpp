// MDrawObjectMgrArrange.cpp -- aligning, nudging and spacing the selected objects. A moved object's
// quantitation results are let go: they measured the pixels of its old place.
#include "drawobj/MDrawObjectMgr.h"

#include "RectMath.h"
#include "drawobj/MGroup.h"
#include "drawobj/QntSemantics.h"

#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <algorithm>

using drawobj::united;

namespace {

CRect boundsOf(MDrawObject& object)
{
    CRect r;
    object.getBoundingRect(r);
    return r;
}

/// Half of a non-negative x, rounded half up.
int half(int x)
{
    // Adding 0.5 before the cast cuts the fraction off does the rounding: 21 gives 10.5 + 0.5 =
    // 11, while 20 gives 10.5, cut to 10.
    return static_cast<int>(x * 0.5 + 0.5);
}

// Goes down through groups by calling itself for each member, so results held by nested objects
// are let go too. An object whose owner is not a QntSemantics is passed by.
void releaseResults(MDrawObject& object)
{
    if (auto* state = dynamic_cast<QntSemantics*>(object.getOwner()))
        state->releaseResult();
    if (auto* group = dynamic_cast<MGroup*>(&object))
        for (const auto& member : group->members())
            releaseResults(*member);
}

} // namespace

// Aligning, nudging and spacing all move objects through here. The old place is invalidated before
// the move and the new one after it, because repaintRect follows the object's present position.
void MDrawObjectMgr::shiftObject(MDrawObject& object, int dx, int dy)
{
    CRect before = repaintRect(object);
    invalidateRect(before);
    const CRect r = boundsOf(object);
    // moveBy takes a from point and a to point; the top left corner of the bounds serves as the
    // reference, so their difference is exactly dx, dy.
    object.moveBy(CPoint(r.left, r.top), CPoint(r.left + dx, r.top + dy));
    CRect after = repaintRect(object);
    invalidateRect(after);
    releaseResults(object);
}

// Called once at the end of a command, and only after an object was really shifted, so that a
// command without effect does not mark the drawing as modified.
void MDrawObjectMgr::movedSomething()
{
    Notifier::m_modified = 1;
    setRedraw(1);
    m_redraw = 1;
}

// Modes 0 to 3 bring the left, right, top or bottom edges to those of the box around the whole
// selection; 4 and 5 bring the middles together, vertically and horizontally. It needs two or more
// objects in m_selection and no m_selected, and returns 1 only if something moved.
int MDrawObjectMgr::alignSelection(int mode)
{
    if (!m_selection || m_selected)
        return 0;
    static constexpr int kCodes[] = {12, 14, 16, 18, 20, 22};
    ui::CWaitCursor wait;
    OperationGuard guard(*this, mode >= 0 && mode < 6 ? kCodes[mode] : 24);
    if (m_selection->size() < 2)
        return 0;
    CRect u = boundsOf(*m_selection->front());
    for (MDrawObject* o : *m_selection) {
        const CRect r = boundsOf(*o);
        // Plain minimum and maximum let a box of zero width or height, such as that of a straight
        // line, count towards the common box.
        u = CRect(std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                  std::max(u.bottom, r.bottom));
    }
    bool moved = false;
    // The common box was fixed before the first move, so the shifts do not depend on the order of
    // the objects.
    for (MDrawObject* o : *m_selection) {
        const CRect r = boundsOf(*o);
        int dx = 0;
        int dy = 0;
        switch (mode) {
        case 0:
            dx = u.left - r.left;
            break;
        case 1:
            dx = u.right - r.right;
            break;
        case 2:
            dy = u.top - r.top;
            break;
        case 3:
            dy = u.bottom - r.bottom;
            break;
        case 4:
            // Both halves are rounded alike. With a common box from 0 to 100 and an object from 10
            // to 31, the middles are 50 and 10 + 11 = 21, so dy is 29 and the object ends at 39 to
            // 60.
            dy = (u.top + half(u.bottom - u.top)) - (r.top + half(r.bottom - r.top));
            break;
        case 5:
            dx = (u.left + half(u.right - u.left)) - (r.left + half(r.right - r.left));
            break;
        default:
            break;
        }
        if (dx != 0 || dy != 0) {
            shiftObject(*o, dx, dy);
            moved = true;
        }
    }
    if (!moved)
        return 0;
    movedSomething();
    return 1;
}

// Modes 0 to 3 move by one pixel left, right, up and down; 4 to 7 move by a large step in the same
// directions. The targets are copied first, from m_selection if it holds anything, otherwise from
// m_selected.
int MDrawObjectMgr::nudgeSelection(int mode)
{
    Selection targets;
    if (m_selection && !m_selection->empty())
        targets = *m_selection;
    else if (m_selected)
        targets = {m_selected};
    if (targets.empty())
        return 0;
    static constexpr int kOne[] = {60, 62, 64, 66, 70, 68, 72, 74};
    static constexpr int kSeveral[] = {61, 63, 65, 67, 71, 69, 73, 75};
    const int code = mode < 0 || mode > 7 ? 82 : (targets.size() > 1 ? kSeveral[mode] : kOne[mode]);
    OperationGuard guard(*this, code);
    CRect area;
    getImageRect(area);
    // The large step is a twentieth of the image, 32 for a width of 640, and at least 1, so that
    // an image narrower than 20 pixels still allows a move.
    const int largeX = std::max(area.Width() / 20, 1);
    const int largeY = std::max(area.Height() / 20, 1);
    int dx = 0;
    int dy = 0;
    switch (mode) {
    case 0:
        dx = -1;
        break;
    case 1:
        dx = 1;
        break;
    case 2:
        dy = -1;
        break;
    case 3:
        dy = 1;
        break;
    case 4:
        dx = -largeX;
        break;
    case 5:
        dx = largeX;
        break;
    case 6:
        dy = -largeY;
        break;
    case 7:
        dy = largeY;
        break;
    default:
        break;
    }
    bool moved = false;
    for (MDrawObject* o : targets) {
        const CRect r = boundsOf(*o);
        // Taking in the object's own box lets one that already sticks out be nudged back: with an
        // image from 0 to 100 and a box from -10 to 20, a step of 1 gives -9, which is within the
        // area.
        area = united(area, r);
        const CRect shifted(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
        // Each target is judged by itself, so some may move while others stay at the edge. A box
        // with no area is not held back.
        const bool within =
            shifted.IsRectEmpty() || (shifted.left >= area.left && shifted.top >= area.top &&
                                      shifted.right <= area.right && shifted.bottom <= area.bottom);
        if (within && (dx != 0 || dy != 0)) {
            shiftObject(*o, dx, dy);
            moved = true;
        }
    }
    if (!moved)
        return 0;
    movedSomething();
    refreshViews();
    return 1;
}

// Evens out the gaps between neighbours, across for mode 0 and down for mode 1. The first and last
// objects in sorted order stay put, so with only two objects nothing moves and the result is 0.
int MDrawObjectMgr::spaceSelection(int mode)
{
    if (!m_selection || m_selected)
        return 0;
    ui::CWaitCursor wait;
    OperationGuard guard(*this, mode == 0 ? 26 : (mode == 1 ? 28 : 30));
    if (m_selection->size() < 2 || (mode != 0 && mode != 1))
        return 0;
    const bool across = mode == 0;
    auto nearEdge = [&](MDrawObject* o) { return across ? boundsOf(*o).left : boundsOf(*o).top; };
    auto farEdge = [&](MDrawObject* o) { return across ? boundsOf(*o).right : boundsOf(*o).bottom; };
    Selection order = *m_selection;
    std::stable_sort(order.begin(), order.end(),
                     [&](MDrawObject* a, MDrawObject* b) { return nearEdge(a) < nearEdge(b); });
    // Overlaps count as negative gaps. Boxes at 0-10, 15-25 and 50-60 give 5 + 25 = 30.
    long long space = 0;
    for (std::size_t k = 1; k < order.size(); ++k)
        space += static_cast<long long>(nearEdge(order[k])) - farEdge(order[k - 1]);
    if (space <= 0) {
        AfxMessageBox(kNoSpace, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    const long long m = static_cast<long long>(order.size()) - 1;
    // Division drops the remainder, which is left in the last gap: a space of 31 over two gaps
    // gives 15 and then 16.
    const int gap = static_cast<int>(space / m);
    bool moved = false;
    for (std::size_t k = 1; k + 1 < order.size(); ++k) {
        // The previous object has already been moved, so its far edge is read afresh and the order
        // of the loop matters. In the example of 30 the gap is 15, and the middle box shifts by 15
        // + 10 - 15 = 10, to 25-35.
        const int shift = gap + farEdge(order[k - 1]) - nearEdge(order[k]);
        if (shift != 0) {
            shiftObject(*order[k], across ? shift : 0, across ? 0 : shift);
            moved = true;
        }
    }
    if (!moved)
        return 0;
    movedSomething();
    return 1;
}
