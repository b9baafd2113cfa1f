// GeometryTest.cpp -- placement, rotation, hit bands, keys and the rename and removal protocols of
// the draw-object base, with the worked values of the format and behaviour tables.
#include "drawobj/MDrawObject.h"
#include "drawobj/MLine.h"
#include "drawobj/MRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct PlacementCase {
    const char* name;
    double offsetX;
    double offsetY;
    CPoint local;
    CPoint image;
};

TEST(DrawObjectGeometry, LocalToImageRoundsByAddingHalfAndTruncating)
{
    // The image x is x plus the offset, the image y is y minus it; then a half is added and the
    // fraction cut off. So 10.5 gives 11, 0 + 20.5 gives 21, -1.6 + 0.5 = -1.1 gives -1, and 7 - 5
    // + 0.5 = 2.5 gives 2.
    const PlacementCase cases[] = {
        {"offsets", 10.5, -20.5, {0, 0}, {11, 21}},
        {"negative x truncates", -1.6, 0.0, {0, 0}, {-1, 0}},
        {"small negative gives zero", -0.4, 0.0, {0, 0}, {0, 0}},
        {"y points up in the offset", 0.0, 5.0, {3, 7}, {3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MDrawObject o;
        o.setPlacement(1.0, 0.0, c.offsetX, c.offsetY);
        EXPECT_EQ(o.localToImage(c.local), c.image);
    }
}

TEST(DrawObjectGeometry, HostilePlacementsSaturateInsteadOfOverflowing)
{
    MDrawObject o;
    // Converting a double that is too large, or not a number, to an integer is undefined in C++,
    // so the mapping has to catch both first. Not-a-number is expected to give 0.
    o.setPlacement(1.0, 0.0, 1e300, std::nan(""));
    const CPoint p = o.localToImage(CPoint(0, 0));
    // A lower bound is enough here; the exact value at which the mapping saturates is left open.
    EXPECT_GT(p.x, 1000000);
    EXPECT_EQ(p.y, 0);
}

TEST(DrawObjectGeometry, RotationIgnoresAnglesBelowTheMinimum)
{
    MLine line(CPoint(0, 0), CPoint(10, 0));
    // Grabs the end point, so that the null check after the second rotation shows that a real turn
    // lets go of it.
    line.hitTest(CPoint(0, 0));
    ASSERT_NE(line.getGrabbedPoint(), nullptr);
    // Exactly one degree is still ignored and leaves cosine and sine untouched, which is why they
    // can be compared exactly; 1.001 is already a turn.
    line.rotateDegrees(1.0);
    EXPECT_EQ(line.getCosine(), 1.0);
    EXPECT_EQ(line.getSine(), 0.0);
    line.rotateDegrees(1.001);
    EXPECT_NE(line.getSine(), 0.0);
    EXPECT_EQ(line.getGrabbedPoint(), nullptr);

    MLine fixed(CPoint(0, 0), CPoint(10, 0));
    fixed.setFlags(MDrawObject::kNoRotate);
    fixed.rotateDegrees(45);
    EXPECT_EQ(fixed.getSine(), 0.0);
}

TEST(DrawObjectGeometry, QuarterTurnCounterClockwiseAboutTheOrigin)
{
    MLine line(CPoint(0, 0), CPoint(10, 0));
    line.rotateRadiansAbout(3.14159265358979 / 2, CPoint(0, 0));
    // Counter-clockwise on the screen, where y points down: (10, 0) goes to (0, -10), which the
    // mapping's add-a-half-and-truncate rounding brings to -9.
    EXPECT_EQ(line.localToImage(CPoint(10, 0)), CPoint(0, -9));
}

TEST(DrawObjectGeometry, SegmentHitBandNarrowsForShortSegments)
{
    MLine line;
    line.setPenSize(1);
    // 8 pixels long: tolerance 1, so one pixel off the line misses.
    EXPECT_TRUE(line.hitSegment(CPoint(0, 0), CPoint(8, 0), CPoint(4, 0)));
    // The limit itself is outside the band: a distance of 1 misses at tolerance 1, and below a
    // distance of 5 misses at tolerance 5.
    EXPECT_FALSE(line.hitSegment(CPoint(0, 0), CPoint(8, 0), CPoint(4, 1)));
    // 100 pixels long: tolerance 5.
    EXPECT_TRUE(line.hitSegment(CPoint(0, 0), CPoint(100, 0), CPoint(50, 4)));
    EXPECT_FALSE(line.hitSegment(CPoint(0, 0), CPoint(100, 0), CPoint(50, 5)));
    EXPECT_TRUE(line.hitSegment(CPoint(0, 0), CPoint(100, 100), CPoint(50, 53)));
    // Six pixels below the diagonal is about 4.2 at right angles to it, yet a miss is expected.
    // Measuring the perpendicular distance against a tolerance of 5 would break this case.
    EXPECT_FALSE(line.hitSegment(CPoint(0, 0), CPoint(100, 100), CPoint(50, 56)));
    // A locked object refuses a hit even exactly on the line.
    line.setFlags(MDrawObject::kLocked);
    EXPECT_FALSE(line.hitSegment(CPoint(0, 0), CPoint(100, 0), CPoint(50, 0)));
}

TEST(DrawObjectGeometry, OffsetSegmentMovesSideways)
{
    int x1, y1, x2, y2;
    MDrawObject::offsetSegment(10, 20, 30, 20, 5, x1, y1, x2, y2);
    EXPECT_EQ(CPoint(x1, y1), CPoint(10, 25));
    EXPECT_EQ(CPoint(x2, y2), CPoint(30, 25));
    // The line to the right moved down and this downward line moves right, both towards larger
    // coordinates. A normal that simply turns with the direction would send one of them the other
    // way.
    MDrawObject::offsetSegment(0, 0, 0, 10, 3, x1, y1, x2, y2);
    EXPECT_EQ(CPoint(x1, y1), CPoint(3, 0));
    MDrawObject::offsetSegment(1, 2, 3, 4, 0, x1, y1, x2, y2);
    EXPECT_EQ(CPoint(x2, y2), CPoint(3, 4));
}

TEST(DrawObjectGeometry, ObjectKeysAndNames)
{
    MRect group;
    group.setName("G");
    // The key is the four-letter type, a dash and the name padded on the left to four characters,
    // so "G" gets three blanks.
    EXPECT_EQ(MDrawObject::makeObjectKey(&group), "RECT-   G");
    EXPECT_EQ(MDrawObject::nameFromKey("GRUP-   G"), "G");
    EXPECT_EQ(MDrawObject::nameFromKey("#GRUP-   G"), "G");
    // A key whose name part is all blanks has no name to give and comes back whole.
    EXPECT_EQ(MDrawObject::nameFromKey("LINE-    "), "LINE-    ");
    group.setName(std::string(40, 'n'));
    // Type and dash take 5 of the 30 characters, so 25 of the 40 letters are kept.
    EXPECT_EQ(MDrawObject::makeObjectKey(&group).size(), 30u);
    MDrawObject bare;
    EXPECT_EQ(MDrawObject::makeObjectKey(&bare), "    -DrawObject");
    EXPECT_EQ(MDrawObject::makeObjectKey(nullptr), "");

    char buffer[8];
    EXPECT_STREQ(MDrawObject::formatDigits(7, buffer, 3), "007");
    // A number with too many digits returns null but still leaves its low digits in the buffer, so
    // callers have to test the result, not the text. threeDigits drops the thousands without a
    // sign of it.
    EXPECT_EQ(MDrawObject::formatDigits(1234, buffer, 3), nullptr);
    EXPECT_STREQ(buffer, "234");
    EXPECT_EQ(MDrawObject::threeDigits(1012), "012");
}

TEST(DrawObjectGeometry, BareObjectAnswersEmpty)
{
    MDrawObject o;
    // The rectangle starts non-empty so that the test notices if getBoundingRect leaves it alone.
    CRect r(1, 2, 3, 4);
    o.getBoundingRect(r);
    EXPECT_TRUE(r == CRect());
    EXPECT_EQ(o.getType(), 0);
    EXPECT_EQ(o.getTypeName(), "");
    EXPECT_EQ(o.getPointCount(), 0);
    // With no points, nothing lies outside, so even a far rectangle contains the object.
    EXPECT_TRUE(o.isInsideRect(CRect(100, 100, 101, 101)));
}

TEST(DrawObjectGeometry, RectangleTestsHonourStateOnlyWhenAsked)
{
    MRect rect(CPoint(10, 10), CPoint(30, 20));
    const CRect overlapping(25, 15, 40, 40);
    EXPECT_TRUE(rect.intersectsRect(overlapping, 1));
    EXPECT_FALSE(rect.intersectsRect(CRect(31, 21, 40, 40), 1));
    rect.setVisible(0);
    EXPECT_FALSE(rect.intersectsRect(overlapping, 1));
    // The last argument decides whether visibility counts: 0 finds the hidden rectangle too. The
    // lock set below refuses in either case, while isInsideRect looks at neither state.
    EXPECT_TRUE(rect.intersectsRect(overlapping, 0));
    EXPECT_TRUE(rect.isInsideRect(CRect(0, 0, 30, 20)));
    // The edges count as inside, so a right side of 30 fits into 30 but not into 29.
    EXPECT_FALSE(rect.isInsideRect(CRect(0, 0, 29, 20)));
    rect.setFlags(MDrawObject::kLocked);
    EXPECT_FALSE(rect.intersectsRect(overlapping, 0));
    EXPECT_TRUE(rect.isInsideRect(CRect(0, 0, 30, 20)));

    // Without a point the pivot goes to the centre of the box, rounded half up.
    MRect odd(CPoint(0, 0), CPoint(5, 3));
    odd.setPivot(nullptr);
    CPoint pivot;
    odd.getPivot(pivot);
    EXPECT_EQ(pivot, CPoint(3, 2));
}

TEST(DrawObjectGeometry, PenSizesAndLineWidthsAreClamped)
{
    MLine line;
    MRect rect;
    line.setPenSize(0);
    EXPECT_EQ(line.getPenSize(), 1);
    line.setPenSize(12);
    EXPECT_EQ(line.getPenSize(), 9);
    // A width below the range is treated like one above it: both give 99 on a line and 0 on a
    // rectangle.
    for (int width : {150, -5}) {
        line.setLineWidth(width);
        EXPECT_EQ(line.getLineWidth(), 99);
        rect.setLineWidth(width);
        EXPECT_EQ(rect.getLineWidth(), 0);
    }
}

/// An owner that records what it was told and can refuse renames and removal.
class RecordingOwner : public Notifier {
public:
    // The log keeps the state number of each rename call, so a test can check the order of asking
    // and telling. The answer is whatever the test has set.
    int onRename(TXSTATE state, Notifier*) override
    {
        log += "rename" + std::to_string(int(state)) + ' ';
        return allowRename;
    }
    int remove(Notifier*) override { return allowRemove; }
    int onMove(TXSTATE, long, long) override
    {
        log += "move ";
        return 1;
    }
    int onSize(TXSTATE, long, long) override
    {
        log += "size ";
        return 1;
    }
    std::string log;
    int allowRename = 1;
    int allowRemove = 1;
};

TEST(DrawObjectProtocol, RenamesAskTheOwnerAndHonourTheLock)
{
    MRect rect;
    RecordingOwner owner;
    rect.setOwner(&owner);
    EXPECT_EQ(rect.setName("A"), 1);
    // The owner is called twice, with state 0 before the name changes and with state 1 after it.
    EXPECT_EQ(owner.log, "rename0 rename1 ");
    EXPECT_EQ(rect.getNameLabel()->getText(), "A");

    owner.allowRename = 0;
    EXPECT_EQ(rect.setName("B"), 0);
    EXPECT_EQ(rect.getName(), "A");
    EXPECT_EQ(rect.getNameLabel()->getText(), "A");

    owner.log.clear();
    // The owner would still refuse at this point, so the failed call proves little; the empty log
    // shows that the lock is looked at before the owner is asked.
    rect.setFlags(MDrawObject::kNameLocked);
    EXPECT_EQ(rect.setName("C"), 0);
    EXPECT_EQ(owner.log, "");
    // The owner is declared after the rectangle and so dies first. Without this the rectangle
    // would be left pointing at a dead owner.
    rect.setOwner(nullptr);
}

TEST(DrawObjectProtocol, MovesOfAGrabbedPointReachTheOwnerAsSizeChanges)
{
    MLine line(CPoint(0, 0), CPoint(50, 0));
    RecordingOwner owner;
    line.setOwner(&owner);
    line.onMove(Notifier::TXSTATE(1), 2, 3);
    // Grabbing the end point is what makes the same onMove call arrive as a size change.
    line.hitTest(CPoint(50, 0));
    line.onMove(Notifier::TXSTATE(1), 2, 3);
    EXPECT_EQ(owner.log, "move size ");
    line.setOwner(nullptr);
}

TEST(DrawObjectProtocol, RemovalDeletesTheAgreeingOwner)
{
    MRect rect;
    auto* owner = new RecordingOwner; // handed to the object, which deletes it on removal
    rect.setOwner(owner);
    EXPECT_EQ(rect.remove(), 1);
    EXPECT_EQ(rect.getOwner(), nullptr);

    RecordingOwner refusing;
    // This owner is on the stack, so it must refuse: an agreeing owner is deleted by the object.
    refusing.allowRemove = 0;
    rect.setOwner(&refusing);
    EXPECT_EQ(rect.remove(), 0);
    EXPECT_EQ(rect.getOwner(), &refusing);
    rect.setOwner(nullptr);

    // The owner is detached by now, so the flag alone accounts for the refusal.
    rect.setFlags(MDrawObject::kNoRemove);
    EXPECT_EQ(rect.remove(), 0);
}

TEST(DrawObjectProtocol, HidingIsRefusedWhenFlagged)
{
    MRect rect;
    rect.setFlags(MDrawObject::kNoHide);
    // The 1 matches the visibility that stays on; it does not mean that hiding worked.
    EXPECT_EQ(rect.setVisible(0), 1);
    EXPECT_EQ(rect.isVisible(), 1);
}

TEST(DrawObjectProtocol, CloneCopiesTheVisibleStateOnly)
{
    MLine line(CPoint(1, 2), CPoint(30, 40));
    line.setName("Seven");
    line.setText("comment");
    line.setFlags(MDrawObject::kNoMoveX);
    line.setPlacement(0.6, 0.8, 3.5, -2.5);
    line.setPenSize(3);
    line.setLineWidth(4);
    line.stampName();
    line.setGroupName("G");
    RecordingOwner owner;
    line.setOwner(&owner);
    // The click is mapped through the placement so that it lands on the first point and grabs it.
    // Otherwise the null check on the copy's grabbed point would show nothing.
    line.hitTest(line.localToImage(CPoint(1, 2)));

    const auto copy = MDrawObject::clone(&line);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), 1001);
    EXPECT_EQ(copy->getName(), "Seven");
    EXPECT_EQ(copy->getText(), "comment");
    EXPECT_EQ(copy->getFlags(), MDrawObject::kNoMoveX);
    EXPECT_EQ(copy->getSine(), 0.8);
    EXPECT_EQ(copy->getPenSize(), 3);
    EXPECT_EQ(copy->getLineWidth(), 4);
    EXPECT_EQ(copy->getStampedName(), "");
    EXPECT_EQ(copy->getGroupName(), "");
    EXPECT_EQ(copy->getOwner(), nullptr);
    EXPECT_EQ(copy->getGrabbedPoint(), nullptr);
    // Points are copied in local coordinates, so the 40 is unaffected by the placement.
    EXPECT_EQ(copy->getPoints()[1]->y, 40);
    line.setOwner(nullptr);
    EXPECT_EQ(MDrawObject::clone(nullptr), nullptr);
    MDrawObject bare;
    // The plain base object cannot be cloned and gives null, as a null pointer does.
    EXPECT_EQ(MDrawObject::clone(&bare), nullptr);
}

/// A manager that knows some names.
class FakeManager : public ObjectNaming {
public:
    int getNameCounter() const override { return counter; }
    void setNameCounter(int c) override { counter = c; }
    bool isProgramManager() const override { return true; }
    bool holdsName(const std::string& name) const override { return name == "Polygon" || name == "Polygon1"; }
    int counter = 4;
};

TEST(DrawObjectProtocol, UniqueNamesComeFromTheManager)
{
    FakeManager manager;
    MLine line;
    // The counter goes from 4 to 5 and the name is one above the stored value, "6".
    EXPECT_EQ(line.assignAutoName(&manager), "6");
    EXPECT_EQ(manager.counter, 5);
    std::string name = "Polygon";
    // "Polygon" and "Polygon1" are held, so the first free number is 2. The result tells whether
    // the name was changed; without a manager nothing is looked up and it stays.
    EXPECT_EQ(line.makeUniqueName(name, &manager, 1), 1);
    EXPECT_EQ(name, "Polygon2");
    name = "Free";
    EXPECT_EQ(line.makeUniqueName(name, nullptr, 1), 0);
    EXPECT_EQ(name, "Free");
}

} // namespace
