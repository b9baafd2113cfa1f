// GroupTest.cpp -- groups forward to their members, copy deeply, and store their members as a
// nested object array that reads back in file order.
#include "drawobj/DBAccess.h"
#include "drawobj/MGroup.h"
#include "drawobj/MLine.h"
#include "drawobj/MRect.h"
#include "drawobj/ObjectArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The two rectangles do not overlap, and their union is left 10, top 5, right 40, bottom 20. The
// second one alone gives the top and the right edge, so the frame checks below notice when it is
// left out.
MGroup::Members twoRects()
{
    MGroup::Members m;
    m.push_back(std::make_unique<MRect>(CPoint(10, 10), CPoint(20, 20)));
    m.push_back(std::make_unique<MRect>(CPoint(30, 5), CPoint(40, 15)));
    return m;
}

/// A draw object the clone operation does not know.
class Uncopyable : public MDrawObject {
public:
    int getType() const override { return 4242; }
};

// Writes the object as a list of one and parses the bytes again, so the caller compares a freshly
// built object with the one it passed in. The object is only borrowed, through a raw pointer in
// the list.
ObjectList readBack(const MDrawObject& object)
{
    const MDrawObject* list[] = {&object};
    const std::string bytes = drawobj::writeObjectList(list);
    return drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

TEST(Group, FrameIsTheUnionEvenOfHiddenMembers)
{
    MGroup group(twoRects());
    // Hidden before the recompute, so that recalcBounds itself meets a hidden member. Counting
    // only the visible one would give 10, 10, 20, 20.
    group.members()[1]->setVisible(0);
    group.recalcBounds();
    EXPECT_EQ(group.getFrame(), CRect(10, 5, 40, 20));
    EXPECT_FALSE(group.members()[1]->isVisible());
    CRect extent;
    // The invalid rectangle is tested for covering the frame, not for being equal to it, because
    // it may reach further.
    group.getInvalidRect(extent);
    EXPECT_TRUE(extent.left <= 10 && extent.top <= 5 && extent.right >= 40 && extent.bottom >= 20);
    // Hiding the group as a whole is another matter than hiding a member: the bounding rectangle
    // then comes back empty.
    group.setVisible(0);
    CRect box;
    group.getBoundingRect(box);
    EXPECT_EQ(box, CRect());
}

TEST(Group, LineWidthGoesToTheMembersThatTakeOne)
{
    MGroup::Members m;
    m.push_back(std::make_unique<MLine>(CPoint(10, 10), CPoint(60, 10)));
    m.push_back(std::make_unique<MRect>(CPoint(30, 5), CPoint(40, 15)));
    MGroup group(std::move(m));
    // 12 differs from the 0 that the rectangle and the group report, so a width stored in the
    // wrong place would show.
    group.setLineWidth(12);
    EXPECT_EQ(group.members()[0]->getLineWidth(), 12) << "a line in a group takes the new width";
    EXPECT_EQ(group.members()[1]->getLineWidth(), 0) << "a rectangle never has one";
    EXPECT_EQ(group.getLineWidth(), 0) << "the group keeps its own";
}

TEST(Group, RecomputeLeavesANestedGroupWithAHiddenMemberVisible)
{
    auto inner = std::make_unique<MGroup>(twoRects());
    // Hidden inside the inner group before that group is moved into the outer one. The outer
    // recompute must turn this neither into a hidden inner group nor into a hidden sibling.
    inner->members()[0]->setVisible(0);
    MGroup::Members m;
    m.push_back(std::move(inner));
    MGroup group(std::move(m));
    group.recalcBounds();
    const auto& nested = static_cast<const MGroup&>(*group.members()[0]);
    EXPECT_TRUE(nested.isVisible());
    EXPECT_TRUE(nested.members()[1]->isVisible());
}

TEST(Group, HidingAnswersOneOnlyWhenAllWereVisible)
{
    MGroup group(twoRects());
    // The answer describes the state before the call. Both members were visible, so it is 1;
    // showing them again answers 0 because they were hidden; and with just one member hidden the
    // last call answers 0 too.
    EXPECT_EQ(group.setVisible(0), 1);
    EXPECT_EQ(group.setVisible(1), 0);
    group.members()[0]->setVisible(0);
    EXPECT_EQ(group.setVisible(0), 0);
}

TEST(Group, SmallDragRotationChangesNothing)
{
    MGroup group(twoRects());
    group.recalcBounds();
    group.setPivot(nullptr);
    CPoint pivot;
    group.getPivot(pivot);
    // At a distance of 1000 one pixel is about 0.001 radians. The 17 pixels below give about
    // 0.0170, under the limit of about 0.01745, while 18 would pass it.
    const CPoint from(pivot.x + 1000, pivot.y);
    // Just under 3.14159 / 180 radians.
    const CPoint to(pivot.x + 1000, pivot.y + 17);
    EXPECT_EQ(group.rotateByDrag(from, to), 0);
    // Compared exactly, because a refused rotation must not touch the stored cosine at all.
    EXPECT_EQ(group.members()[0]->getCosine(), 1.0);
    // A quarter turn about the pivot. The check on the sine takes its absolute value, so it does
    // not depend on the direction of rotation.
    EXPECT_EQ(group.rotateByDrag(from, CPoint(pivot.x, pivot.y + 1000)), 1);
    EXPECT_NEAR(std::fabs(group.members()[0]->getSine()), 1.0, 1e-9);
}

TEST(Group, DragMovesMembersWholeIncludingNestedGroups)
{
    MGroup::Members outer;
    outer.push_back(std::make_unique<MGroup>(twoRects()));
    outer.push_back(std::make_unique<MLine>(CPoint(0, 0), CPoint(5, 0)));
    MGroup group(std::move(outer));
    // Moves by (7, 3). The nested rectangles' union becomes 17, 8, 47, 23 and the line runs from
    // (7, 3) to (12, 3) with a box from 2 to 4, which gives the frame 7, 2, 47, 23. No
    // recalcBounds follows, so the drag has to keep the frame current itself.
    group.dragTo(CPoint(0, 0), CPoint(7, 3));
    const auto& nested = static_cast<const MGroup&>(*group.members()[0]);
    EXPECT_EQ(nested.members()[0]->getLeft(), 17);
    EXPECT_EQ(nested.members()[1]->getTop(), 8);
    // A flat line's box is widened by one above and below.
    EXPECT_EQ(group.getFrame(), CRect(7, 2, 47, 23));
}

TEST(Group, CopyHoldsCopiesAndLeavesOutWhatCannotBeCloned)
{
    MGroup::Members m = twoRects();
    m.push_back(std::make_unique<Uncopyable>());
    MGroup group(std::move(m));
    group.setName("G7");
    const auto copy = MDrawObject::clone(&group);
    ASSERT_NE(copy, nullptr);
    const auto& g = static_cast<const MGroup&>(*copy);
    // Three members went in and two come out: the one that cannot be cloned is dropped without
    // failing the whole copy. This is an ASSERT because the next line indexes the list.
    ASSERT_EQ(g.members().size(), 2u);
    EXPECT_NE(g.members()[0].get(), group.members()[0].get());
    EXPECT_EQ(g.getName(), "G7");
    EXPECT_EQ(g.getFrame(), CRect(10, 5, 40, 20));
}

TEST(Group, StoredGroupLoadsMembersInOrderWithItsExtent)
{
    auto inner = std::make_unique<MGroup>(twoRects());
    inner->recalcBounds();
    MGroup::Members outer;
    outer.push_back(std::make_unique<MLine>(CPoint(1, 2), CPoint(3, 4)));
    outer.push_back(std::move(inner));
    MGroup group(std::move(outer));
    group.recalcBounds();
    CRect extent;
    group.getInvalidRect(extent);

    const MDrawObject* list[] = {&group};
    const std::string bytes = drawobj::writeObjectList(list);
    // After the extent, the member array refers to the object-array class the file opened with.
    drawobj::ObjectWriter tail;
    tail.i32(extent.left);
    tail.i32(extent.top);
    tail.i32(extent.right);
    tail.i32(extent.bottom);
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // The last two bytes are the member count 2, low byte first.
    tail.raw(std::string("\x01\x80\x02\x00", 4));
    EXPECT_NE(bytes.find(tail.bytes()), std::string::npos);

    const ObjectList back = readBack(group);
    ASSERT_EQ(back.size(), 1u);
    auto& g = static_cast<MGroup&>(*back[0]);
    ASSERT_EQ(g.members().size(), 2u);
    // The line was put in first and the nested group second, so these two checks fix the order of
    // the stored members.
    EXPECT_EQ(g.members()[0]->getTypeName(), "Line");
    EXPECT_EQ(g.members()[1]->getType(), 1010);
    EXPECT_EQ(static_cast<const MGroup&>(*g.members()[1]).members().size(), 2u);
    CRect loaded;
    g.getInvalidRect(loaded);
    EXPECT_EQ(loaded, extent);
    EXPECT_EQ(g.getFrame(), group.getFrame());
    // Labels are placed again on loading; from then on the record is stable.
    const MDrawObject* again[] = {back[0].get()};
    // The second record, not the first, is the reference: loading places the labels anew, so the
    // first may differ from what is written afterwards.
    const std::string second = drawobj::writeObjectList(again);
    const ObjectList third = drawobj::readObjectList(std::as_bytes(std::span(second.data(), second.size())));
    const MDrawObject* thirdList[] = {third[0].get()};
    EXPECT_EQ(drawobj::writeObjectList(thirdList), second);
}

TEST(Group, DeepNestingIsRefusedBeyondTheLimit)
{
    auto nest = [](int depth) {
        std::unique_ptr<MDrawObject> o = std::make_unique<MLine>(CPoint(0, 0), CPoint(1, 1));
        // Each turn moves the object built so far into a new group, so the result is `depth`
        // groups around one line.
        for (int i = 0; i < depth; ++i) {
            MGroup::Members m;
            m.push_back(std::move(o));
            o = std::make_unique<MGroup>(std::move(m));
        }
        const MDrawObject* list[] = {o.get()};
        return drawobj::writeObjectList(list);
    };
    // With the line as the innermost object this makes exactly kMaxDepth nested levels, the
    // deepest the reader takes. One more group is still written without complaint; it is the
    // reader that throws.
    const std::string ok = nest(drawobj::ObjectReader::kMaxDepth - 1);
    EXPECT_EQ(drawobj::readObjectList(std::as_bytes(std::span(ok.data(), ok.size()))).size(), 1u);
    const std::string deep = nest(drawobj::ObjectReader::kMaxDepth);
    EXPECT_THROW(drawobj::readObjectList(std::as_bytes(std::span(deep.data(), deep.size()))),
                 drawobj::ObjectFileError);
}

TEST(Group, FrameOtherThanARectangleIsRefused)
{
    MGroup group(twoRects());
    const MDrawObject* list[] = {&group};
    std::string bytes = drawobj::writeObjectList(list);
    // The class name is stored behind a two-byte length, low byte first. The explicit 7 keeps the
    // zero byte in the search text.
    const std::string rect("\x05\x00MRect", 7);
    const auto at = bytes.find(rect);
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same length, so everything behind it stays at its offset and only
    // the class of the record changes.
    bytes.replace(at, rect.size(), std::string("\x05\x00MLine", 7));
    EXPECT_THROW(drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size()))),
                 drawobj::ObjectFileError);
}

TEST(Group, DecoderIndentsNestedMembers)
{
    MGroup::Members outer;
    outer.push_back(std::make_unique<MGroup>(twoRects()));
    MGroup group(std::move(outer));
    const MDrawObject* list[] = {&group};
    const std::string path = ::testing::TempDir() + "group_decode.dox";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the decoder opens it.
    std::ofstream(path, std::ios::binary) << drawobj::writeObjectList(list);
    const std::string decoder = std::string(CORVEX_TEST_DATA) + "/../dox_decode.py";
    FILE* pipe = ::popen(("python3 " + decoder + " " + path).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    std::string out;
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (std::fgets(line, sizeof line, pipe))
        out += line;
    EXPECT_EQ(::pclose(pipe), 0);
    // rfind from position 0 matches only at the very start, so the outer group has no indent. The
    // nested group follows with two spaces and its rectangles with four.
    EXPECT_EQ(out.rfind("MGroup", 0), 0u) << out;
    EXPECT_NE(out.find("\n  MGroup"), std::string::npos) << out;
    EXPECT_NE(out.find("\n    MRect"), std::string::npos) << out;
    ::unlink(path.c_str());
}

} // namespace
