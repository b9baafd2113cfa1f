// ManagerTest.cpp -- the object manager on a fake 400 x 300 view: construction, the operation
// guard, the selection and its locks, painting on the recording device context, repaint margins
// at every zoom, and destruction ending the objects' owners once.
#include "drawobj/ClipBoard.h"
#include "drawobj/MDrawObjectMgr.h"
#include "drawobj/MGridLine.h"
#include "drawobj/MGroup.h"
#include "drawobj/MLine.h"
#include "drawobj/MGrid.h"
#include "drawobj/MPoint.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"
#include "drawobj/ObjectView.h"

#include "FakeQntEngine.h"
#include "FakeView.h"

#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

/// Exposes what the adding operations would do, and records announcements.
class TestManager : public MDrawObjectMgr {
public:
    // Appends straight to the list, past the boundary check, the naming and the announcement of
    // addObject. The manager owns the object, and the returned pointer is borrowed.
    MDrawObject* put(std::unique_ptr<MDrawObject> object)
    {
        m_objects.push_back(std::move(object));
        return m_objects.back().get();
    }
    MDrawObject* rect(int left, int top, int right, int bottom, const std::string& name)
    {
        auto r = std::make_unique<MRect>(CPoint(left, top), CPoint(right, bottom));
        r->setName(name);
        return put(std::move(r));
    }
    // Replaces the base announcement with a list of codes, against which tests check what an
    // operation reported and in which order.
    int beginOperation(int code) override
    {
        announced.push_back(code);
        return 0;
    }
    /// An outer operation calling an inner one, as the editing operations do.
    void nested(int outer, int inner)
    {
        // Both guards are alive when busy() is read. They end in reverse order on return, the
        // outer one last.
        OperationGuard guard(*this, outer);
        OperationGuard nestedGuard(*this, inner);
        busyInside = busy();
    }
    // Forces a state with a single selection and a list at the same time, so that a test can see
    // how the manager treats the contradiction.
    void setBoth(MDrawObject* single, MDrawObject* listed)
    {
        m_selected = single;
        m_selection = std::make_unique<Selection>(Selection{listed});
    }
    std::vector<int> announced;
    int busyInside = 0;
    int modified() const { return Notifier::m_modified; }
    void clearModified() { Notifier::m_modified = 0; }
    // Tells a missing list from an empty one, which getSelectedObjects cannot, since both read as
    // no selection there.
    MDrawObjectMgr::Selection* listed() const { return m_selection.get(); }
};

/// An owner that counts how often it is ended.
struct CountingOwner : Notifier {
    // Keeps a reference to the test's counter, so the counter has to outlive the owner. onDestroy
    // answers 1, which agrees to being ended, and the destructor does the counting.
    explicit CountingOwner(int& ended) : ended(ended) { }
    ~CountingOwner() override { ++ended; }
    int onDestroy() override { return 1; }
    int& ended;
};

TEST(ObjectManager, NewManagerDefaults)
{
    TestManager manager;
    EXPECT_EQ(manager.getFactoryName(), "MDrawObjectMgr");
    EXPECT_EQ(manager.getFactoryId(), 701);
    EXPECT_EQ(manager.getFlags(), 0u);
    EXPECT_EQ(manager.setShowNames(1), 1) << "names are shown already";
    EXPECT_EQ(manager.setShowComments(1), 1) << "comments are shown already";
    // With nothing to select this answers 0, while deselecting nothing counts as success.
    EXPECT_EQ(manager.selectAll(), 0);
    EXPECT_EQ(manager.deselectAll(), 1);
    EXPECT_TRUE(manager.getSelectedObjects().empty());
    EXPECT_EQ(manager.isNameFree("anything"), 1);
    // Starts out non-empty, so the check shows that getImageRect clears the rectangle when there
    // has been no view yet.
    CRect r(1, 1, 2, 2);
    manager.getImageRect(r);
    EXPECT_EQ(r, CRect());
    FakeView view;
    manager.setView(&view);
    // Taking the view away again does not forget the image: the 400 x 300 size learned from it
    // still answers below.
    manager.setView(nullptr);
    manager.getImageRect(r);
    EXPECT_EQ(r, CRect(0, 0, 400, 300));
    EXPECT_EQ(CRuntimeClass::FromName("MDrawObjectMgr"), RUNTIME_CLASS(MDrawObjectMgr));
}

TEST(ObjectManager, OnlyTheOutermostOperationIsAnnounced)
{
    TestManager manager;
    // Code 0 of the inner operation must not appear in the list. busy() reads 1 with two guards
    // alive, so it is a flag and not a depth.
    manager.nested(40, 0);
    EXPECT_EQ(manager.announced, std::vector<int>{40});
    EXPECT_EQ(manager.busyInside, 1) << "the inner operation does not end the outer one";
    EXPECT_EQ(manager.busy(), 0);
}

TEST(ObjectManager, SelectionQueriesAndLocks)
{
    TestManager manager;
    FakeView view;
    manager.setView(&view);
    MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
    MDrawObject* b = manager.rect(60, 10, 90, 50, "B");
    MDrawObject* c = manager.rect(100, 10, 150, 50, "C");

    // selectObject answers the object that was selected before: nothing at first, then B when C
    // takes its place.
    EXPECT_EQ(manager.selectObject(b), nullptr);
    EXPECT_EQ(manager.getSelectedObjects(), MDrawObjectMgr::Selection{b});
    EXPECT_EQ(manager.selectObject(c), b);
    EXPECT_TRUE(manager.isSelected(c));
    EXPECT_FALSE(manager.isSelected(b));

    // Extending: the single object joins a list, an object already listed stays.
    manager.resetSelection();
    EXPECT_TRUE(manager.getSelectedObjects().empty()) << "an empty list reads as no selection";
    EXPECT_EQ(manager.extendSelectionByName("A"), 1);
    EXPECT_EQ(manager.extendSelectionByName("C"), 1);
    // A is listed already: the call still succeeds, but the list must not gain a second entry. An
    // unknown name answers 0.
    EXPECT_EQ(manager.extendSelectionByName("A"), 1);
    EXPECT_EQ(manager.extendSelectionByName("nobody"), 0);
    EXPECT_EQ(manager.getSelectedObjects(), (MDrawObjectMgr::Selection{a, c}));

    // The lock only masks the selection: queries read empty and selecting B is refused, but the
    // list stays underneath and comes back unchanged when the flag is cleared.
    manager.setFlags(MDrawObjectMgr::kSelectionLocked2);
    EXPECT_TRUE(manager.getSelectedObjects().empty());
    EXPECT_FALSE(manager.isSelected(a));
    EXPECT_EQ(manager.selectObject(b), nullptr);
    manager.setFlags(0);
    EXPECT_EQ(manager.getSelectedObjects(), (MDrawObjectMgr::Selection{a, c}));

    // Both kinds at once are inconsistent: nothing changes.
    manager.setBoth(a, b);
    // Answers 0 and keeps both selections rather than choosing one of them.
    EXPECT_EQ(manager.deselectAll(), 0);
    EXPECT_EQ(manager.selectedObject(), a);
}

TEST(ObjectManager, SelectNextWrapsAndRefusesStrangers)
{
    TestManager manager;
    MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
    MDrawObject* b = manager.rect(60, 10, 90, 50, "B");
    // Lives on the stack and is never added, so selectNext cannot find a place in the list to go
    // on from. It answers 0 and leaves the selection on A.
    MRect stranger(CPoint(0, 0), CPoint(5, 5));
    // Null means there is no starting point, so the first object of the list is taken.
    EXPECT_EQ(manager.selectNext(nullptr), 1);
    EXPECT_EQ(manager.selectedObject(), a);
    EXPECT_EQ(manager.selectNext(a), 1);
    EXPECT_EQ(manager.selectedObject(), b);
    EXPECT_EQ(manager.selectNext(b), 1);
    EXPECT_EQ(manager.selectedObject(), a) << "after the last comes the first";
    EXPECT_EQ(manager.selectNext(&stranger), 0);
    EXPECT_EQ(manager.selectedObject(), a);
}

TEST(ObjectManager, RectangleSelectionTakesIntersectingVisibleUnlockedObjects)
{
    TestManager manager;
    MDrawObject* inside = manager.rect(10, 10, 50, 50, "in");
    manager.rect(50, 10, 90, 50, "touching"); // only its left edge lies on the band's right edge
    MDrawObject* hidden = manager.rect(20, 20, 30, 30, "hidden");
    hidden->setVisible(0);
    MDrawObject* locked = manager.rect(20, 20, 40, 40, "locked");
    locked->setFlags(MDrawObject::kLocked);
    MDrawObject* crossing = manager.rect(40, 40, 80, 80, "crossing");
    // The object named "crossing" shares only the area from (40, 40) to (50, 45) with the band,
    // and that is enough. The hidden and the locked one lie within the band or across its lower
    // edge and are still passed over.
    EXPECT_EQ(manager.selectInRect(CRect(0, 0, 50, 45)), 1);
    EXPECT_EQ(manager.getSelectedObjects(), (MDrawObjectMgr::Selection{inside, crossing}));
    EXPECT_EQ(manager.selectInRect(CRect(300, 300, 310, 310)), 0);
    EXPECT_EQ(manager.selectInRect(CRect()), 0);
}

TEST(ObjectManager, RepaintMarginsGrowAsTheZoomShrinks)
{
    struct Case {
        double zoom;
        int margin;
    };
    // Below zoom 1 the margin grows; above it, it stays at 8. At 0.25 the rectangle 100, 100, 120,
    // 110 becomes 67, 67, 153, 143.
    const Case cases[] = {{1.0, 8}, {0.5, 17}, {1.0 / 3, 25}, {0.25, 33}, {2.0, 8}};
    for (const Case& c : cases) {
        TestManager manager;
        FakeView view;
        view.zoom = c.zoom;
        manager.setView(&view);
        CRect r(100, 100, 120, 110);
        // The rectangle is widened in place, and the view gets the same widened one. An empty
        // rectangle is not passed on, so the count below stays at 1.
        manager.invalidateRect(r);
        EXPECT_EQ(r, CRect(100 - c.margin, 100 - c.margin, 120 + c.margin, 110 + c.margin)) << c.zoom;
        ASSERT_EQ(view.invalidated.size(), 1u);
        EXPECT_EQ(view.invalidated[0], r);
        CRect empty;
        manager.invalidateRect(empty);
        EXPECT_EQ(view.invalidated.size(), 1u);
    }
}

TEST(ObjectManager, DrawFlagStopsPaintingButNotTheSelectionMarks)
{
    TestManager manager;
    FakeView view;
    manager.setView(&view);
    MDrawObject* a = manager.rect(10, 10, 50, 50, "A");
    manager.rect(60, 10, 90, 50, "B");
    CRecordingDC dc;
    manager.draw(&dc);
    const std::size_t painted = dc.records().size();
    EXPECT_GT(painted, 0u);

    manager.vSetEnableDrawFlag(0);
    dc.clear();
    // Both painting calls get this recording context directly. drawObject further down takes the
    // view's own context instead, which is why that one is cleared and checked separately.
    manager.draw(&dc);
    manager.paintObject(&dc, a);
    EXPECT_TRUE(dc.records().empty());
    view.dc.clear();
    manager.drawObject(a);
    EXPECT_TRUE(view.dc.records().empty());
    manager.toggleSelectionMarks(a);
    EXPECT_FALSE(view.dc.records().empty());
    // Contexts taken from the view have to be given back, including by the call that painted
    // nothing.
    EXPECT_EQ(view.opened, view.released);

    // A selected object paints with its handles: more than when it is not selected.
    manager.vSetEnableDrawFlag(1);
    manager.selectObject(a);
    dc.clear();
    manager.draw(&dc);
    EXPECT_GT(dc.records().size(), painted);
}

TEST(ObjectManager, DestructionEndsAgreeingOwnersOnce)
{
    int ended = 0;
    {
        TestManager manager;
        for (int i = 0; i < 3; ++i)
            manager.rect(10 * i, 0, 10 * i + 5, 5, std::to_string(i))->setOwner(new CountingOwner(ended));
        // The selection list now points at the same three objects the manager owns. A destructor
        // that ended owners through both lists would count 6 instead of 3.
        manager.selectAll();
    }
    EXPECT_EQ(ended, 3);
}

/// Records every message box and answers OK, or `answer` to a question.
struct Messages {
    // The handler captures `this`, so the object must stay where it is while installed; the
    // destructor puts the previous handler back. `answer` is read at each question, so a test can
    // change it halfway through.
    Messages()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
            shown.emplace_back(text);
            return (type & MB_TYPEMASK) == MB_YESNO ? answer : IDOK;
        });
    }
    int answer = IDYES;
    ~Messages() { ui::setMessageBoxHandler(previous); }
    std::vector<std::string> shown;
    ui::MessageBoxHandler previous;
};

std::unique_ptr<MDrawObject> box(int left, int top, int right, int bottom, const std::string& name)
{
    auto r = std::make_unique<MRect>(CPoint(left, top), CPoint(right, bottom));
    r->setName(name);
    return r;
}

TEST(ObjectManagerAdding, ObjectsOutsideTheImageStayTheCallers)
{
    Messages messages;
    TestManager manager;
    FakeView view;
    manager.setView(&view);
    MFactory::ObjectArray objects;
    objects.push_back(box(10, 10, 400, 50, "edge")); // right = width is inside
    objects.push_back(box(10, 10, 401, 50, "beyond"));
    // Taken beforehand, because the adding operation moves accepted objects out of the caller's
    // array.
    MDrawObject* edge = objects[0].get();
    // Answers 1 as soon as one object is added. The array shrinks to the refused ones, which the
    // caller still owns and may pass again.
    EXPECT_EQ(manager.addObjects(objects, 1), 1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"1 object is out of boundary and is not added!"});
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->getName(), "beyond");
    EXPECT_EQ(manager.getObjectList().size(), 1u);
    EXPECT_EQ(manager.getSelectedObjects(), MDrawObjectMgr::Selection{edge});
    EXPECT_EQ(manager.selectedObject(), nullptr) << "a list of one, not the single selection";
    EXPECT_EQ(manager.isNameFree("edge"), 0);

    messages.shown.clear();
    objects.push_back(box(-5, 0, 20, 20, "left"));
    // Both the old refused object and the new one reaching to -5 lie outside, so nothing is added
    // and both stay in the array. The attempt is announced all the same, hence two codes, and the
    // modified flag from the first call remains.
    EXPECT_EQ(manager.addObjects(objects, 1), 0);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"All objects are out of boundary and are not added!"});
    EXPECT_EQ(manager.isModified(), 1);
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(manager.announced, (std::vector<int>{1, 1}));

    TestManager unbound;
    EXPECT_EQ(unbound.addObjects(objects, 1), 0) << "without a view nothing is added";
}

TEST(ObjectManagerAdding, TakenNamesAreReplacedUntilFree)
{
    TestManager manager;
    FakeView view;
    manager.setView(&view);
    std::vector<CPoint> at{{20, 20}};
    // The list holds addresses into `at`, so that vector must not grow while they are in use.
    PointList points{&at[0]};
    std::vector<MDrawObject*> added;
    // Three point sets that all insist on one name: each still ends with a free one.
    for (int i = 0; i < 3; ++i) {
        auto point = std::make_unique<MPoint>(points);
        point->setName("Point000");
        // Read before the object is handed over, since the unique_ptr is empty after the call. The
        // manager keeps the objects, so the raw pointers stay good for the comparisons below.
        added.push_back(point.get());
        EXPECT_EQ(manager.addObject(std::move(point), 0), 1);
    }
    EXPECT_EQ(added[0]->getName(), "Point000");
    EXPECT_NE(added[1]->getName(), added[0]->getName());
    EXPECT_NE(added[2]->getName(), added[1]->getName());
    EXPECT_NE(added[2]->getName(), added[0]->getName());
    for (MDrawObject* o : added)
        EXPECT_EQ(manager.isNameFree(o->getName()), 0) << o->getName();
}

TEST(ObjectManagerAdding, AGroupRegistersItsMembersNamesButNotNestedGroups)
{
    TestManager manager;
    FakeView view;
    manager.setView(&view);
    MGroup::Members inner;
    inner.push_back(box(5, 5, 10, 10, "deep"));
    MGroup::Members members;
    members.push_back(box(20, 20, 30, 30, "member"));
    // The nesting is Outer holding "member" and Inner, and Inner holding "deep". The names of
    // plain objects are registered at both depths, but of the two groups only the outermost one
    // has its name taken.
    members.push_back(std::make_unique<MGroup>(std::move(inner)));
    members.back()->setName("Inner");
    auto group = std::make_unique<MGroup>(std::move(members));
    group->setName("Outer");
    EXPECT_EQ(manager.addObject(std::move(group), 1), 1);
    // Adding one object announces 2, where adding an array announces 1. It also becomes the single
    // selection, not a list of one.
    EXPECT_EQ(manager.announced, std::vector<int>{2});
    EXPECT_EQ(manager.isNameFree("Outer"), 0);
    EXPECT_EQ(manager.isNameFree("member"), 0);
    EXPECT_EQ(manager.isNameFree("deep"), 0);
    EXPECT_EQ(manager.isNameFree("Inner"), 1);
    EXPECT_EQ(manager.getObjectList().size(), 1u);
    EXPECT_EQ(manager.selectedObject(), manager.getObjectList()[0].get());
}

TEST(ObjectManagerAdding, PasteWithOffsetStaysInsideTheImage)
{
    struct Case {
        CRect at;
        CRect pasted;
    };
    const Case cases[] = {
        {{10, 10, 50, 50}, {15, 15, 55, 55}},
        {{350, 250, 400, 300}, {345, 245, 395, 295}}, // touching the right and bottom edges
        {{0, 0, 400, 300}, {0, 0, 400, 300}}, // filling the image
    };
    // The offset is 5 pixels right and down where that fits, otherwise 5 left and up, as at the
    // corner, where 350 becomes 345. An object filling the image has no room either way and lands
    // on its original.
    for (const Case& c : cases) {
        TestManager manager;
        FakeView view;
        manager.setView(&view);
        manager.addObject(box(c.at.left, c.at.top, c.at.right, c.at.bottom, "R"), 1);
        // The test makes no separate copy call: the object selected by the adding operation is the
        // one that gets duplicated. Its name is taken by then, so the copy must receive another.
        EXPECT_EQ(manager.pasteWithOffset(), 1);
        ASSERT_EQ(manager.getObjectList().size(), 2u);
        CRect r;
        manager.getObjectList()[1]->getBoundingRect(r);
        EXPECT_EQ(r, c.pasted);
        EXPECT_EQ(manager.getSelectedObjects(), MDrawObjectMgr::Selection{manager.getObjectList()[1].get()});
        EXPECT_NE(manager.getObjectList()[1]->getName(), "R");
        EXPECT_EQ(manager.announced.back(), 8);
    }
    // The clipboard is shared by all managers, so it has to be emptied before the next one can
    // find nothing to paste. In that case nothing is announced either.
    ClipBoard::clear();
    TestManager empty;
    EXPECT_EQ(empty.pasteInPlace(), 0);
    EXPECT_TRUE(empty.announced.empty());
}

/// A manager on a fake view with named rectangles added through the adding operation.
struct Layer {
    // The rectangles start at x = 10, 40, 70 and so on, each 20 wide. They go in through
    // addObject, so their names are registered; the codes this announces are cleared, and a test
    // sees only its own.
    explicit Layer(std::initializer_list<const char*> names)
    {
        manager.setView(&view);
        int x = 10;
        for (const char* name : names) {
            manager.addObject(box(x, 10, x + 20, 40, name), 0);
            x += 30;
        }
        manager.announced.clear();
    }
    MDrawObject* at(std::size_t i) { return manager.getObjectList()[i].get(); }
    // Declared before the manager and so destroyed after it: the manager never outlives the view
    // it points to.
    FakeView view;
    TestManager manager;
};

TEST(ObjectManagerDeleting, RefusingObjectsStaySelected)
{
    Messages messages;
    Layer layer{"A", "B", "C"};
    MDrawObject* b = layer.at(1);
    b->setFlags(MDrawObject::kNoRemove);
    layer.manager.selectAll();
    // Answers 1 because A and C went. B refuses, and it keeps its place, its registered name and
    // its selection.
    EXPECT_EQ(layer.manager.remove(), 1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{MDrawObjectMgr::kConfirmDelete});
    ASSERT_EQ(layer.manager.getObjectList().size(), 1u);
    EXPECT_EQ(layer.at(0), b);
    EXPECT_EQ(layer.manager.getSelectedObjects(), MDrawObjectMgr::Selection{b});
    EXPECT_EQ(layer.manager.announced, std::vector<int>{4});
    EXPECT_EQ(layer.manager.isNameFree("A"), 1);
    EXPECT_EQ(layer.manager.isNameFree("B"), 0);

    // Everything going ends the list; No keeps everything.
    b->setFlags(0);
    Layer other{"D", "E"};
    other.manager.selectAll();
    // The question comes before anything is removed, so No leaves both objects in the list and the
    // call answers 0.
    messages.answer = IDNO;
    EXPECT_EQ(other.manager.remove(), 0);
    EXPECT_EQ(other.manager.getObjectList().size(), 2u);
    messages.answer = IDYES;
    EXPECT_EQ(other.manager.remove(), 1);
    EXPECT_TRUE(other.manager.getObjectList().empty());
    // With no object left the selection list itself is gone, not merely empty.
    EXPECT_EQ(other.manager.listed(), nullptr);

    // By name: an empty list still asks; unknown names are passed over.
    messages.shown.clear();
    EXPECT_EQ(layer.manager.deleteObjectsByName({}), 0);
    EXPECT_EQ(messages.shown.size(), 1u);
    // B can go now because its flag was cleared above. The unknown name beside it neither stops
    // the deletion nor turns the answer into 0.
    EXPECT_EQ(layer.manager.deleteObjectsByName({"nobody", "B"}), 1);
    EXPECT_TRUE(layer.manager.getObjectList().empty());
    layer.manager.setFlags(MDrawObjectMgr::kNoDelete);
    EXPECT_EQ(layer.manager.deleteObject(nullptr), 0);
}

TEST(ObjectManagerHiding, HidingAndShowingKeepTheModifiedFlagAsTheyShould)
{
    Layer layer{"A", "B"};
    MDrawObject* a = layer.at(0);
    // Hidden directly on the object, behind the manager's back, so hideSelection finds nothing to
    // change. It still succeeds and ends the selection.
    a->setVisible(0);
    layer.manager.selectObject(a);
    layer.manager.clearModified();
    layer.view.invalidated.clear();
    EXPECT_EQ(layer.manager.hideSelection(), 1);
    EXPECT_EQ(layer.manager.selectedObject(), nullptr);
    EXPECT_TRUE(layer.view.invalidated.empty()) << "an object hidden already is not repainted";
    EXPECT_EQ(layer.manager.modified(), 0);

    EXPECT_EQ(layer.manager.hideObjectsByName({"B"}), 1);
    EXPECT_FALSE(layer.at(1)->isVisible());
    EXPECT_EQ(layer.view.invalidated.size(), 1u);
    layer.manager.clearModified();
    // Showing by name leaves the modified flag alone although both objects were hidden, whereas
    // showSelection below sets it although A is already visible. Code that relies on the flag has
    // to know which of the two ran.
    EXPECT_EQ(layer.manager.showObjectsByName({"A", "B"}), 1);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(layer.manager.modified(), 0);
    layer.manager.selectObject(a);
    EXPECT_EQ(layer.manager.showSelection(), 1);
    EXPECT_EQ(layer.manager.modified(), 1);
    // Hiding announces 36 by selection and by name alike. Showing differs: 39 by name, 38 for the
    // selection.
    EXPECT_EQ(layer.manager.announced, (std::vector<int>{36, 36, 39, 38}));

    layer.manager.setFlags(MDrawObjectMgr::kNoHide);
    EXPECT_EQ(layer.manager.hideSelection(), 0);
}

TEST(ObjectManagerRenaming, SeriesAndSingleNamesMoveInTheNameMap)
{
    std::vector<MDrawObjectMgr::NameRequest> asked;
    std::optional<std::string> answer = "Band";
    // The dialog captures local variables by reference, so the previous one has to be put back
    // before this test returns.
    auto previous = MDrawObjectMgr::setNameDialog([&](const MDrawObjectMgr::NameRequest& request) {
        asked.push_back(request);
        return answer;
    });
    Layer layer{"A", "B", "C"};
    layer.manager.selectAll();
    EXPECT_EQ(layer.manager.renameObjects(), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Rename Objects");
    EXPECT_EQ(asked[0].prompt, "Base Name :");
    // A series appends three digits to the base name, so 13 characters plus 3 make the 16 that a
    // single name may have.
    EXPECT_EQ(asked[0].limit, 13);
    EXPECT_EQ(layer.at(0)->getName(), "Band001");
    EXPECT_EQ(layer.at(1)->getName(), "Band002");
    EXPECT_EQ(layer.at(2)->getName(), "Band003");
    // Renaming a series ends the selection, unlike cancelling a single rename further down.
    EXPECT_TRUE(layer.manager.getSelectedObjects().empty());
    EXPECT_EQ(layer.manager.isNameFree("A"), 1) << "the old name is free again";
    EXPECT_EQ(layer.manager.isNameFree("Band002"), 0);

    // An empty optional stands for a cancelled dialog: no name changes, and the call answers 0.
    answer = std::nullopt;
    layer.manager.selectObject(layer.at(1));
    EXPECT_EQ(layer.manager.renameObjects(), 0);
    EXPECT_EQ(asked.back().caption, "Rename Object");
    EXPECT_EQ(asked.back().prompt, "Old Name :  Band002");
    EXPECT_EQ(asked.back().limit, 16);
    EXPECT_EQ(asked.back().start, "Band002");
    EXPECT_EQ(layer.manager.selectedObject(), layer.at(1)) << "cancelling keeps a single selection";

    answer = "Lane";
    EXPECT_EQ(layer.manager.renameObjects(), 1);
    // A single object takes the name as typed, without a number. In the name map the old name is
    // released and the new one taken.
    EXPECT_EQ(layer.at(1)->getName(), "Lane");
    EXPECT_EQ(layer.manager.isNameFree("Band002"), 1);
    EXPECT_EQ(layer.manager.isNameFree("Lane"), 0);
    MDrawObjectMgr::setNameDialog(previous);
}

// A snapshot of borrowed pointers in list order. It does not follow later changes to the manager's
// list.
MDrawObjectMgr::Selection listOf(TestManager& manager)
{
    MDrawObjectMgr::Selection out;
    for (const auto& o : manager.getObjectList())
        out.push_back(o.get());
    return out;
}

TEST(ObjectManagerGrouping, GroupingByNameAndBySelection)
{
    Layer layer{"A", "B", "C"};
    MDrawObject* a = layer.at(0);
    MDrawObject* b = layer.at(1);
    MDrawObject* c = layer.at(2);
    layer.manager.selectAll();
    // A and B leave the list and their group is appended, so C moves to index 0 and the group
    // stands at index 1. Only C is left selected, the group is not.
    EXPECT_EQ(layer.manager.groupObjectsByName({"A", "B"}), 1);
    EXPECT_EQ(layer.manager.announced, (std::vector<int>{41}));
    EXPECT_EQ(layer.manager.getSelectedObjects(), MDrawObjectMgr::Selection{c}) << "the third stays selected";
    ASSERT_EQ(layer.manager.getObjectList().size(), 2u);
    auto* group = dynamic_cast<MGroup*>(layer.at(1));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->members().size(), 2u);
    EXPECT_EQ(group->members()[0].get(), a);
    EXPECT_EQ(group->members()[1].get(), b);

    // Members keep their names: a newcomer called A renames itself.
    layer.manager.addObject(box(300, 200, 320, 220, "A"), 0);
    EXPECT_NE(layer.manager.getObjectList().back()->getName(), "A");

    // A single selected object becomes a group of one, selected.
    layer.manager.selectObject(c);
    // Works without a list as well. C is then found inside the group and no longer in the
    // manager's own list, so its index is -1.
    EXPECT_EQ(layer.manager.groupSelection(), 1);
    auto* single = dynamic_cast<MGroup*>(layer.manager.selectedObject());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->members().size(), 1u);
    EXPECT_EQ(layer.manager.indexOf(c), -1);

    layer.manager.setFlags(MDrawObjectMgr::kNoGroup);
    EXPECT_EQ(layer.manager.groupSelection(), 0);
}

TEST(ObjectManagerGrouping, UngroupingAppendsTheMembersSelected)
{
    Layer layer{"A", "B", "C", "D"};
    MDrawObject* d = layer.at(3);
    // The members are stored in the order the names are given, C first, not in the order of the
    // list. Ungrouping below hands them back in that same order.
    layer.manager.groupObjectsByName({"C", "A", "B"});
    MDrawObject* group = layer.manager.getObjectList().back().get();
    // Copied while the group is still in the list, as the name is needed after the ungrouping to
    // see that it is free again.
    const std::string groupName = group->getName();
    EXPECT_EQ(layer.manager.isNameFree(groupName), 0);
    const auto members = dynamic_cast<MGroup*>(group)->members().size();
    ASSERT_EQ(members, 3u);
    MDrawObject* c = dynamic_cast<MGroup*>(group)->members()[0].get();

    layer.manager.setFlags(MDrawObjectMgr::kNoDelete);
    // Ungrouping removes the group object, so the flag against deleting blocks it too.
    EXPECT_EQ(layer.manager.ungroupObject(group), 0);
    layer.manager.setFlags(0);
    layer.manager.announced.clear();
    // The members are appended behind D, giving D, C, A, B, and they become the selection. Their
    // own names stay taken throughout.
    EXPECT_EQ(layer.manager.ungroupObjectsByName({groupName}), 1);
    EXPECT_EQ(layer.manager.announced, std::vector<int>{42});
    const auto list = listOf(layer.manager);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], d);
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(list[2]->getName(), "A");
    EXPECT_EQ(list[3]->getName(), "B");
    EXPECT_EQ(layer.manager.getSelectedObjects(), (MDrawObjectMgr::Selection{list[1], list[2], list[3]}));
    EXPECT_EQ(layer.manager.isNameFree(groupName), 1);
    EXPECT_EQ(layer.manager.isNameFree("A"), 0);
}

TEST(ObjectManagerGrouping, LabelFontsChangeFromTheFirstObjectThatDiffers)
{
    Layer layer{"A", "B", "C"};
    CLogFont big;
    big.lfHeight = 24;
    auto* a = dynamic_cast<MDrawObjectExt*>(layer.at(0));
    // Only A gets the font beforehand, on both of its labels. It then matches exactly and is
    // passed over, while B and C cause two repaints each, 4 in all.
    a->getNameLabel()->setFont(&big);
    // The record as a label keeps it (its point size follows the height).
    big = *a->getNameLabel()->getFont();
    a->getCommentLabel()->setFont(&big);
    layer.manager.selectAll();
    layer.manager.clearModified();
    layer.view.invalidated.clear();
    EXPECT_EQ(layer.manager.setLabelFont(big), 1);
    EXPECT_EQ(layer.manager.modified(), 1);
    EXPECT_EQ(layer.view.invalidated.size(), 4u) << "two rectangles each for B and C only";
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(*dynamic_cast<MDrawObjectExt*>(layer.at(i))->getCommentLabel()->getFont() == big);

    layer.manager.clearModified();
    // Now no label differs. The call still answers 1 but changes nothing, so the modified flag
    // stays clear.
    EXPECT_EQ(layer.manager.setLabelFont(big), 1);
    EXPECT_EQ(layer.manager.modified(), 0);
}

/// A manager holding rectangles at the given boxes, all selected as a list.
struct Boxes {
    // Names the boxes R1, R2 and so on in the order given. The selection is a list even for one
    // box, so tests that want a single selection call selectObject themselves.
    explicit Boxes(std::initializer_list<CRect> boxes)
    {
        manager.setView(&view);
        int i = 0;
        for (const CRect& r : boxes)
            manager.addObject(box(r.left, r.top, r.right, r.bottom, "R" + std::to_string(++i)), 0);
        manager.selectAll();
        manager.announced.clear();
    }
    CRect at(std::size_t i) { return boundsOf(*manager.getObjectList()[i]); }
    static CRect boundsOf(MDrawObject& o)
    {
        CRect r;
        o.getBoundingRect(r);
        return r;
    }
    FakeView view;
    TestManager manager;
};

TEST(ObjectManagerMoving, AlignOnEdgesAndCentres)
{
    // The smallest left edge is 10, so the box from 40 to 60 moves to 10 to 30 and keeps its width
    // of 20.
    Boxes lefts{{10, 0, 20, 10}, {40, 20, 60, 30}, {25, 40, 35, 50}};
    EXPECT_EQ(lefts.manager.alignSelection(0), 1);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(lefts.at(i).left, 10);
    EXPECT_EQ(lefts.at(1).Width(), 20);
    EXPECT_EQ(lefts.manager.announced, std::vector<int>{12});
    lefts.manager.clearModified();
    // Answers 0 when no object has to move, and then the document is not marked as modified.
    EXPECT_EQ(lefts.manager.alignSelection(0), 0) << "aligned already";
    EXPECT_EQ(lefts.manager.modified(), 0);

    // Height 5 at top 4 in a union 0..10: dy = (0 + 5) - (4 + 3) = -2.
    Boxes centres{{0, 0, 10, 10}, {20, 4, 30, 9}};
    EXPECT_EQ(centres.manager.alignSelection(4), 1);
    EXPECT_EQ(centres.at(1).top, 2);
    EXPECT_EQ(centres.at(0).top, 0);
}

// Long operations show the wait cursor once for their whole run, also when they call one
// another (cut copies and removes; selecting all deselects first), and take it back at the end.
TEST(ObjectManagerMoving, LongOperationsShowTheWaitCursorOnce)
{
    std::vector<bool> cursor;
    // Records each switch of the cursor. An inner operation that showed it again would add
    // entries, so exactly one true followed by one false proves a single showing.
    ui::setWaitCursorSource([&](bool show) { cursor.push_back(show); });
    Messages yes;
    CLogFont font;
    font.lfHeight = 30;
    // The order counts for the clipboard, which outlives each manager: cutSelection fills it
    // before the paste operations run.
    const std::vector<std::pair<const char*, std::function<void(MDrawObjectMgr&)>>> operations = {
        {"selectAll", [](MDrawObjectMgr& m) { m.selectAll(); }},
        {"deselectAll", [](MDrawObjectMgr& m) { m.deselectAll(); }},
        {"findByName", [](MDrawObjectMgr& m) { m.findByName("R2"); }},
        {"alignSelection", [](MDrawObjectMgr& m) { m.alignSelection(0); }},
        {"spaceSelection", [](MDrawObjectMgr& m) { m.spaceSelection(0); }},
        {"setLabelFont", [&](MDrawObjectMgr& m) { m.setLabelFont(font); }},
        {"hideObjectsByName", [](MDrawObjectMgr& m) { m.hideObjectsByName({"R1"}); }},
        {"showObjectsByName", [](MDrawObjectMgr& m) { m.showObjectsByName({"R1"}); }},
        {"groupObjectsByName",
         [](MDrawObjectMgr& m) {
             m.groupObjectsByName({"R1", "R2"});
         }},
        {"cutSelection", [](MDrawObjectMgr& m) { m.cutSelection(); }},
        {"pasteInPlace", [](MDrawObjectMgr& m) { m.pasteInPlace(); }},
        {"pasteWithOffset", [](MDrawObjectMgr& m) { m.pasteWithOffset(); }},
        {"pasteAtCursor", [](MDrawObjectMgr& m) { m.pasteAtCursor(); }},
        {"remove", [](MDrawObjectMgr& m) { m.remove(); }},
        {"deleteObjectsByName", [](MDrawObjectMgr& m) { m.deleteObjectsByName({"R3"}); }},
    };
    for (const auto& [name, operation] : operations) {
        Boxes boxes{{0, 0, 10, 10}, {40, 20, 60, 30}, {90, 40, 110, 50}};
        // Building the boxes already runs addObject and selectAll, so whatever they recorded is
        // dropped before the operation under test.
        cursor.clear();
        operation(boxes.manager);
        EXPECT_EQ(cursor, (std::vector<bool>{true, false})) << name;
    }
    ui::setWaitCursorSource({});
}

TEST(ObjectManagerMoving, NudgeStaysWithinTheImageAndTheLargeStepIsATwentieth)
{
    Boxes edge{{380, 10, 400, 20}};
    // Replaces the list of one left by Boxes with a single selection.
    edge.manager.selectObject(edge.manager.getObjectList()[0].get());
    EXPECT_EQ(edge.manager.nudgeSelection(1), 0) << "the right edge is at the width already";
    EXPECT_EQ(edge.manager.nudgeSelection(0), 1);
    EXPECT_EQ(edge.at(0).left, 379);
    EXPECT_EQ(edge.manager.nudgeSelection(4), 1);
    EXPECT_EQ(edge.at(0).left, 359) << "a twentieth of 400";
    // The refused first nudge is announced as well. The large step has its own code, 70, where the
    // one-pixel step in the same direction has 60.
    EXPECT_EQ(edge.manager.announced, (std::vector<int>{62, 60, 70}));

    // On an image 39 pixels wide the large step is 1.
    {
        // 39 / 20 in whole numbers is 1, so the large step to the right moves the box from 10 to
        // 11.
        FakeView narrow;
        narrow.size = CSize(39, 30);
        TestManager manager;
        manager.setView(&narrow);
        manager.addObject(box(10, 10, 20, 20, "R"), 1);
        EXPECT_EQ(manager.nudgeSelection(5), 1);
        EXPECT_EQ(Boxes::boundsOf(*manager.getObjectList()[0]).left, 11);
    }

    // An object partly outside may move about inside the area it covers, not further out.
    Boxes outside{{-3, 10, 10, 20}};
    outside.manager.selectObject(outside.manager.getObjectList()[0].get());
    // The starting edge is read back, and the last check is made relative to it.
    const int left = outside.at(0).left;
    EXPECT_EQ(outside.manager.nudgeSelection(0), 0);
    EXPECT_EQ(outside.manager.nudgeSelection(1), 1);
    EXPECT_EQ(outside.at(0).left, left + 1);
}

TEST(ObjectManagerMoving, SpacingMakesEqualGapsAndRefusesOverlaps)
{
    Messages messages;
    // Given out of order: the spacing goes by position, not by list. From 0 to 110 the three
    // widths leave 80 free, so two gaps of 40 put the middle box at 10 + 40 = 50, and the outer
    // two stay where they are.
    Boxes three{{100, 0, 110, 10}, {0, 0, 10, 10}, {30, 0, 40, 10}};
    EXPECT_EQ(three.manager.spaceSelection(0), 1);
    EXPECT_EQ(three.at(2).left, 50);
    EXPECT_EQ(three.at(0).left, 100);
    EXPECT_EQ(three.at(1).left, 0);

    // Free space 10 over four objects: gaps 3, 3 and 4.
    Boxes four{{0, 0, 10, 10}, {10, 20, 20, 30}, {20, 40, 30, 50}, {40, 60, 50, 70}};
    // From 0 to 50 four widths of 10 leave 10 for three gaps. The lefts become 13, 26 and 40, the
    // last gap taking the odd pixel so that the end box does not move.
    EXPECT_EQ(four.manager.spaceSelection(0), 1);
    EXPECT_EQ(four.at(1).left, 13);
    EXPECT_EQ(four.at(2).left, 26);
    EXPECT_EQ(four.at(3).left, 40);

    // Two objects with a gap have nothing between them to move, so the call answers 0 in silence.
    // Touching ones have no free space at all and bring up the message, so the same 0 has two
    // meanings.
    Boxes apart{{0, 0, 10, 10}, {50, 0, 60, 10}};
    EXPECT_EQ(apart.manager.spaceSelection(0), 0);
    EXPECT_TRUE(messages.shown.empty());
    Boxes touching{{0, 0, 10, 10}, {10, 0, 20, 10}};
    EXPECT_EQ(touching.manager.spaceSelection(0), 0);
    EXPECT_EQ(messages.shown, std::vector<std::string>{MDrawObjectMgr::kNoSpace});
}

TEST(ObjectManagerMoving, EveryMovedObjectLetsGoOfItsResults)
{
    // The counter is global, so it is reset first. The engine stands outside the inner block
    // because it has to outlive the objects attached to it, and after the block no live item may
    // remain.
    fakeqnt::g_live = 0;
    fakeqnt::FakeCoordinator engine;
    {
        Boxes boxes{{10, 0, 20, 10}, {40, 20, 60, 30}, {25, 40, 35, 50}};
        std::vector<QntSemantics*> states;
        for (const auto& o : boxes.manager.getObjectList()) {
            states.push_back(fakeqnt::attach(*o, engine));
            ASSERT_NE(o->getData(), nullptr);
        }
        EXPECT_EQ(boxes.manager.alignSelection(0), 1);
        // R1 already has the smallest left edge, 10, and is not moved, so its result is still
        // valid. The other two moved, and results computed for their old position must go.
        EXPECT_NE(states[0]->result(), nullptr) << "the first did not move";
        EXPECT_EQ(states[1]->result(), nullptr);
        EXPECT_EQ(states[2]->result(), nullptr);
        // This nudge moves all three, so now R1 gives up its result as well.
        EXPECT_EQ(boxes.manager.nudgeSelection(3), 1);
        for (QntSemantics* state : states)
            EXPECT_EQ(state->result(), nullptr);
    }
    EXPECT_EQ(fakeqnt::g_live, 0);
}

TEST(ObjectManagerUndo, UndoPutsTheCopyBackAsTheSingleSelection)
{
    fakeqnt::g_live = 0;
    fakeqnt::FakeCoordinator engine;
    {
        Boxes boxes{{10, 0, 20, 10}, {40, 20, 60, 30}, {25, 40, 35, 50}};
        TestManager& manager = boxes.manager;
        EXPECT_EQ(manager.undo(), 0);
        manager.deselectAll();
        // With nothing selected there is nothing to copy: the call answers 0 and no record is
        // made.
        EXPECT_EQ(manager.recordUndo(0), 0);
        EXPECT_EQ(manager.undoRecords(), 0u);

        MDrawObject* middle = manager.getObjectList()[1].get();
        QntSemantics* state = fakeqnt::attach(*middle, engine);
        manager.selectObject(middle);
        // The record is a copy of the selected object, and the owner passes to that copy. Until
        // the undo, the object in the list has no owner.
        EXPECT_EQ(manager.recordUndo(0), 1);
        EXPECT_EQ(middle->getOwner(), nullptr) << "the copy took the owner";
        manager.alignSelection(0);
        // Moves the live object away, so that finding the old box again proves that the copy was
        // put back.
        middle->moveBy(CPoint(0, 0), CPoint(100, 100));

        EXPECT_EQ(manager.undo(), 1);
        ASSERT_EQ(manager.getObjectList().size(), 3u);
        MDrawObject* back = manager.getObjectList()[1].get();
        // The copy replaces the object at the same index. `middle` is only compared as a pointer
        // from here on and must not be used as an object.
        EXPECT_NE(back, middle);
        EXPECT_EQ(boxes.at(1), CRect(40, 20, 60, 30));
        EXPECT_EQ(manager.selectedObject(), back);
        EXPECT_EQ(back->getOwner(), state);
        // The link has to be right in both directions: the object names its owner, and the owner
        // points at the object now in the list. The name map must lead to the same object.
        EXPECT_EQ(state->object(), back);
        EXPECT_EQ(manager.getObjectByName(back->getName()), back);
        ASSERT_NE(back->getData(), nullptr);
    }
    EXPECT_EQ(fakeqnt::g_live, 0);
    TestManager plain;
    // This manager class has no store behind it, so saving to one answers with a fixed error text.
    EXPECT_EQ(plain.storeSave("x.dox"), "Invalid Transaction In This Object");
}

TEST(ObjectManagerAdding, PasteAtTheCursorWhenTheCopyFitsThere)
{
    struct Case {
        bool hasCursor;
        CPoint cursor;
        CPoint topLeft;
    };
    // The canvas begins at (1000, 500) in cursor coordinates, so (1100, 550) is (100, 50) on the
    // image. At 1390 the 20-pixel copy would span 390 to 410, past the width of 400.
    const Case cases[] = {
        {true, {1100, 550}, {100, 50}}, // inside the canvas: the copy's corner goes to the cursor
        {true, {1390, 550}, {15, 15}}, // would reach past the canvas: 5 pixels away instead
        {false, {1100, 550}, {15, 15}}, // no cursor position
    };
    for (const Case& c : cases) {
        Boxes boxes{{10, 10, 30, 30}};
        boxes.view.hasCursor = c.hasCursor;
        boxes.view.cursor = c.cursor;
        boxes.manager.copySelection();
        EXPECT_EQ(boxes.manager.pasteAtCursor(), 1);
        ASSERT_EQ(boxes.manager.getObjectList().size(), 2u);
        EXPECT_EQ(boxes.at(1).TopLeft(), c.topLeft);
        EXPECT_EQ(boxes.manager.announced.back(), 7);
    }
}

TEST(ObjectManagerAdding, CutAndNoKeepsTheObjectsAndTheirCopies)
{
    Messages messages;
    messages.answer = IDNO;
    Boxes boxes{{10, 10, 30, 30}, {40, 10, 60, 30}};
    // Cutting copies first and asks afterwards, so No leaves the objects in the manager and the
    // copies on the clipboard. The call answers 0 because nothing was removed.
    EXPECT_EQ(boxes.manager.cutSelection(), 0);
    EXPECT_EQ(boxes.manager.getObjectList().size(), 2u);
    ASSERT_NE(ClipBoard::getObjects(), nullptr);
    EXPECT_EQ(ClipBoard::getObjects()->size(), 2u);
    messages.answer = IDYES;
    EXPECT_EQ(boxes.manager.cut(), 1);
    EXPECT_TRUE(boxes.manager.getObjectList().empty());
    EXPECT_EQ(boxes.manager.paste(), 1);
    EXPECT_EQ(boxes.manager.getObjectList().size(), 2u);
    // Emptied so that the copies do not reach later tests through the shared clipboard.
    ClipBoard::clear();
}

TEST(ObjectManagerScenario, AddAlignSpaceGroupRenameDelete)
{
    Messages messages;
    std::optional<std::string> base = "Band";
    auto previousDialog =
        MDrawObjectMgr::setNameDialog([&](const MDrawObjectMgr::NameRequest&) { return base; });
    FakeView view;
    TestManager manager;
    manager.setView(&view);

    std::vector<CPoint> v{{200, 100}, {240, 110}, {220, 140}};
    // Holds addresses of the three points in `v`, which must not be resized while the list is
    // used. Several kinds are built from the same points.
    PointList pl{&v[0], &v[1], &v[2]};
    MFactory::ObjectArray kinds;
    kinds.push_back(std::make_unique<MLine>(CPoint(10, 10), CPoint(40, 30)));
    kinds.push_back(std::make_unique<MRect>(CPoint(60, 10), CPoint(90, 40)));
    kinds.push_back(std::make_unique<MEllipse>(CPoint(110, 10), CPoint(150, 40)));
    kinds.push_back(std::make_unique<MPoint>(pl));
    kinds.push_back(std::make_unique<MPolyline>(pl));
    kinds.push_back(std::make_unique<MPolygon>(pl));
    kinds.push_back(std::make_unique<MFreehand>(pl));
    kinds.push_back(std::make_unique<MCloseFreehand>(pl));
    kinds.push_back(std::make_unique<MText>("lane", CPoint(300, 200)));
    kinds.push_back(std::make_unique<MGrid>(CPoint(10, 150), CPoint(70, 210), 3, 3, nullptr));
    kinds.push_back(std::make_unique<MGridLine>(CPoint(100, 150), CPoint(160, 210), 3, 3));
    const std::size_t n = kinds.size();
    ASSERT_EQ(manager.addObjects(kinds, 0), 1);
    ASSERT_EQ(manager.getObjectList().size(), n);
    std::vector<std::string> names;
    for (const auto& o : manager.getObjectList()) {
        // Counts the name among those collected so far, so a repeated automatic name is reported
        // at its second use.
        EXPECT_EQ(std::count(names.begin(), names.end(), o->getName()), 0) << o->getName();
        names.push_back(o->getName());
    }

    EXPECT_EQ(manager.selectAll(), 1);
    // The line's top edge at 10 is the smallest, so all the others move up to it.
    EXPECT_EQ(manager.alignSelection(2), 1); // top edges
    for (const auto& o : manager.getObjectList())
        EXPECT_EQ(Boxes::boundsOf(*o).top, 10) << o->getTypeName();
    EXPECT_EQ(manager.spaceSelection(0), 0) << "eleven objects across 400 pixels overlap";
    EXPECT_EQ(messages.shown, std::vector<std::string>{MDrawObjectMgr::kNoSpace});

    EXPECT_EQ(manager.groupObjectsByName({names[0], names[1]}), 1);
    EXPECT_EQ(manager.getObjectList().size(), n - 1);
    // Eleven objects minus the two grouped ones leave 9 selected. The new group stands last in the
    // list and is not among them.
    EXPECT_EQ(manager.getSelectedObjects().size(), n - 2) << "the others stay selected";
    EXPECT_EQ(manager.renameObjects(), 1);
    EXPECT_EQ(manager.getObjectList()[0]->getName(), "Band001");
    // The 9 selected objects become Band001 to Band009 in list order. With n = 11 the ninth is at
    // index 8, which is n - 3, and the group behind it keeps its own name.
    EXPECT_EQ(manager.getObjectByName("Band009"), manager.getObjectList()[n - 3].get());
    EXPECT_TRUE(manager.getSelectedObjects().empty());

    manager.selectAll();
    EXPECT_EQ(manager.remove(), 1);
    EXPECT_TRUE(manager.getObjectList().empty());
    EXPECT_EQ(messages.shown.back(), MDrawObjectMgr::kConfirmDelete);
    // The refused spacing left its code 26 here too, while selecting left none. The codes stand
    // for attempts, not for successful changes.
    EXPECT_EQ(manager.announced, (std::vector<int>{1, 16, 26, 41, 46, 4}));
    // Every repaint request lies over the image, grown by at most the margin at this zoom.
    ASSERT_FALSE(view.invalidated.empty());
    // Only the horizontal extent is checked: left no less than -17 and right no more than 417. The
    // ASSERT before it keeps the loop from passing with nothing to look at.
    for (const CRect& r : view.invalidated) {
        EXPECT_GE(r.left, -8 - 9);
        EXPECT_LE(r.right, 400 + 8 + 9);
    }
    MDrawObjectMgr::setNameDialog(previousDialog);
}

} // namespace
