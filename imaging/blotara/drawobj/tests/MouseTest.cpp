// MouseTest.cpp -- the object manager driven with image points on the fake 400 x 300 view:
// picking and Tab, handles, rubber bands, Shift+click, dragging at the image edge, rotation, the
// keys, the actions of the frame, and the move notices of the extended manager.
#include "drawobj/MDrawObjectMgrExt.h"
#include "drawobj/MLine.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"
#include "drawobj/MText.h"

#include "FakeView.h"

#include <ui/MessageBox.h>
#include <ui/RegisteredMessage.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the object managers without a window: a wrapper around the manager under test feeds it
// mouse and key calls in image coordinates, and the tests then compare selection, boxes, state
// numbers and announced operation codes. Objects go straight into the manager's list, so creating
// them announces nothing. Owners attached to objects write each notice into a string log, which
// shows both what was told and in what order. Owners on the stack have to be detached before a
// test ends. Some settings outlive a manager, namely the message box handler, the poster and the
// showing of names, so tests that change them put them back.
constexpr unsigned kLeft = MDrawObjectMgr::kLeftButton;
constexpr unsigned kShift = MDrawObjectMgr::kShiftKey;

/// Hears what an owner of an object hears: selection and move notices, as text.
struct NoticeOwner : Notifier {
    explicit NoticeOwner(std::vector<std::string>& log) : log(log) { }
    // The two overloads leave different text, so a log tells a bare end ("ended") from an end that
    // carries the distance moved ("ended 10,-4"). State 0 is the start; any other value is logged
    // as an end.
    int onMove(TXSTATE state) override
    {
        log.push_back(state == 0 ? "started" : "ended");
        return 1;
    }
    int onMove(TXSTATE state, long x, long y) override
    {
        log.push_back((state == 0 ? "started " : "ended ") + std::to_string(x) + "," + std::to_string(y));
        return 1;
    }
    int onSelect(int selected) override
    {
        log.push_back("select " + std::to_string(selected));
        return selected;
    }
    // Held by reference: the vector must outlive this owner and must not be relocated while the
    // owner is attached to an object.
    std::vector<std::string>& log;
};

// Derives from the manager under test to reach its protected lists and to intercept its
// announcements. The base is a template parameter, so inherited members need `this->` to be found.
template <class Base>
class Driven : public Base {
public:
    // State 4 is where a finished press also returns, so a fresh manager begins as it would be
    // between two clicks. The view member is already constructed when its address is handed over
    // here.
    Driven()
    {
        this->setView(&view);
        this->doAction(916);
    }
    // Appends at the end of the list, so an object created later lies above the earlier ones. The
    // list owns the object; the returned pointer is valid until the manager deletes it.
    MDrawObject* rect(int left, int top, int right, int bottom, const std::string& name)
    {
        auto r = std::make_unique<MRect>(CPoint(left, top), CPoint(right, bottom));
        r->setName(name);
        this->m_objects.push_back(std::move(r));
        return this->m_objects.back().get();
    }
    MDrawObject* put(std::unique_ptr<MDrawObject> object)
    {
        this->m_objects.push_back(std::move(object));
        return this->m_objects.back().get();
    }
    // The release is sent without the left button flag, because the button is already up by then;
    // Shift, if given, is held through both calls.
    void click(CPoint at, unsigned flags = 0)
    {
        this->lButtonDown(kLeft | flags, at);
        this->lButtonUp(flags, at);
    }
    // The first point is the press, every later one a move, and the release repeats the last
    // point. With {p, q} the calls are down p, move q, up q. The path needs at least one point,
    // since the first is read unconditionally.
    void drag(std::initializer_list<CPoint> path, unsigned flags = 0)
    {
        auto it = path.begin();
        this->lButtonDown(kLeft | flags, *it);
        for (++it; it != path.end(); ++it)
            this->mouseMove(kLeft | flags, *it);
        this->lButtonUp(flags, *(path.end() - 1));
    }
    /// Places the mouse cursor over image point `at` (zoom 1).
    void cursorAt(CPoint at)
    {
        view.hasCursor = true;
        // The cursor is kept in view coordinates, so the canvas origin is added to the image
        // point. Key calls carry no position, which is why tests place the cursor before pressing
        // Tab.
        view.cursor = CPoint(view.canvas.left + at.x, view.canvas.top + at.y);
    }
    // Records the code in place of the base class's handling, so tests read the latest
    // announcement with `announced.back()`.
    int beginOperation(int code) override
    {
        announced.push_back(code);
        return 0;
    }
    typename Base::Selection listed() const
    {
        // A manager with no list and one with an empty list both come out empty here. A single
        // selected object is not in this list; `selectedObject()` reports that one.
        return this->m_selection ? *this->m_selection : typename Base::Selection{};
    }
    int modified() const { return Notifier::m_modified; }
    std::size_t excluded() const { return this->m_excluded.size(); }

    FakeView view;
    std::vector<int> announced;
};

using Manager = Driven<MDrawObjectMgr>;
using ExtManager = Driven<MDrawObjectMgrExt>;

CRect box(MDrawObject* object)
{
    CRect r;
    object->getBoundingRect(r);
    return r;
}

/// Answers every question with `answer` while it lives.
struct Answer {
    // The previous handler is kept for the destructor. Nested instances must therefore end in
    // reverse order, which scoping gives by itself.
    explicit Answer(int answer)
    {
        previous = ui::setMessageBoxHandler([answer](std::string_view, unsigned) { return answer; });
    }
    ~Answer() { ui::setMessageBoxHandler(previous); }
    ui::MessageBoxHandler previous;
};

} // namespace

TEST(ObjectMouse, ClickPicksTheLowerObjectAndTabWalksUpAndRoundAgain)
{
    Manager manager;
    MDrawObject* lower = manager.rect(10, 10, 100, 100, "Lower");
    MDrawObject* upper = manager.rect(40, 40, 140, 140, "Upper");
    const CPoint at(70, 70);
    // The point lies inside both rectangles, and the one created first wins.
    EXPECT_EQ(manager.hitTest(at), lower);

    manager.cursorAt(at);
    EXPECT_EQ(manager.lButtonDown(kLeft, at), 1);
    EXPECT_EQ(manager.selectedObject(), lower);
    EXPECT_EQ(manager.getState(), 1);
    // Tab puts the current object on the excluded list and picks again at the cursor, so the
    // button has to stay down for the walk to continue.
    manager.keyChar(9, 1, 0);
    EXPECT_EQ(manager.selectedObject(), upper) << "Tab passes over the lower object";
    manager.keyChar(9, 1, 0);
    EXPECT_EQ(manager.selectedObject(), lower) << "no further object: the walk starts again from the lowest";
    manager.mouseMove(kLeft, CPoint(80, 75));
    manager.lButtonUp(0, CPoint(80, 75));
    // The distance counts from the press at (70, 70), although the selection changed in between:
    // +10 and +5 take (10, 10, 100, 100) to (20, 15, 110, 105).
    EXPECT_EQ(box(lower), CRect(20, 15, 110, 105)) << "the drag moves the object Tab picked";
    EXPECT_EQ(box(upper), CRect(40, 40, 140, 140));
    // The release ends the walk. An entry left behind would keep its object from being picked by
    // the next press.
    EXPECT_EQ(manager.excluded(), 0u);
    EXPECT_EQ(manager.getState(), 4);
    EXPECT_EQ(manager.isTracking(), 0);
}

TEST(ObjectMouse, DeletingDuringATabWalkLeavesNoPassedOverObject)
{
    Manager manager;
    Answer yes(IDYES);
    MDrawObject* lower = manager.rect(10, 10, 100, 100, "Lower");
    manager.rect(40, 40, 140, 140, "Upper");
    manager.cursorAt(CPoint(70, 70));
    manager.lButtonDown(kLeft, CPoint(70, 70));
    manager.keyChar(9, 1, 0);
    ASSERT_EQ(manager.excluded(), 1u);
    // The object deleted is the one Tab has just passed over, not the selected one. Its entry has
    // to go with it, or the list would still refer to an object that no longer exists.
    EXPECT_EQ(manager.deleteObject(lower), 1);
    EXPECT_EQ(manager.excluded(), 0u);
    manager.lButtonUp(0, CPoint(70, 70));
}

TEST(ObjectMouse, APressOnAHandlePicksThatObjectAndReshapesIt)
{
    Manager manager;
    MDrawObject* lower = manager.rect(10, 10, 100, 100, "Lower");
    MDrawObject* upper = manager.rect(50, 50, 150, 150, "Upper");
    // (50, 50) is the upper rectangle's corner but also lies inside the lower one, which a plain
    // hit would pick. Handles must therefore be tried before bodies.
    manager.drag({CPoint(50, 50), CPoint(45, 48), CPoint(40, 40)});
    EXPECT_EQ(manager.selectedObject(), upper);
    EXPECT_EQ(box(upper), CRect(40, 40, 150, 150)) << "the corner moved, the opposite one stayed";
    EXPECT_EQ(box(lower), CRect(10, 10, 100, 100));
    EXPECT_EQ(manager.modified(), 1);
}

TEST(ObjectMouse, EmptyGroundDeselectsAndABandSelectsWhatItMeets)
{
    Manager manager;
    MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
    MDrawObject* b = manager.rect(60, 10, 100, 50, "B");
    MDrawObject* hidden = manager.rect(70, 20, 80, 30, "Hidden");
    MDrawObject* locked = manager.rect(20, 20, 30, 30, "Locked");
    MDrawObject* far = manager.rect(300, 200, 350, 250, "Far");
    hidden->setVisible(0);
    locked->setFlags(MDrawObject::kLocked);
    manager.selectObject(far);

    // The press starts a band here, and the release at the same point closes it with no extent, so
    // both the deselection and the empty band are covered.
    manager.click(CPoint(200, 150));
    EXPECT_TRUE(manager.getSelectedObjects().empty()) << "a press on empty ground deselects everything";
    EXPECT_TRUE(manager.listed().empty()) << "a still band selects nothing";

    manager.view.dc.clear();
    // The band ends up covering x 40 to 65 and y 5 to 40. It cuts A at its right side and B at its
    // left without enclosing either, so touching an object is enough to select it.
    manager.drag({CPoint(40, 5), CPoint(50, 30), CPoint(65, 40)});
    EXPECT_EQ(manager.listed(), (MDrawObjectMgr::Selection{a, b}));
    // The band is drawn by inverting pixels, so each step erases the one before.
    int bands = 0;
    for (const std::string& record : manager.view.dc.records())
        bands += record.rfind("rect", 0) == 0;
    EXPECT_GE(bands, 3);
}

TEST(ObjectMouse, ShiftClickAddsAndRemovesAndTheLastOneFreesTheSelection)
{
    Manager manager;
    MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
    MDrawObject* b = manager.rect(60, 10, 100, 50, "B");
    manager.click(CPoint(20, 20));
    ASSERT_EQ(manager.selectedObject(), a);
    // One selected object is held apart from the list. The first Shift+click has to move it into
    // the list before adding the new one, after which there is no single selection.
    manager.click(CPoint(70, 20), kShift);
    EXPECT_EQ(manager.listed(), (MDrawObjectMgr::Selection{a, b})) << "the single selection joins the list";
    EXPECT_EQ(manager.selectedObject(), nullptr);
    manager.click(CPoint(20, 20), kShift);
    EXPECT_EQ(manager.listed(), (MDrawObjectMgr::Selection{b}));
    manager.click(CPoint(70, 20), kShift);
    EXPECT_TRUE(manager.getSelectedObjects().empty());
    EXPECT_TRUE(manager.listed().empty());
}

TEST(ObjectMouse, DragsStopAtTheImageEdge)
{
    {
        Manager manager;
        MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
        MDrawObject* b = manager.rect(300, 10, 350, 50, "B");
        manager.selectAll();
        manager.lButtonDown(kLeft, CPoint(20, 20));
        // A press on a member of a multiple selection drags the whole group, which is state 6; a
        // lone object is dragged in state 1.
        ASSERT_EQ(manager.getState(), 6);
        manager.mouseMove(kLeft, CPoint(60, 20));
        EXPECT_EQ(box(b), CRect(340, 10, 390, 50));
        // This step of +20 would bring B's right side to 410 on an image 400 wide, so the whole
        // group stays, A included.
        manager.mouseMove(kLeft, CPoint(80, 20));
        EXPECT_EQ(box(b), CRect(340, 10, 390, 50)) << "the selection would cross the edge: it stays";
        // Steps are measured from the previous mouse position, even if that step was refused. From
        // 80 to 90 is +10, which puts B's right side exactly at 400, still allowed. The mouse has
        // gone 70 in all, the objects 50.
        manager.mouseMove(kLeft, CPoint(90, 20));
        manager.lButtonUp(0, CPoint(90, 20));
        EXPECT_EQ(box(a), CRect(60, 10, 100, 50)) << "it follows again, offset, when the mouse comes back";
        EXPECT_EQ(box(b), CRect(350, 10, 400, 50));
    }
    {
        Manager manager;
        MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
        // The first move of +350 brings the right side to 400; the next +10 would cross the edge
        // and is refused.
        manager.drag({CPoint(20, 20), CPoint(370, 20), CPoint(380, 20)});
        EXPECT_EQ(box(a), CRect(360, 10, 400, 50)) << "back where it was at the previous mouse position";
        manager.drag({CPoint(370, 20), CPoint(390, 20)});
        EXPECT_EQ(box(a), CRect(360, 10, 400, 50)) << "a move straight to the release point is checked too";
    }
}

TEST(ObjectMouse, AStillClickChangesNothingAndTheMoveBitsStopDrags)
{
    Manager manager;
    MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
    MDrawObject* b = manager.rect(60, 10, 100, 50, "B");
    // Creating and setting up may already have invalidated areas, so the record is emptied to
    // leave just what the click causes.
    manager.view.invalidated.clear();
    manager.click(CPoint(20, 20));
    EXPECT_EQ(manager.selectedObject(), a);
    EXPECT_EQ(manager.modified(), 0);
    EXPECT_TRUE(manager.view.invalidated.empty());

    manager.setFlags(MDrawObjectMgr::kNoMoveX);
    // The path moves in both directions while one axis is barred, yet B stays put altogether: the
    // press itself is refused, so no drag begins.
    manager.drag({CPoint(70, 20), CPoint(90, 30)});
    EXPECT_EQ(manager.selectedObject(), a) << "a press with the move bit selects nothing new";
    EXPECT_EQ(box(b), CRect(60, 10, 100, 50));
    EXPECT_EQ(manager.getState(), 4);
}

TEST(ObjectMouse, RotationFollowsTheMouseInState3)
{
    Manager manager;
    MDrawObject* a = manager.rect(100, 100, 200, 120, "A");
    manager.doAction(853);
    EXPECT_EQ(manager.getAction(), 853u);
    // Quarter turn about the centre (150, 110): from right of it to below it.
    manager.drag({CPoint(190, 110), CPoint(180, 130), CPoint(150, 150)});
    EXPECT_EQ(manager.selectedObject(), a);
    const CRect r = box(a);
    // The mouse goes from 40 right of the centre to 40 below it, so width 100 and height 20 trade
    // places. The tolerance of 2 allows for rounding of the turned corners.
    EXPECT_NEAR(r.Width(), 20, 2);
    EXPECT_NEAR(r.Height(), 100, 2);
    EXPECT_EQ(manager.modified(), 1);

    manager.setFlags(MDrawObjectMgr::kNoRotate);
    // The start point lies inside the turned rectangle, so it is the flag that prevents the
    // rotation and not a missed hit.
    manager.drag({CPoint(150, 150), CPoint(190, 110)});
    EXPECT_EQ(box(a), r) << "rotating is forbidden";
}

TEST(ObjectMouse, ActionsSetTheState)
{
    Manager manager;
    const struct {
        int action;
        int state;
        unsigned reported;
    } cases[] = {{852, 2, 852}, {853, 3, 853}, {811, 3, 853}, {-811, 3, 853}, {807, 0, 0}, {916, 4, 916}};
    for (const auto& c : cases) {
        manager.doAction(static_cast<unsigned>(c.action));
        EXPECT_EQ(manager.getState(), c.state) << c.action;
        EXPECT_EQ(manager.getAction(), c.reported) << c.action;
    }
    manager.doAction(static_cast<unsigned>(-812));
    manager.rect(10, 10, 50, 50, "A");
    EXPECT_EQ(manager.announced.back(), 49);
    EXPECT_EQ(manager.getState(), 4) << "showing names keeps the state";
    EXPECT_EQ(manager.lButtonDblClk(kLeft, CPoint(20, 20)), 1);
    EXPECT_EQ(manager.lButtonDblClk(kLeft, CPoint(200, 200)), 0);
    EXPECT_EQ(manager.selectedObject(), nullptr) << "a double click changes nothing";
    manager.doAction(812); // names are a class-wide default: shown again for the other tests
}

TEST(ObjectMouse, VDuplicatesAndTheCopiesArePaintedAtTheRelease)
{
    Manager manager;
    Answer yes(IDYES);
    manager.rect(10, 10, 50, 50, "A");
    manager.lButtonDown(kLeft, CPoint(20, 20));
    EXPECT_EQ(manager.keyChar('v', 1, 0), 1);
    ASSERT_EQ(manager.getObjectList().size(), 2u);
    // The copy exists in the object list at once, but its painting waits for the button to come
    // up.
    EXPECT_EQ(manager.pendingPaints().size(), 1u);
    EXPECT_EQ(manager.keyChar('v', 1, MDrawObjectMgr::kRepeatedKey), 0) << "auto-repeat duplicates nothing";
    // The copy goes before the release: it must not be painted.
    EXPECT_EQ(manager.keyUp(46, 1, 0), 1);
    EXPECT_TRUE(manager.pendingPaints().empty());
    manager.lButtonUp(0, CPoint(20, 20));
}

TEST(ObjectMouse, DeleteRemovesAVertexUnderTheHeldButtonElseTheObject)
{
    Manager manager;
    Answer yes(IDYES);
    CPoint p1(20, 20), p2(100, 20), p3(100, 100);
    const PointList points{&p1, &p2, &p3};
    MDrawObject* poly = manager.put(std::make_unique<MPolyline>(points));
    const int before = poly->getPointCount();
    // The press is exactly on the second vertex, and that position becomes the anchor Delete looks
    // at. After the release the anchor is (0, 0), where this polyline has no vertex, so the same
    // key then removes the whole object.
    manager.lButtonDown(kLeft, CPoint(100, 20));
    ASSERT_EQ(manager.selectedObject(), poly);
    EXPECT_EQ(manager.keyUp(46, 1, 0), 1);
    EXPECT_EQ(poly->getPointCount(), before - 1);
    manager.lButtonUp(0, CPoint(100, 20));
    EXPECT_EQ(manager.keyUp(46, 1, 0), 1) << "no vertex at the anchor (0, 0): the object goes";
    EXPECT_TRUE(manager.getObjectList().empty());
}

TEST(ObjectMouse, InsertAddsAVertexOnlyWhileTheButtonIsHeldWhereItWentDown)
{
    Manager manager;
    CPoint p1(20, 20), p2(100, 20), p3(100, 100);
    const PointList points{&p1, &p2, &p3};
    MDrawObject* poly = manager.put(std::make_unique<MPolyline>(points));
    const int before = poly->getPointCount();
    // (60, 20) is the middle of the edge from (20, 20) to (100, 20), so the new vertex falls on an
    // existing side. Key 45 is Insert.
    manager.lButtonDown(kLeft, CPoint(60, 20));
    ASSERT_EQ(manager.selectedObject(), poly);
    EXPECT_EQ(manager.keyUp(45, 1, 0), 1);
    EXPECT_EQ(poly->getPointCount(), before + 1);
    manager.mouseMove(kLeft, CPoint(60, 30));
    EXPECT_EQ(manager.keyUp(45, 1, 0), 0) << "the mouse moved away from where the button went down";
    manager.lButtonUp(0, CPoint(60, 30));
    EXPECT_EQ(manager.keyUp(45, 1, 0), 0) << "after the release there is no vertex to edit";
    EXPECT_EQ(poly->getPointCount(), before + 1);
}

TEST(ObjectMoveNotices, AStillClickOnASelectedObjectStartsAndEndsAMoveOfNothing)
{
    ExtManager manager;
    std::vector<std::string> log;
    NoticeOwner owner(log);
    MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
    a->setOwner(&owner);
    manager.selectObject(a);
    // Selecting the object above has already written a notice; the log must start empty for the
    // click.
    log.clear();
    manager.click(CPoint(20, 20));
    std::erase_if(log, [](const std::string& notice) { return notice.rfind("select", 0) == 0; });
    // The end is told twice, first bare and then with the distance, here 0,0. The press alone
    // starts a move in the extended manager, even if the mouse never leaves its place.
    EXPECT_EQ(log, (std::vector<std::string>{"started", "ended", "ended 0,0"}));
    EXPECT_EQ(manager.announced.back(), 58);
    // The owner is declared after the manager and so is destroyed first. The object must let go of
    // it before that, also because an object ends its owner when it is deleted.
    a->setOwner(nullptr);
}

TEST(ObjectMoveNotices, EachMovedObjectHearsTheWholeMove)
{
    ExtManager manager;
    // Sized up front because the owners keep references to the elements; growing the vector later
    // would leave them dangling.
    std::vector<std::vector<std::string>> logs(3);
    std::vector<std::unique_ptr<NoticeOwner>> owners;
    std::vector<MDrawObject*> objects;
    for (int i = 0; i < 3; ++i) {
        objects.push_back(manager.rect(20 + 60 * i, 20, 60 + 60 * i, 60, "R" + std::to_string(i)));
        owners.push_back(std::make_unique<NoticeOwner>(logs[i]));
        objects.back()->setOwner(owners.back().get());
    }
    manager.selectAll();
    for (auto& log : logs)
        log.clear();
    manager.drag({CPoint(30, 30), CPoint(35, 28), CPoint(40, 26)});
    for (int i = 0; i < 3; ++i) {
        // The middle step is not reported: the distance is the whole way from (30, 30) to (40,
        // 26), that is 10,-4. A group move is announced as 59, a single one as 58.
        EXPECT_EQ(logs[i], (std::vector<std::string>{"started", "ended", "ended 10,-4"})) << i;
        EXPECT_EQ(box(objects[i]), CRect(30 + 60 * i, 16, 70 + 60 * i, 56));
        objects[i]->setOwner(nullptr);
    }
    EXPECT_EQ(manager.announced.back(), 59);
}

TEST(ObjectMoveNotices, ABandSwapsObjectsInAndOutOfTheSelection)
{
    ExtManager manager;
    MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
    MDrawObject* b = manager.rect(60, 10, 100, 50, "B");
    MDrawObject* c = manager.rect(200, 200, 250, 250, "C");
    manager.extendSelectionByName("C");
    manager.click(CPoint(20, 20), kShift);
    ASSERT_EQ(manager.listed(), (MDrawObjectMgr::Selection{c, a}));
    // With Shift the press keeps the selection, so the band adds to it. The bands start on
    // empty ground, clear of the objects' name labels.
    manager.drag({CPoint(180, 70), CPoint(5, 5)}, kShift);
    EXPECT_EQ(manager.listed(), (MDrawObjectMgr::Selection{c, b}));
    manager.drag({CPoint(180, 70), CPoint(5, 5)});
    EXPECT_EQ(manager.listed(), (MDrawObjectMgr::Selection{a, b}))
        << "without Shift the press deselected first";
    EXPECT_EQ(manager.deselectAll(), 1);
}

TEST(ObjectMoveNotices, SyncFluorsGoesOutOnceWhenTheNewPlaceOverlapsTheOld)
{
    ExtManager manager;
    std::vector<UINT> posted;
    // The poster is shared by all managers and this one captures a local vector, so it has to be
    // replaced before the test returns.
    auto previous = MDrawObjectMgr::setSyncFluorsPoster([&](UINT message) { posted.push_back(message); });
    manager.rect(10, 10, 50, 50, "A");
    // A goes from (10, 10, 50, 50) to (20, 20, 60, 60), which overlaps. Two mouse moves still give
    // one message. The next drag of +170 lands at 190, clear of the old place.
    manager.drag({CPoint(20, 20), CPoint(25, 25), CPoint(30, 30)});
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], ui::registerWindowMessage("SyncFluors"));
    manager.drag({CPoint(30, 30), CPoint(200, 200)});
    EXPECT_EQ(posted.size(), 1u) << "a move to a place apart from the old one is painted only";
    MDrawObjectMgr::setSyncFluorsPoster(previous);
}

// Three rectangles A, B and C in a row, each told through `owner`.
template <class M>
std::array<MDrawObject*, 3> threeToldRects(M& manager, NoticeOwner& owner)
{
    // Braced initialisers are evaluated left to right, so A is certain to be created first and C
    // last. With one owner for all three, the log shows the order of notices across objects.
    std::array<MDrawObject*, 3> rects{manager.rect(10, 10, 50, 50, "A"), manager.rect(60, 10, 100, 50, "B"),
                                      manager.rect(110, 10, 150, 50, "C")};
    for (MDrawObject* o : rects)
        o->setOwner(&owner);
    return rects;
}

TEST(ExtendedManager, SelectionHidingAndRemovalTellTheObjects)
{
    ExtManager manager;
    std::vector<std::string> log;
    NoticeOwner owner(log);
    auto [a, b, c] = threeToldRects(manager, owner);

    EXPECT_EQ(manager.getFactoryName(), "MDrawObjectMgrExt");
    EXPECT_EQ(manager.getFactoryId(), 705);
    EXPECT_EQ(manager.selectNext(c), 1);
    EXPECT_EQ(manager.selectedObject(), a) << "after the last comes the first";
    EXPECT_EQ(log, (std::vector<std::string>{"select 1"}));

    log.clear();
    EXPECT_EQ(manager.selectAll(), 1);
    // The single selection is let go first, and then all three are told they are selected, A being
    // told a second time.
    EXPECT_EQ(log, (std::vector<std::string>{"select 0", "select 1", "select 1", "select 1"}));

    // An object that refuses to hide stays visible but leaves the selection all the same.
    b->setFlags(MDrawObject::kNoHide);
    log.clear();
    EXPECT_EQ(manager.hideSelection(), 1);
    EXPECT_EQ(manager.announced.back(), 37);
    EXPECT_EQ(log, (std::vector<std::string>(3, "select 0"))) << "each leaves the selection";
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(manager.getSelectedObjects().empty());

    std::vector<std::string> strangerLog;
    NoticeOwner strangerOwner(strangerLog);
    MRect stranger(CPoint(1, 1), CPoint(5, 5));
    stranger.setOwner(&strangerOwner);
    EXPECT_EQ(manager.deleteObject(&stranger), 0) << "not the manager's";
    EXPECT_EQ(stranger.getOwner(), &strangerOwner) << "and left alone, its owner too";
    stranger.setOwner(nullptr);

    // Deleting ends the object's owner, so it is the selection that must let go.
    b->setOwner(new NoticeOwner(log));
    manager.selectObject(b);
    EXPECT_EQ(manager.deleteObject(b), 1);
    EXPECT_EQ(manager.selectedObject(), nullptr);
    EXPECT_EQ(manager.getObjectList().size(), 2u);
    a->setOwner(nullptr);
    c->setOwner(nullptr);
}

TEST(ExtendedManager, HidingByNameAnnouncesOneNameAndSeveralTheOtherWayRound)
{
    Manager base;
    ExtManager ext;
    base.rect(10, 10, 20, 20, "A");
    base.rect(30, 30, 40, 40, "B");
    ext.rect(10, 10, 20, 20, "A");
    ext.rect(30, 30, 40, 40, "B");
    struct {
        MDrawObjectMgr::Names names;
        int base;
        int ext;
    } cases[] = {{{"A"}, 36, 37}, {{"A", "B"}, 37, 36}};
    for (const auto& c : cases) {
        EXPECT_EQ(base.hideObjectsByName(c.names), 1);
        EXPECT_EQ(ext.hideObjectsByName(c.names), 1);
        EXPECT_EQ(base.announced.back(), c.base) << c.names.size() << " names";
        EXPECT_EQ(ext.announced.back(), c.ext) << c.names.size() << " names";
    }
    EXPECT_EQ(ext.announced.size(), 2u) << "each hiding is announced once";
    EXPECT_FALSE(ext.getObjectByName("B")->isVisible());
}

// Both managers run one set of selection steps; only the extended one tells the objects, and it
// alone refuses to extend a locked selection by point.
template <class M>
std::vector<std::string> selectionSteps(M& manager, std::vector<std::string>& log)
{
    NoticeOwner owner(log);
    auto [a, b, c] = threeToldRects(manager, owner);
    std::vector<std::string> seen;
    // Writes the step followed by the names in selection order, so "atPoint:CA" means C was
    // selected before A.
    auto note = [&](const std::string& step) {
        std::string names;
        for (MDrawObject* o : manager.getSelectedObjects())
            names += o->getName();
        seen.push_back(step + ":" + names);
    };
    manager.selectObject(a);
    note("object");
    manager.selectNext(a);
    note("next");
    // No list exists yet, so C replaces B instead of joining it.
    EXPECT_EQ(manager.extendSelectionByName("C"), 1);
    note("single byName");
    // This leaves an empty list in place, and that changes what follows: the same call by name now
    // adds to the list, and the point at (30, 30) can add A after C.
    manager.resetSelection();
    note("list");
    EXPECT_EQ(manager.extendSelectionByName("C"), 1);
    note("byName");
    EXPECT_EQ(manager.extendSelectionAt(CPoint(30, 30)), 1);
    note("atPoint");
    EXPECT_EQ(manager.deselectAll(), 1);
    note("none");
    manager.selectObject(c);
    manager.setFlags(MDrawObjectMgr::kSelectionLocked);
    // Records the return value and not the selection, as this is where the two managers differ: 1
    // from the plain one, 0 from the extended one.
    seen.push_back("locked " + std::to_string(manager.extendSelectionAt(CPoint(30, 30))));
    manager.setFlags(0);
    manager.selectObject(nullptr);
    note("null");
    // The owner is local to this function while the objects live on in the caller's manager, so
    // they must be detached before returning.
    for (MDrawObject* o : {a, b, c})
        o->setOwner(nullptr);
    return seen;
}

TEST(ExtendedManager, SelectionStepsAreTheBaseStepsToldToTheObjects)
{
    std::vector<std::string> baseLog, extLog;
    Manager base;
    ExtManager ext;
    const auto baseSeen = selectionSteps(base, baseLog);
    const auto extSeen = selectionSteps(ext, extLog);
    const std::vector<std::string> steps{"object:A",   "next:B", "single byName:C", "list:", "byName:C",
                                         "atPoint:CA", "none:",  "locked 1",        "null:"};
    EXPECT_EQ(baseSeen, steps);
    EXPECT_TRUE(baseLog.empty()) << "the plain manager tells nobody";
    auto extSteps = steps;
    // Index 7 is the locked step, the one entry in which the two managers differ.
    extSteps[7] = "locked 0";
    EXPECT_EQ(extSeen, extSteps);
    EXPECT_EQ(extLog, (std::vector<std::string>{
                          "select 1", // A chosen
                          "select 0", "select 1", // Tab: A leaves, B comes
                          "select 0", "select 1", // without a list C takes B's place
                          "select 0", // C leaves for the empty list
                          "select 1", "select 1", // C and A join the list
                          "select 0", "select 0", // both leave
                          "select 1", // C chosen
                          "select 0", // C let go
                      }));
}
