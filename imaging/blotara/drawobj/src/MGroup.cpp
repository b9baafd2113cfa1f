// MGroup.cpp -- groups: every geometric change goes to the members, then frame, extent and labels
// follow them again.
#include "drawobj/MGroup.h"

#include "drawobj/ObjectArchive.h"

#include <cmath>
#include <iterator>
#include <utility>

// Makes several drawing objects behave as one. The group owns its members, passes each change on
// to them and then lets recalcBounds measure them again. Two rectangles are kept: m_frameRect
// joins the members' bounding boxes and serves for hits, handles and export, while m_extent joins
// their repaint areas and the group's own visible labels. Code that changes members or labels has
// to call recalcBounds afterwards, or both rectangles go stale.
IMPLEMENT_DYNCREATE(MGroup, MDrawObjectExt)

namespace {

// Compared with getType in dragTo to find the members that need whole-object mode.
constexpr int kGridType = 1008;

} // namespace

MGroup::MGroup() : MGroup(Members{}) { }

// Takes over the members but does not measure them; the frame is first set by a later
// recalcBounds.
MGroup::MGroup(Members members) : m_members(std::move(members))
{
    m_name = "1";
    m_lineWidth = 0;
    m_showName = 0;
    placeLabels();
}

// Clones the members, so the two groups share none. Measuring has to wait until the clones are in.
// A copy starts with export and name display off, whatever the source had.
MGroup::MGroup(const MGroup& source) : MDrawObjectExt(source)
{
    std::vector<const MDrawObject*> others;
    for (const auto& m : source.m_members)
        others.push_back(m.get());
    copyMembers(others);
    recalcBounds();
    m_exportEnabled = 0;
    m_showName = 0;
    setName(m_name);
    placeLabels();
}

MGroup::~MGroup()
{
    for (auto& member : m_members) {
        if (!member)
            continue;
        // An owner that answers onDestroy with a nonzero value is deleted here. The member is
        // detached first, so that it holds no pointer to a deleted owner when the list is cleared.
        if (Notifier* owner = member->getOwner(); owner && owner->onDestroy()) {
            member->setOwner(nullptr);
            std::unique_ptr<Notifier> ended(owner);
        }
    }
    m_members.clear();
}

void MGroup::Serialize(drawobj::ObjectWriter& ar) const
{
    MDrawObjectExt::Serialize(ar);
    // The frame is stored as an MRect object, though the group keeps just a rectangle. The object
    // lives only for this call and is therefore handed over as temporary.
    MRect frame;
    frame.setRect(m_frameRect.left, m_frameRect.top, m_frameRect.right, m_frameRect.bottom);
    ar.temporaryObject(frame);
    ar.i32(m_extent.left);
    ar.i32(m_extent.top);
    ar.i32(m_extent.right);
    ar.i32(m_extent.bottom);
    std::vector<const MDrawObject*> members;
    for (const auto& m : m_members)
        members.push_back(m.get());
    ar.objectArray(members);
}

// Reads in the order of writing: base data, frame, four extent values, members. Without a frame
// object r stays empty and m_frameRect keeps its value.
void MGroup::Serialize(drawobj::ObjectReader& ar)
{
    MDrawObjectExt::Serialize(ar);
    CRect r;
    if (auto frame = ar.object("MRect")) {
        frame->getBoundingRect(r);
        m_frameRect = r;
    }
    m_extent.left = ar.i32();
    m_extent.top = ar.i32();
    m_extent.right = ar.i32();
    m_extent.bottom = ar.i32();
    if (auto members = ar.memberArray()) {
        // The move iterators transfer ownership; members already present stay behind the ones
        // read.
        m_members.insert(m_members.begin(), std::make_move_iterator(members->begin()),
                         std::make_move_iterator(members->end()));
        // The labels are placed about the stored frame. Nothing is measured here, so the stored
        // extent holds until the next recalcBounds.
        m_nameLabel.placeAt(&r, m_nameLabel.getPosition());
        m_commentLabel.placeAt(&r, m_commentLabel.getPosition());
    }
}

// Measures afresh from the members. Boxes (0,0)-(10,10) and (20,5)-(30,15) give the frame
// (0,0)-(30,15).
void MGroup::recalcBounds()
{
    CRect u;
    m_extent = CRect();
    for (auto& m : m_members) {
        // Hidden members still count. Only those are shown for the measurement: restoring a
        // visible nested group from its answer would hide it whenever one of its members is hidden.
        const bool hidden = !m->isVisible();
        // A hidden member may answer with an empty box, as this group itself does in
        // getBoundingRect.
        if (hidden)
            m->setVisible(1);
        CRect r;
        m->getInvalidRect(r);
        joinRect(m_extent, r);
        m->getBoundingRect(r);
        joinRect(u, r);
        if (hidden)
            m->setVisible(0);
    }
    m_frameRect = u;
    // The labels are placed about the new frame before they are measured, so that m_extent takes
    // in their new places.
    m_nameLabel.placeAt(&u, m_nameLabel.getPosition());
    m_commentLabel.placeAt(&u, m_commentLabel.getPosition());
    CRect label;
    if (m_nameLabel.isVisible()) {
        m_nameLabel.getBoundingRect(label);
        joinRect(m_extent, label);
    }
    if (m_commentLabel.isVisible()) {
        m_commentLabel.getBoundingRect(label);
        joinRect(m_extent, label);
    }
}

// An object that cannot be cloned is left out, and the result is 1 all the same. The caller has to
// measure the group afterwards.
BOOL MGroup::copyMembers(const std::vector<const MDrawObject*>& objects)
{
    for (const MDrawObject* o : objects)
        if (auto copy = MDrawObject::clone(o))
            m_members.push_back(std::move(copy));
    return 1;
}

// Hands the members to the caller and leaves an empty list, so the destructor no longer touches
// them or their owners.
MGroup::Members MGroup::releaseMembers()
{
    return std::exchange(m_members, Members{});
}

void MGroup::getBoundingRect(CRect& rect)
{
    rect = m_visible ? m_frameRect : CRect();
}

void MGroup::draw(CDC* dc, BOOL selected, int dragOutline)
{
    if (!m_visible || !dc || m_members.empty())
        return;
    CRect box;
    if (dragOutline) {
        const int rop = dc->SetROP2(R2_NOT);
        // Without the hollow brush, R2_NOT would invert the whole inside of the frame and not just
        // its edge.
        CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
        getBoundingRect(box);
        dc->Rectangle(&box);
        if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
            dc->SelectObject(brush);
        dc->SetROP2(rop);
    } else {
        forEach([&](MDrawObject& m) { m.draw(dc, 0, 0); });
        // Comes after the drawing because a member may place its labels anew while it draws, as
        // grids do, and that changes its repaint area.
        recalcBounds();
        placeLabels();
    }
    // The handles are filled with the DC's own brush, so they come before the hollow brush for the
    // dashed frame. Printing leaves both out.
    if (selected && !dc->IsPrinting()) {
        const int rop = dc->SetROP2(R2_NOT);
        getBoundingRect(box);
        CRect h;
        for (CPoint corner :
             {box.TopLeft(), CPoint(box.left, box.bottom), CPoint(box.right, box.top), box.BottomRight()}) {
            handleRect(h, corner);
            dc->Rectangle(&h);
        }
        CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
        // Keeps the gaps between the dashes untouched; in opaque mode they would be drawn as well.
        const int mode = dc->SetBkMode(TRANSPARENT);
        CPen dashed(PS_DASH, 0, RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&dashed);
        dc->Rectangle(&box);
        if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
            dc->SelectObject(brush);
        // The local pen has to leave the DC before it goes out of scope.
        dc->SelectObject(oldPen);
        dc->SetBkMode(mode);
        dc->SetROP2(rop);
    }
}

void MGroup::drawName(CDC* dc, BOOL selected)
{
    if (!m_visible)
        return;
    forEach([&](MDrawObject& m) { m.drawName(dc, selected); });
    MDrawObjectExt::drawName(dc, selected);
}

void MGroup::drawComment(CDC* dc, BOOL selected)
{
    if (!m_visible)
        return;
    forEach([&](MDrawObject& m) { m.drawComment(dc, selected); });
    MDrawObjectExt::drawComment(dc, selected);
}

// Tests the frame as last measured and never the single members, so empty space between them hits
// too. The owner hears of the click before the test, also when it misses.
BOOL MGroup::hitTest(CPoint point)
{
    if (!m_visible || isLocked())
        return 0;
    if (m_owner)
        m_owner->lButtonDown(1, point);
    CRect box;
    getBoundingRect(box);
    return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

BOOL MGroup::setShowName(BOOL show)
{
    const BOOL result = MDrawObjectExt::setShowName(show);
    // A shown label counts in m_extent, so switching it on or off changes the area to repaint.
    recalcBounds();
    return result;
}

BOOL MGroup::setShowComment(BOOL show)
{
    const BOOL result = MDrawObjectExt::setShowComment(show);
    recalcBounds();
    return result;
}

BOOL MGroup::setNamePosition(int code)
{
    const BOOL result = MDrawObjectExt::setNamePosition(code);
    // A label in a new place can reach beyond the old extent.
    recalcBounds();
    return result;
}

BOOL MGroup::setCommentPosition(int code)
{
    const BOOL result = MDrawObjectExt::setCommentPosition(code);
    recalcBounds();
    return result;
}

std::string MGroup::assignAutoName(ObjectNaming* manager)
{
    std::string name;
    makeUniqueName(name, manager, 1);
    m_name = name;
    return name;
}

BOOL MGroup::setVisible(BOOL visible)
{
    BOOL all = MDrawObject::setVisible(visible);
    // The call stands left of the && so that every member is switched, even after an earlier one
    // has answered 0. The result is 1 only if the group and all members gave a nonzero answer.
    forEach([&](MDrawObject& m) { all = m.setVisible(visible) && all; });
    return all ? 1 : 0;
}

void MGroup::rotateDegreesAbout(double degrees, CPoint centre)
{
    if (m_flags & kNoRotate)
        return;
    // All members turn about the same centre, not about their own pivots, so they keep their
    // places relative to each other.
    forEach([&](MDrawObject& m) { m.rotateDegreesAbout(degrees, centre); });
    recalcBounds();
}

void MGroup::rotateDegrees(double degrees)
{
    rotateDegreesAbout(degrees, m_pivot);
}

void MGroup::rotateRadiansAbout(double radians, CPoint centre)
{
    if (m_flags & kNoRotate)
        return;
    forEach([&](MDrawObject& m) { m.rotateRadiansAbout(radians, centre); });
    recalcBounds();
}

void MGroup::rotateRadians(double radians)
{
    rotateRadiansAbout(radians, m_pivot);
}

BOOL MGroup::rotateByDrag(CPoint from, CPoint to)
{
    if (m_flags & kNoRotate)
        return 0;
    const double angle = angleBetween(from, to, m_pivot);
    // The limit is about one degree, or 0.01745 radians: a drag of 0.01 does nothing and returns
    // 0, one of 0.02 turns the group. Direct rotations of the group have no such limit.
    if (std::fabs(angle) < 3.14159 / 180)
        return 0;
    rotateRadiansAbout(angle, m_pivot);
    return 1;
}

void MGroup::moveBy(CPoint from, CPoint to)
{
    forEach([&](MDrawObject& m) { m.moveBy(from, to); });
    recalcBounds();
}

void MGroup::dragTo(CPoint from, CPoint to)
{
    // A group is moved as a whole, never reshaped: a grid inside it moves whole too.
    forEach([&](MDrawObject& m) {
        if (m.getType() == kGridType)
            m.setWholeObjectMode(1);
        m.moveBy(from, to);
    });
    recalcBounds();
}

void MGroup::setPenSize(int size)
{
    m_penSize = size;
    forEach([&](MDrawObject& m) { m.setPenSize(size); });
}

void MGroup::setPenColor(COLORREF colour)
{
    m_penColor = colour;
    forEach([&](MDrawObject& m) { m.setPenColor(colour); });
}

// Goes to the members alone; the group's own m_lineWidth keeps its value.
void MGroup::setLineWidth(int width)
{
    forEach([&](MDrawObject& m) { m.setLineWidth(width); });
}

void MGroup::setPivot(const CPoint* pivot)
{
    MDrawObject::setPivot(pivot);
    // The members get the pivot as the base class stored it, not the argument.
    forEach([&](MDrawObject& m) { m.setPivot(&m_pivot); });
}

BOOL MGroup::enableExport(int flag)
{
    m_exportEnabled = flag;
    return 1;
}

bool MGroup::exportRecord(std::span<std::byte> record)
{
    // A group with export off counts as a success with nothing written.
    if (!m_exportEnabled)
        return true;
    // The frame's corners stand for the group; the member list is not exported.
    CPoint corners[4] = {m_frameRect.TopLeft(), CPoint(m_frameRect.right, m_frameRect.top),
                         m_frameRect.BottomRight(), CPoint(m_frameRect.left, m_frameRect.bottom)};
    // The list points into the local array, so it is valid only during this call.
    return writeExportRecord(record, PointList{&corners[0], &corners[1], &corners[2], &corners[3]});
}

// Passes the group's name on to the members, so it has to run again after a change of name.
void MGroup::stampName()
{
    MDrawObject::stampName();
    forEach([&](MDrawObject& m) { m.setGroupName(m_name); });
}

void MGroup::setMapper(ObjectView* view)
{
    MDrawObjectExt::setMapper(view);
    forEach([&](MDrawObject& m) { m.setMapper(view); });
}

// The members are told first, but only the group's own answer is returned.
int MGroup::onSelect(int selected)
{
    forEach([&](MDrawObject& m) { m.onSelect(selected); });
    return MDrawObject::onSelect(selected);
}

// Here the group is notified before its members; the overload with coordinates does it the other
// way round. Both return the group's own answer.
int MGroup::onMove(TXSTATE state)
{
    const int result = MDrawObject::onMove(state);
    forEach([&](MDrawObject& m) { m.onMove(state); });
    return result;
}

int MGroup::onMove(TXSTATE state, long x, long y)
{
    forEach([&](MDrawObject& m) { m.onMove(state, x, y); });
    return MDrawObject::onMove(state, x, y);
}
