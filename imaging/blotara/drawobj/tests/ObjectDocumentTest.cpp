// ObjectDocumentTest.cpp -- the object document's routing and Ctrl-drag duplication, and the
// channel-document holder: the current document, the layout switches and repaints in the other
// channels.
#include "drawobj/ClipBoard.h"
#include "drawobj/DOMDoc.h"
#include "drawobj/DOMgrDoc.h"
#include "drawobj/DObjMgrXList.h"
#include "drawobj/DObjMgrXMgr.h"
#include "drawobj/MRect.h"

#include "FakeView.h"

#include <ui/KeyState.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kLeft = MDrawObjectMgr::kLeftButton;

// The view is a member of the derived class, so it does not exist yet while Base is constructed
// and is already gone when Base is destroyed. That is why it is attached in the constructor body.
// Action 916 then puts the manager in the state that the tests below read back as 4.
template <class Base>
class On : public Base {
public:
    On()
    {
        this->setView(&view);
        this->doAction(916);
    }
    // Appends straight to the manager's own list, so nothing gets selected on the way and tests
    // select explicitly. The list keeps ownership; the returned pointer is good only as long as
    // the object stays in that list.
    MDrawObject* rect(int left, int top, int right, int bottom, const std::string& name)
    {
        auto r = std::make_unique<MRect>(CPoint(left, top), CPoint(right, bottom));
        r->setName(name);
        r->setMapper(&view);
        this->m_objects.push_back(std::move(r));
        return this->m_objects.back().get();
    }
    FakeView view;
};

using Channel = On<DObjMgrXList>;

/// Holds the Ctrl key down while it lives.
class CtrlHeld {
public:
    CtrlHeld()
    {
        // Keys other than Ctrl read as up, so Shift or Alt cannot influence a drag.
        ui::setKeyStateSource([](int key) { return key == static_cast<int>(VK_CONTROL); });
    }
    // Doing this in the destructor covers a failed ASSERT as well: it returns early from the test,
    // and the held key must not carry over into the next one.
    ~CtrlHeld() { ui::setKeyStateSource({}); }
};

CRect box(MDrawObject* object)
{
    CRect r;
    object->getBoundingRect(r);
    return r;
}

TEST(ObjectDocument, WithoutAnObjectManagerEveryCommandAnswersZero)
{
    DOMDoc empty;
    EXPECT_EQ(empty.getObjectManager(), nullptr);
    EXPECT_EQ(empty.getToolManager(), nullptr);
    // Braces evaluate the calls from left to right and reject narrowing, hence the cast on the
    // unsigned action code.
    const int results[] = {empty.cutSelection(),
                           empty.copySelection(),
                           empty.pasteInPlace(),
                           empty.pasteAtCursor(),
                           empty.pasteWithOffset(),
                           empty.redo(),
                           empty.undo(),
                           empty.deselectAll(),
                           empty.selectAll(),
                           empty.alignSelection(1),
                           empty.nudgeSelection(1),
                           empty.spaceSelection(1),
                           empty.remove(),
                           empty.lButtonDown(kLeft, {}),
                           empty.mouseMove(kLeft, {}),
                           empty.lButtonUp(0, {}),
                           empty.keyUp(46, 1, 0),
                           static_cast<int>(empty.getAction())};
    for (int result : results)
        EXPECT_EQ(result, 0);
    // The class is asked for through the Notifier base, and the answer must still name the derived
    // type.
    EXPECT_STREQ(static_cast<Notifier&>(empty).GetRuntimeClass()->m_lpszClassName, "DOMDoc");
}

TEST(ObjectDocument, CommandsAndEventsReachTheManager)
{
    ClipBoard::clear();
    auto owned = std::make_unique<Channel>();
    // The raw pointer is taken before ownership moves into the document. The move hands over the
    // pointer and not the object, so manager and spot stay valid while the document lives.
    Channel* manager = owned.get();
    MDrawObject* spot = manager->rect(20, 20, 60, 60, "Spot");
    DOMDoc document(std::make_unique<MToolMgr>(), std::move(owned));

    EXPECT_EQ(document.getAction(), 916u); // no tool: the object manager's select state
    // The point (40, 40) is the middle of the 20..60 square, so the press hits Spot and answers 1,
    // while the release answers 0.
    EXPECT_EQ(document.lButtonDown(kLeft, CPoint(40, 40)), 1);
    EXPECT_EQ(document.lButtonUp(0, CPoint(40, 40)), 0);
    EXPECT_EQ(manager->selectedObject(), spot);
    EXPECT_EQ(document.rButtonUp(0, CPoint(40, 40)), 0);

    EXPECT_EQ(document.copySelection(), 1);
    // Pasting needs something on the clipboard, so the test stops here if the copy left none. The
    // paste then takes the list from one object to two.
    ASSERT_NE(ClipBoard::getObjects(), nullptr);
    EXPECT_EQ(document.pasteWithOffset(), 1);
    EXPECT_EQ(manager->getObjectList().size(), 2u);
    EXPECT_EQ(document.selectAll(), 1);
    EXPECT_EQ(manager->getSelectedObjects().size(), 2u);
    EXPECT_EQ(document.deselectAll(), 1);
    EXPECT_TRUE(manager->getSelectedObjects().empty());

    document.doAction(853);
    EXPECT_EQ(manager->getState(), 3);
    ClipBoard::clear();
}

// One selected square of 40 by 40 pixels in a document without a tool manager. The tests press at
// its centre, (120, 120), so each expected position is the square plus the distance from that
// point. The clipboard is shared by the whole process and is therefore emptied before and after
// each test.
class CtrlDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClipBoard::clear();
        auto owned = std::make_unique<Channel>();
        manager = owned.get();
        spot = manager->rect(100, 100, 140, 140, "Spot");
        document = std::make_unique<DOMDoc>(nullptr, std::move(owned));
        manager->selectObject(spot);
    }
    void TearDown() override { ClipBoard::clear(); }
    Channel* manager = nullptr;
    MDrawObject* spot = nullptr;
    std::unique_ptr<DOMDoc> document;
};

// With Ctrl down, the press itself copies the selection and marks a paste as pending. The release
// comes without a move, so nothing is pasted: the list stays at one object and the pending mark is
// still 1 afterwards.
TEST_F(CtrlDrag, ACtrlClickCopiesTheSelectionAndAddsNothing)
{
    CtrlHeld ctrl;
    document->lButtonDown(kLeft, CPoint(120, 120));
    document->lButtonUp(0, CPoint(120, 120));
    ASSERT_NE(ClipBoard::getObjects(), nullptr);
    EXPECT_EQ(ClipBoard::getObjects()->size(), 1u);
    EXPECT_EQ(ClipBoard::getSource(), nullptr);
    EXPECT_EQ(manager->getObjectList().size(), 1u);
    EXPECT_EQ(document->getCopyPending(), 1);
    EXPECT_EQ(manager->getState(), 4);
}

// The limit is measured from the press point. Moving from (120, 120) to (125, 125) is five pixels
// on each axis and does nothing; (126, 125) is six across and pastes.
TEST_F(CtrlDrag, OnlyAMoveBeyondFivePixelsPastesOnce)
{
    CtrlHeld ctrl;
    document->lButtonDown(kLeft, CPoint(120, 120));
    document->mouseMove(kLeft, CPoint(125, 125));
    EXPECT_EQ(manager->getObjectList().size(), 1u);
    EXPECT_EQ(document->getCopyPending(), 1);
    EXPECT_EQ(box(spot), CRect(100, 100, 140, 140));

    document->mouseMove(kLeft, CPoint(126, 125));
    EXPECT_EQ(manager->getObjectList().size(), 2u);
    // Clearing the mark with the paste is what keeps the next move, to (140, 130), from adding a
    // third object.
    EXPECT_EQ(document->getCopyPending(), 0);
    document->mouseMove(kLeft, CPoint(140, 130));
    document->lButtonUp(0, CPoint(140, 130));
    ASSERT_EQ(manager->getObjectList().size(), 2u);

    // The original stays; the copy went with the mouse.
    EXPECT_EQ(box(spot), CRect(100, 100, 140, 140));
    // The copy sits behind the original in the list. It has moved by the full distance from the
    // press, 20 across and 10 down, so the pixels used up by the threshold are not lost: 100..140
    // becomes 120..160 and 110..150.
    EXPECT_EQ(box(manager->getObjectList()[1].get()), CRect(120, 110, 160, 150));
}

// Same press and end point as the Ctrl drag, so the result differs only in which object lands on
// 120, 110: here it is the original, and nothing is copied.
TEST_F(CtrlDrag, WithoutCtrlADragMovesTheObjectItself)
{
    document->lButtonDown(kLeft, CPoint(120, 120));
    document->mouseMove(kLeft, CPoint(140, 130));
    document->lButtonUp(0, CPoint(140, 130));
    EXPECT_EQ(manager->getObjectList().size(), 1u);
    EXPECT_EQ(document->getCopyPending(), 0);
    EXPECT_EQ(box(spot), CRect(120, 110, 160, 150));
}

/// Two channel managers linked to a merged one, each in its object document, in one holder.
class Holder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The holder receives a manager but no document, so it has to build the merged document
        // itself. The fixture keeps only a raw pointer to the manager.
        auto mergedOwned = std::make_unique<Channel>();
        merged = mergedOwned.get();
        mergedSpot = merged->rect(200, 100, 240, 140, "Merged");
        holder = std::make_unique<DOMgrDoc>(nullptr, std::move(mergedOwned));
        for (int i = 0; i < 2; ++i) {
            auto channel = std::make_unique<Channel>();
            channels[i] = channel.get();
            // The squares start at x = 20 and x = 70 and the merged one at x = 200, so none
            // overlap and a click point identifies exactly one object.
            spots[i] = channel->rect(20 + 50 * i, 20, 60 + 50 * i, 60, "Spot" + std::to_string(i + 1));
            // Linking has to come before the move into the document below, which leaves channel
            // null.
            ASSERT_TRUE(channel->addLinkedManager(merged));
            documents[i] = std::make_unique<DOMDoc>(nullptr, std::move(channel));
            // The holder gets a plain pointer, as the fixture keeps owning the channel documents.
            // The answer is the index the document was given.
            EXPECT_EQ(holder->addDocument(documents[i].get()), i);
        }
    }
    std::unique_ptr<DOMDoc> documents[2];
    Channel* channels[2] = {};
    MDrawObject* spots[2] = {};
    Channel* merged = nullptr;
    MDrawObject* mergedSpot = nullptr;
    std::unique_ptr<DOMgrDoc> holder; // destroyed before the channel documents
};

TEST_F(Holder, BuiltWithoutAMergedDocumentItMakesOneOnTheManager)
{
    ASSERT_NE(holder->getMergedDocument(), nullptr);
    EXPECT_EQ(holder->getMergedDocument()->getObjectManager(), merged);
    EXPECT_EQ(holder->getMergedDocument()->getToolManager(), nullptr);
    EXPECT_EQ(holder->getActiveDocument(), holder->getMergedDocument());
    EXPECT_EQ(holder->getMergedMode(), 1);
    EXPECT_EQ(channels[0]->getHolder(), holder.get());
    EXPECT_EQ(holder->getCount(), 2);
    EXPECT_EQ(holder->getLastIndex(), 1);
    EXPECT_EQ(holder->getDocument(2), nullptr);
    EXPECT_EQ(holder->getDocument(-1), nullptr);

    // With neither a document nor a manager there is still a merged document, but its object
    // manager is null.
    DOMgrDoc plain;
    ASSERT_NE(plain.getMergedDocument(), nullptr);
    EXPECT_EQ(plain.getMergedDocument()->getObjectManager(), nullptr);
}

TEST_F(Holder, AnIndexOutsideTheListChangesNothing)
{
    // The valid indices are 0 and 1, so these are the nearest values on either side. A refused
    // index answers null and leaves merged mode on.
    for (int index : {-1, 2}) {
        EXPECT_EQ(holder->setActiveDocument(index), nullptr);
        EXPECT_EQ(holder->getMergedMode(), 1);
        EXPECT_EQ(holder->getActiveDocument(), holder->getMergedDocument());
    }
    // Both switches answer the document that was current before the call, not the new one.
    EXPECT_EQ(holder->setActiveDocument(1), holder->getMergedDocument());
    EXPECT_EQ(holder->getActiveDocument(), documents[1].get());
    EXPECT_EQ(holder->setMergedMode(), documents[1].get());
    EXPECT_EQ(holder->getActiveDocument(), holder->getMergedDocument());
}

TEST_F(Holder, SwitchingBetweenOneChannelAndAllChannels)
{
    holder->selectChannel(1);
    EXPECT_EQ(holder->getActiveDocument(), documents[1].get());
    EXPECT_EQ(holder->getMergedMode(), 0);
    EXPECT_EQ(channels[0]->getLinking(), 1);

    // Events go to the current channel only.
    EXPECT_EQ(holder->lButtonDown(kLeft, CPoint(220, 120)), 1);
    holder->lButtonUp(0, CPoint(220, 120));
    EXPECT_EQ(channels[1]->selectedObject(), mergedSpot);
    EXPECT_EQ(channels[0]->selectedObject(), nullptr);
    // A selection is placed in the channel that is not current, to show that switching to all
    // channels clears it there too.
    channels[0]->selectObject(spots[0]);

    holder->selectAllChannels();
    EXPECT_EQ(holder->getActiveDocument(), holder->getMergedDocument());
    for (Channel* channel : channels) {
        EXPECT_EQ(channel->getLinking(), 0);
        EXPECT_TRUE(channel->getSelectedObjects().empty());
    }
    EXPECT_EQ(holder->lButtonDown(kLeft, CPoint(220, 120)), 1);
    holder->lButtonUp(0, CPoint(220, 120));
    EXPECT_EQ(merged->selectedObject(), mergedSpot);
}

// Linking runs the other way round for this manager class: 0 when one channel is chosen and 1 for
// all channels, where the channel managers get 1 and 0. Choosing a channel also drops its
// selection.
TEST_F(Holder, TheMergedManagerOfItsOwnClassIsSwitchedToo)
{
    auto xmgr = std::make_unique<On<DObjMgrXMgr>>();
    auto* manager = xmgr.get();
    MDrawObject* spot = manager->rect(10, 10, 30, 30, "M");
    DOMgrDoc own(nullptr, std::move(xmgr));
    manager->selectObject(spot);
    own.selectChannel(0); // no channels: nothing becomes current
    EXPECT_EQ(manager->getLinking(), 0);
    EXPECT_EQ(manager->selectedObject(), nullptr);
    own.selectAllChannels();
    EXPECT_EQ(manager->getLinking(), 1);
}

TEST_F(Holder, InvalidateOthersRepaintsEveryOtherChannel)
{
    CRect rect(10, 10, 20, 20);
    holder->invalidateOthers(rect, channels[0]);
    EXPECT_TRUE(channels[0]->view.invalidated.empty());
    EXPECT_EQ(channels[1]->view.invalidated.size(), 1u);

    channels[1]->view.invalidated.clear();
    // The call changes the rectangle it is given, so the second round starts from a fresh one.
    CRect grown(10, 10, 20, 20);
    holder->invalidateOthers(grown, merged);
    ASSERT_EQ(channels[0]->view.invalidated.size(), 1u);
    ASSERT_EQ(channels[1]->view.invalidated.size(), 1u);
    // Each channel receives the rectangle as the one before left it.
    const int margin = 2 * MDrawObjectMgr::kHandleSize;
    // Channel 0 comes first and sees the rectangle grown by one margin; channel 1 sees it grown by
    // two. The order of the documents in the holder therefore shows in the result.
    EXPECT_EQ(channels[0]->view.invalidated[0], CRect(10 - margin, 10 - margin, 20 + margin, 20 + margin));
    EXPECT_EQ(channels[1]->view.invalidated[0],
              CRect(10 - 2 * margin, 10 - 2 * margin, 20 + 2 * margin, 20 + 2 * margin));
    EXPECT_TRUE(merged->view.invalidated.empty());
}

TEST_F(Holder, ADragOfAMergedObjectInOneChannelRepaintsTheOther)
{
    holder->selectChannel(0);
    holder->lButtonDown(kLeft, CPoint(220, 120));
    holder->mouseMove(kLeft, CPoint(250, 130));
    // Repaints from the press and the move are discarded, so the count of two below belongs to the
    // release alone.
    channels[1]->view.invalidated.clear();
    holder->lButtonUp(0, CPoint(250, 130));
    EXPECT_EQ(box(mergedSpot), CRect(230, 110, 270, 150));
    ASSERT_EQ(channels[1]->view.invalidated.size(), 2u);
    // The drag goes 30 across and 10 down, taking the square from 200, 100 to 230, 110. The point
    // (205, 105) lies in the old place but outside the new one, so both repaints must still cover
    // where the object used to be.
    EXPECT_TRUE(channels[1]->view.invalidated[0].PtInRect(CPoint(205, 105)));
    EXPECT_TRUE(channels[1]->view.invalidated[1].PtInRect(CPoint(205, 105)));
}

TEST_F(Holder, DrawingAndActionsReachTheMergedDocumentAndTheShownChannels)
{
    for (Channel* m : {merged, channels[0], channels[1]})
        m->view.dc.clear();
    CRecordingDC dc;
    holder->selectChannel(0);
    // Both draws start with linking at 0 in both channels, so the difference in records comes from
    // the mode and not from the link.
    channels[0]->setLinking(0);
    channels[1]->setLinking(0);
    holder->draw(&dc);
    const std::size_t oneChannel = dc.records().size();
    dc.clear();
    holder->setMergedMode();
    holder->draw(&dc);
    EXPECT_GT(dc.records().size(), oneChannel);

    // In merged mode the action reaches all three managers. With channel 1 chosen, the second
    // action reaches only that channel and the merged manager, so channel 0 keeps state 3.
    holder->doAction(853);
    for (Channel* m : {merged, channels[0], channels[1]})
        EXPECT_EQ(m->getState(), 3);
    holder->selectChannel(1);
    holder->doAction(916);
    EXPECT_EQ(channels[0]->getState(), 3);
    EXPECT_EQ(channels[1]->getState(), 4);
    EXPECT_EQ(merged->getState(), 4);
}

TEST_F(Holder, PasteWithOffsetGoesToEveryChannelInMergedMode)
{
    ClipBoard::clear();
    channels[0]->selectObject(spots[0]);
    channels[0]->copySelection();
    // The one copied object is pasted once into each channel, including the one that did not
    // supply it. The merged manager keeps its single object even though its document is current.
    EXPECT_EQ(holder->pasteWithOffset(), 1);
    EXPECT_EQ(channels[0]->getObjectList().size(), 2u);
    EXPECT_EQ(channels[1]->getObjectList().size(), 2u);
    EXPECT_EQ(merged->getObjectList().size(), 1u);
    ClipBoard::clear();
}

TEST_F(Holder, ClosingClosesTheMergedDocumentAndDestroyingLeavesTheChannels)
{
    holder->SetPathName("/tmp/run.ds");
    EXPECT_EQ(holder->getMergedDocument()->GetPathName(), "/tmp/run.ds");
    // Closing also drops the current document, which was the merged one. The merged pointers of
    // the fixture are not used after this.
    EXPECT_EQ(holder->OnCloseDocument(), 1);
    EXPECT_EQ(holder->getMergedDocument(), nullptr);
    EXPECT_EQ(holder->getActiveDocument(), nullptr);
    holder->removeAll();
    EXPECT_EQ(holder->getCount(), 0);
    holder.reset();
    // The channels outlive the holder, so their pointer back to it must be null by now, and their
    // objects must be untouched.
    EXPECT_EQ(channels[0]->getHolder(), nullptr);
    EXPECT_EQ(channels[0]->getObjectList().size(), 1u);
}

} // namespace
