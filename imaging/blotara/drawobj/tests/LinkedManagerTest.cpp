// LinkedManagerTest.cpp -- channel managers linked to the merged layer, and the merged-channel
// manager linked to the channels: picking, Select All, bands, move locks, linking off, refused
// links, and objects that leave a linked manager.
#include "drawobj/DObjMgrWithDB.h"
#include "drawobj/DObjMgrXList.h"
#include "drawobj/DObjMgrXMgr.h"
#include "drawobj/MRect.h"

#include "FakeView.h"

#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kLeft = MDrawObjectMgr::kLeftButton;

// Gives a manager class its own fake view and mouse helpers. The base is a template parameter, so
// inherited members have to be reached through `this->`.
template <class Base>
class On : public Base {
public:
    On()
    {
        // The view is a member of this class and is constructed after Base, so it can be attached
        // only here in the body.
        this->setView(&view);
        this->doAction(916);
    }
    // Puts the object straight into the list, past the adding operation, which is why the mapper
    // is set by hand. The manager owns the rectangle, and the returned pointer is borrowed.
    MDrawObject* rect(int left, int top, int right, int bottom, const std::string& name = "")
    {
        auto r = std::make_unique<MRect>(CPoint(left, top), CPoint(right, bottom));
        r->setName(name);
        r->setMapper(&view);
        this->m_objects.push_back(std::move(r));
        return this->m_objects.back().get();
    }
    void click(CPoint at)
    {
        this->lButtonDown(kLeft, at);
        this->lButtonUp(0, at);
    }
    // Goes through the midpoint, so the manager sees two moves before the button is released. From
    // (220, 120) to (230, 150) the first move is to (225, 135).
    void drag(CPoint from, CPoint to)
    {
        this->lButtonDown(kLeft, from);
        this->mouseMove(kLeft, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        this->mouseMove(kLeft, to);
        this->lButtonUp(0, to);
    }
    FakeView view;
};

using Channel = On<DObjMgrXList>;
using Merged = On<DObjMgrXMgr>;
using Plain = On<DObjMgrWithDB>;
using Sel = MDrawObjectMgr::Selection;

CRect box(MDrawObject* object)
{
    CRect r;
    object->getBoundingRect(r);
    return r;
}

class Linked : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three rectangles lie apart, so a point or a narrow band picks out exactly the object
        // a test means. The link runs one way, from the channel to the merged manager.
        ownRect = channel.rect(20, 20, 60, 60, "Own");
        mergedA = merged.rect(200, 100, 240, 140, "MergedA");
        mergedB = merged.rect(300, 100, 340, 140, "MergedB");
        ASSERT_TRUE(channel.addLinkedManager(&merged));
    }
    Channel merged; // the program's merged manager is a linked one too
    // Declared after `merged` and therefore destroyed before it, so the manager it links to still
    // exists at that moment.
    Channel channel;
    MDrawObject* ownRect = nullptr;
    MDrawObject* mergedA = nullptr;
    MDrawObject* mergedB = nullptr;
};

TEST_F(Linked, AClickOnAMergedObjectMakesItTheChannelsSingleSelection)
{
    // The point lies inside MergedA. The click selects it in both managers, yet the object stays
    // in the merged manager's list and the channel's own list keeps its one entry.
    channel.click(CPoint(220, 120));
    EXPECT_EQ(channel.selectedObject(), mergedA);
    EXPECT_EQ(channel.getLinkedSelection(), 1);
    EXPECT_EQ(merged.selectedObject(), mergedA);
    EXPECT_EQ(channel.getObjectList().size(), 1u);

    // An own object then replaces it; the merged manager keeps its own selection.
    channel.click(CPoint(40, 40));
    EXPECT_EQ(channel.selectedObject(), ownRect);
    EXPECT_EQ(merged.selectedObject(), mergedA);
}

TEST_F(Linked, DraggingAMergedObjectInAChannelMovesIt)
{
    // A shift of (10, 30), applied to the box 200, 100, 240, 140.
    channel.drag(CPoint(220, 120), CPoint(230, 150));
    EXPECT_EQ(box(mergedA), CRect(210, 130, 250, 170));
}

TEST_F(Linked, SelectAllPutsTheLinkedObjectsFirstAndEndsTheirManagersSelection)
{
    Channel second;
    MDrawObject* secondRect = second.rect(100, 200, 120, 220, "Second");
    ASSERT_TRUE(channel.addLinkedManager(&second));
    // Gives the merged manager a selection of its own, so that selectAll has something to end
    // there.
    merged.selectObject(mergedB);

    EXPECT_EQ(channel.selectAll(), 1);
    // Later linked managers stand before earlier ones; each keeps its list order.
    EXPECT_EQ(channel.getSelectedObjects(), (Sel{secondRect, mergedA, mergedB, ownRect}));
    EXPECT_EQ(channel.getLinkedSelection(), 1);
    EXPECT_TRUE(merged.getSelectedObjects().empty());
    EXPECT_TRUE(second.getSelectedObjects().empty());
}

TEST_F(Linked, BandsOverMergedObjectsAndOverNothing)
{
    // The band encloses both merged rectangles. Unlike selectAll, it leaves them selected in the
    // merged manager as well.
    EXPECT_EQ(channel.selectInRect(CRect(190, 90, 350, 150)), 1);
    EXPECT_EQ(channel.getSelectedObjects(), (Sel{mergedA, mergedB}));
    EXPECT_EQ(merged.getSelectedObjects(), (Sel{mergedA, mergedB}));

    channel.selectObject(nullptr);
    EXPECT_EQ(channel.selectInRect(CRect(100, 200, 150, 250)), 0);
    EXPECT_TRUE(channel.getSelectedObjects().empty());
    EXPECT_EQ(channel.getLinkedSelection(), 0);

    // The same through the mouse: a band from empty ground.
    channel.drag(CPoint(190, 90), CPoint(250, 150));
    // The dragged band ends at x = 250, short of MergedB, which starts at 300.
    EXPECT_EQ(channel.getSelectedObjects(), Sel{mergedA});
}

TEST_F(Linked, DraggingAnObjectWhoseXIsLockedEndsAtOnce)
{
    mergedA->setFlags(mergedA->getFlags() | MDrawObject::kNoMoveX);
    channel.lButtonDown(kLeft, CPoint(220, 120));
    ASSERT_EQ(channel.getState(), 1);
    // The move has a vertical part too, but the lock on x alone refuses it whole: the state goes
    // from 1 to 4, both selections end and the box does not shift in y either.
    channel.mouseMove(kLeft, CPoint(240, 130));
    EXPECT_EQ(channel.getState(), 4);
    EXPECT_TRUE(channel.getSelectedObjects().empty());
    EXPECT_TRUE(merged.getSelectedObjects().empty());
    EXPECT_EQ(box(mergedA), CRect(200, 100, 240, 140));
}

TEST_F(Linked, AMultipleSelectionMovesWhileOneObjectMayMove)
{
    mergedA->setFlags(mergedA->getFlags() | MDrawObject::kNoMoveY);
    channel.selectInRect(CRect(190, 90, 350, 150));
    channel.lButtonDown(kLeft, CPoint(220, 120));
    ASSERT_EQ(channel.getState(), 6);
    // MergedA may not move in y, but MergedB is still free, and one free object is enough to keep
    // the drag in state 6.
    channel.mouseMove(kLeft, CPoint(220, 130));
    EXPECT_EQ(channel.getState(), 6);

    mergedB->setFlags(mergedB->getFlags() | MDrawObject::kNoMoveX);
    // This move is vertical again, and MergedB is locked only in x, yet the drag ends. A lock in
    // either direction counts against an object, whichever way the mouse goes.
    channel.mouseMove(kLeft, CPoint(220, 140));
    EXPECT_EQ(channel.getState(), 4);
    EXPECT_TRUE(channel.getSelectedObjects().empty());
}

TEST_F(Linked, WithLinkingOffItBehavesAsTheStoreBoundManager)
{
    channel.setLinking(0);
    // Same own object, no links: the yardstick for what the channel should draw and select once
    // linking is off.
    Plain plain;
    plain.rect(20, 20, 60, 60, "Own");

    EXPECT_EQ(channel.hitTest(CPoint(220, 120)), nullptr);
    // Both recordings are emptied, so the comparison covers just the two draw calls that follow.
    channel.view.dc.clear();
    plain.view.dc.clear();
    channel.draw(&channel.view.dc);
    plain.draw(&plain.view.dc);
    EXPECT_EQ(channel.view.dc.records(), plain.view.dc.records());
    EXPECT_EQ(channel.selectInRect(CRect(190, 90, 350, 150)), plain.selectInRect(CRect(190, 90, 350, 150)));
    EXPECT_TRUE(channel.getSelectedObjects().empty());
    EXPECT_EQ(channel.selectAll(), 1);
    EXPECT_EQ(channel.getSelectedObjects(), Sel{ownRect});
    EXPECT_TRUE(merged.getSelectedObjects().empty());

    // Switching linking off left the link in place. Once it is on again the merged objects are
    // painted too, hence more records than the plain manager made.
    channel.setLinking(1);
    channel.view.dc.clear();
    channel.draw(&channel.view.dc);
    EXPECT_GT(channel.view.dc.records().size(), plain.view.dc.records().size());
}

TEST_F(Linked, UndoRecordsAreNotKept)
{
    channel.selectObject(ownRect);
    // An object is selected, so there would be something to record. The refusal comes from this
    // class of manager, not from an empty selection.
    EXPECT_EQ(channel.recordUndo(2), 0);
    EXPECT_EQ(channel.undoRecords(), 0u);
    EXPECT_EQ(channel.undo(), 0);
    EXPECT_EQ(channel.redo(), 0);
}

TEST_F(Linked, LinksToItselfOrInACircleAreRefused)
{
    // `third` is destroyed before `merged`, which links to it by then, so the end of this test
    // leans on a departing manager being dropped from the links of others.
    Channel third;
    EXPECT_FALSE(channel.addLinkedManager(&channel));
    EXPECT_FALSE(channel.addLinkedManager(nullptr));
    EXPECT_FALSE(merged.addLinkedManager(&channel)); // channel -> merged exists
    ASSERT_TRUE(merged.addLinkedManager(&third));
    EXPECT_FALSE(third.addLinkedManager(&channel)); // third -> channel -> merged -> third
    Merged over;
    EXPECT_TRUE(over.addLinkedManager(&channel));
    // Refused because over leads to channel, merged and then third. Linking over to channel was
    // fine, since nothing led back to over.
    EXPECT_FALSE(third.addLinkedManager(&over));
    EXPECT_EQ(channel.linkedManagers(), std::vector<MDrawObjectMgr*>{&merged});
}

TEST_F(Linked, AnObjectLeavingTheMergedManagerLeavesTheChannelSelection)
{
    channel.selectAll();
    ASSERT_EQ(channel.getSelectedObjects().size(), 3u);
    // The channel's list holds a pointer to this object without owning it, so the deletion must
    // reach the channel or that pointer would dangle. The single selection is tried the same way
    // below.
    ASSERT_EQ(merged.deleteObject(mergedA), 1);
    EXPECT_EQ(channel.getSelectedObjects(), (Sel{mergedB, ownRect}));

    channel.selectObject(nullptr);
    channel.click(CPoint(320, 120));
    ASSERT_EQ(channel.selectedObject(), mergedB);
    ASSERT_EQ(merged.deleteObject(mergedB), 1);
    EXPECT_EQ(channel.selectedObject(), nullptr);
}

TEST_F(Linked, ClosingLetsTheLinksGoUnlessCancelled)
{
    // Answers Cancel to whatever is asked. The earlier handler is kept and put back, because the
    // setting is shared by the tests.
    const auto previous = ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDCANCEL; });
    channel.SetPathName("/nonexistent/channel.dox");
    MFactory::ObjectArray one;
    one.push_back(std::make_unique<MRect>(CPoint(100, 200), CPoint(120, 220)));
    ASSERT_EQ(channel.addObjects(one, 0), 1);
    // Cancelling must leave the document usable, so the link has to survive the failed close.
    EXPECT_EQ(channel.OnCloseDocument(), 0);
    EXPECT_EQ(channel.linkedManagers().size(), 1u);
    ui::setMessageBoxHandler(previous);

    channel.SetPathName("");
    // The merged objects are in the channel's selection when it closes, so both the links and the
    // borrowed pointers have to go.
    channel.selectAll();
    EXPECT_EQ(channel.OnCloseDocument(), 1);
    EXPECT_TRUE(channel.linkedManagers().empty());
    EXPECT_TRUE(channel.getSelectedObjects().empty());
}

TEST(LinkedLifetime, AManagerGoingAwayLeavesTheLinksAndSelectionsOfOthers)
{
    Channel channel;
    channel.rect(20, 20, 60, 60);
    // Held by pointer so that it can end before the channel does. Its rectangle is in the
    // channel's selection at that time, and only the channel's own object may remain.
    auto merged = std::make_unique<Channel>();
    merged->rect(200, 100, 240, 140);
    ASSERT_TRUE(channel.addLinkedManager(merged.get()));
    channel.selectAll();
    merged.reset();
    EXPECT_TRUE(channel.linkedManagers().empty());
    EXPECT_EQ(channel.getSelectedObjects().size(), 1u);
    EXPECT_EQ(channel.hitTest(CPoint(220, 120)), nullptr);
}

class MergedManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        first = channel1.rect(100, 100, 150, 150, "First");
        second = channel2.rect(120, 120, 170, 170, "Second");
        own = merged.rect(10, 10, 40, 40, "Own");
        // The order matters: channel2 is linked later, so its objects come first in hit tests and
        // in the gathered selection.
        ASSERT_TRUE(merged.addLinkedManager(&channel1));
        ASSERT_TRUE(merged.addLinkedManager(&channel2));
    }
    // Here the links run from the merged manager to the channels. It is declared first and so
    // destroyed last, after both channels have gone.
    Merged merged;
    Plain channel1;
    Plain channel2;
    MDrawObject* first = nullptr;
    MDrawObject* second = nullptr;
    MDrawObject* own = nullptr;
};

TEST_F(MergedManager, WhereTwoChannelsHaveObjectsTheLaterManagersObjectIsHit)
{
    // (130, 130) lies in both rectangles and the later link wins, while (105, 105) lies in First
    // alone.
    EXPECT_EQ(merged.hitTest(CPoint(130, 130)), second);
    EXPECT_EQ(merged.hitTest(CPoint(105, 105)), first);
    merged.setLinking(0);
    EXPECT_EQ(merged.hitTest(CPoint(130, 130)), nullptr);
    // The factory name is that of the store-bound manager, whereas the runtime class carries this
    // class's own name, so the two cannot stand in for each other.
    EXPECT_EQ(merged.getFactoryName(), "DObjMgrWithDB");
    EXPECT_STREQ(static_cast<Notifier&>(merged).GetRuntimeClass()->m_lpszClassName, "DObjMgrXMgr");
}

TEST_F(MergedManager, SelectionGathersTheChannelsObjects)
{
    EXPECT_EQ(merged.selectAll(), 1);
    EXPECT_EQ(merged.getSelectedObjects(), (Sel{second, first, own}));
    EXPECT_TRUE(channel1.getSelectedObjects().empty());

    merged.selectObject(nullptr);
    // Selecting a channel's object here also makes it the single selection of the channel that
    // owns it.
    merged.selectObject(second);
    EXPECT_EQ(merged.selectedObject(), second);
    EXPECT_EQ(channel2.selectedObject(), second);
}

TEST_F(MergedManager, ABandThatFindsNothingAnywhereDropsTheMultipleSelection)
{
    ASSERT_EQ(merged.selectInRect(CRect(90, 90, 180, 180)), 1);
    ASSERT_EQ(merged.getSelectedObjects(), (Sel{second, first}));
    // Nothing is deselected in between: the empty band itself drops the two objects, although it
    // answers 0.
    EXPECT_EQ(merged.selectInRect(CRect(300, 200, 350, 250)), 0);
    EXPECT_TRUE(merged.getSelectedObjects().empty());
}

TEST_F(MergedManager, ADragOfAnObjectFixedInYDeselectsAndLeavesItInPlace)
{
    own->setFlags(own->getFlags() | MDrawObject::kNoMoveY);
    // The drag goes sideways as well as down, but an object fixed in y does not follow even the
    // sideways part.
    merged.drag(CPoint(20, 20), CPoint(60, 80));
    EXPECT_EQ(box(own), CRect(10, 10, 40, 40));
    EXPECT_NE(merged.selectedObject(), own);
}

} // namespace
