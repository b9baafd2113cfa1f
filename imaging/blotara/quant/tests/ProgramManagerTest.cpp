// ProgramManagerTest.cpp -- the program's object manager: names by the channel's convention, adds
// that keep to the image, quantitation states on everything added, magic-wand seeds that never
// stall the name loops, the press tolerance and the image's own object file.
#include "quant/BLOTARA41MDrawObjectMgr.h"

#include "QuantTestImages.h"
#include "quant/BgSettings.h"
#include "quant/QntSpotFinder.h"
#include "quant/VBlob.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/DBAccess.h>
#include <drawobj/MGroup.h>
#include <drawobj/MRect.h>
#include <drawobj/ObjectView.h>
#include <drawobj/QntSemantics.h>
#include <ui/KeyState.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A view with fixed geometry: zoom 1 and a 400 x 300 image whose canvas starts at screen point
// (1000, 500). A cursor at screen (1200, 600) is therefore at (200, 100) on the image, and a box
// reaching past x 400 or y 300 is outside it.
class View : public ObjectView {
public:
    // The device context belongs to the view and is handed out again on each call, so releasing it
    // has nothing to do.
    CDC* getImageDC() override { return &dc; }
    void releaseImageDC(CDC*) override { }
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {400, 300}; }
    bool getCursorScreenPos(CPoint& at) const override
    {
        at = cursor;
        return true;
    }
    CRect getCanvasScreenRect() const override { return {1000, 500, 1400, 800}; }

    CRecordingDC dc;
    CPoint cursor{1000, 500};
};

// Collects the text of message boxes for as long as it lives, answering OK to each. The handler
// holds `this`, so an instance must stay where it was made; the destructor puts the earlier
// handler back before `shown` is destroyed.
struct Messages {
    Messages()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            shown.emplace_back(text);
            return IDOK;
        });
    }
    ~Messages() { ui::setMessageBoxHandler(previous); }
    std::vector<std::string> shown;
    ui::MessageBoxHandler previous;
};

/// The view outlives the manager, which still draws while it ends.
struct ViewHolder {
    View view;
};

// ViewHolder has to stay the first base: bases are built in the order listed and destroyed in
// reverse, which is what keeps `view` alive through the manager's destructor.
class Manager : public ViewHolder, public BLOTARA41MDrawObjectMgr {
public:
    explicit Manager(int role = kSingleImage)
    {
        setChannelRole(role);
        setView(&view);
    }
    bool holds(const std::string& name) const { return !isNameFree(name); }
};

std::unique_ptr<MDrawObject> box(const std::string& name, int left = 10, int top = 10, int right = 40,
                                 int bottom = 40)
{
    auto r = std::make_unique<MRect>(CPoint(left, top), CPoint(right, bottom));
    r->setName(name);
    return r;
}

/// Adds `object` through addObjects and answers the name it was given.
std::string addedName(Manager& manager, std::unique_ptr<MDrawObject> object)
{
    // The pointer is taken before the move and read after the add. Pass only objects that lie
    // inside the image, since a refused one is deleted by addObjects and has no name left to read.
    MDrawObject* added = object.get();
    MFactory::ObjectArray array;
    array.push_back(std::move(object));
    EXPECT_EQ(manager.addObjects(array, 0), 1);
    return added->getName();
}

/// Pastes one copy of an object named `name` and answers the copy's name.
std::string pastedName(Manager& manager, const std::string& name)
{
    // The source is never added to the manager, so the name clashes only if the manager already
    // holds the same one. It stays alive until the clipboard has been cleared.
    auto source = box(name);
    std::vector<MDrawObject*> held{source.get()};
    ClipBoard::setObjects(&held);
    EXPECT_EQ(manager.pasteInPlace(), 1);
    ClipBoard::clear();
    // A paste appends to the list, so the copy is the last object.
    return manager.getObjectList().back()->getName();
}

// Checks the link in both directions: the owner must be a quantitation state, and that state must
// point back to this very object. An object without an owner answers false.
bool hasQuantitationState(MDrawObject* object)
{
    auto* state = dynamic_cast<QntSemantics*>(object->getOwner());
    return state && state->object() == object;
}

TEST(ProgramManagerNaming, ChannelConventionsAndClashes)
{
    enum Way { kAddObjects, kAddObject, kPaste };
    struct Case {
        int role;
        std::vector<std::string> held;
        Way way;
        std::string name;
        std::string expected;
    };
    // With addObjects in role 0 a free name is kept, and a clash drops the trailing number and
    // counts from 1: a second Spot3 becomes Spot1, or Spot2 if Spot1 is held too. addSingleObject
    // numbers even a free name there, so Spot becomes Spot1. Role 1 puts names in parentheses with
    // the number inside, as in (Spot1). On a paste, roles 2 and 3 take the parentheses off and
    // role 4 leaves them.
    const Case cases[] = {
        {0, {"Spot3"}, kAddObjects, "Spot3", "Spot1"},
        {0, {"Spot3", "Spot1"}, kAddObjects, "Spot3", "Spot2"},
        {0, {}, kAddObjects, "Spot", "Spot"},
        {0, {}, kAddObject, "Spot", "Spot1"},
        {2, {}, kAddObject, "Spot", "Spot1"},
        {3, {}, kAddObject, "Spot", "Spot1"},
        {4, {}, kAddObject, "Spot", "Spot1"},
        {5, {}, kAddObject, "Spot", "Spot1"},
        {1, {}, kAddObject, "Spot", "(Spot)"},
        {1, {"(Spot)"}, kAddObject, "Spot", "(Spot1)"},
        {1, {"(Spot)", "(Spot1)"}, kAddObjects, "(Spot)", "(Spot2)"},
        {1, {"(12)"}, kAddObjects, "(12)", "(1)"},
        {1, {}, kPaste, "Spot", "(Spot)"},
        {2, {}, kPaste, "(Spot)", "Spot"},
        {3, {}, kPaste, "(Spot)", "Spot"},
        {4, {}, kPaste, "(Spot)", "(Spot)"},
        {2, {"Spot"}, kPaste, "(Spot)", "Spot1"},
        {0, {"7"}, kAddObjects, "7", "1"},
        {0, {"7", "1", "2"}, kAddObjects, "7", "3"},
        {0, {}, kAddObjects, "", "1"},
        // A duplicate (a copy pasted beside its original) loses the original's number: the copy
        // of B04 is B1, and of Whole, beside Whole1 and Whole2, Whole3.
        {0, {"B04"}, kPaste, "B04", "B1"},
        {0, {"B04", "B1"}, kPaste, "B04", "B2"},
        {0, {"Whole", "Whole1", "Whole2"}, kPaste, "Whole", "Whole3"},
    };
    for (const Case& c : cases) {
        // A new manager for each case keeps held names and the name counter of one case out of the
        // next.
        Manager manager(c.role);
        // Held names go in one at a time through addObjects, the way that keeps a free name as it
        // is, so the table's names are the ones really held.
        for (const auto& name : c.held) {
            MFactory::ObjectArray array;
            array.push_back(box(name));
            manager.addObjects(array, 0);
        }
        std::string name;
        if (c.way == kAddObjects) {
            name = addedName(manager, box(c.name));
        } else if (c.way == kAddObject) {
            auto object = box(c.name);
            MDrawObject* added = object.get();
            EXPECT_EQ(manager.addSingleObject(std::move(object), 0), 1);
            name = added->getName();
        } else {
            name = pastedName(manager, c.name);
        }
        EXPECT_EQ(name, c.expected) << "role " << c.role << ", way " << c.way << ", name \"" << c.name << '"';
        // The object's own name and the name map are separate, so the map is checked as well.
        EXPECT_TRUE(manager.holds(c.expected));
    }
}

TEST(ProgramManagerNaming, TheSameNameTwiceCountsOn)
{
    Manager manager;
    addedName(manager, box("Spot3"));
    EXPECT_EQ(addedName(manager, box("Spot3")), "Spot1");
    EXPECT_EQ(addedName(manager, box("Spot3")), "Spot2");
    // Three adds but two steps: the first Spot3 was free and kept its name, and only Spot1 and
    // Spot2 were generated.
    EXPECT_EQ(manager.getNameCounter(), 2) << "one step per generated name";
}

TEST(ProgramManagerNaming, GroupMembersAreNamedAndEntered)
{
    Manager manager;
    // Takes the name Lane before the group arrives, so that the member Lane clashes and becomes
    // Lane1. Band clashes with nothing and still becomes Band1, while the group itself keeps the
    // free name Lanes.
    addedName(manager, box("Lane"));
    MGroup::Members members;
    members.push_back(box("Lane"));
    members.push_back(box("Band", 50, 50, 60, 60));
    auto group = std::make_unique<MGroup>(std::move(members));
    group->setName("Lanes");
    // The members are owned by the group, so this pointer gives access to them after the group has
    // moved into the manager.
    MGroup* added = group.get();
    addedName(manager, std::move(group));
    EXPECT_EQ(added->members()[0]->getName(), "Lane1");
    EXPECT_TRUE(manager.holds("Lane1"));
    EXPECT_TRUE(manager.holds("Band1")) << "a member not yet listed gets a generated name";
    EXPECT_TRUE(manager.holds("Lanes"));
}

TEST(ProgramManagerNaming, RenamesReachTheMapThroughRenameObjects)
{
    Manager manager;
    MFactory::ObjectArray array;
    array.push_back(box("Old"));
    MDrawObject* object = array[0].get();
    manager.addObjects(array, 0);
    // The name is changed on the object directly, behind the manager's back; renameObjects is the
    // step that brings the map into line, dropping the old entry and entering the new one.
    object->setName("New");
    EXPECT_EQ(manager.renameObjects(), 0);
    EXPECT_FALSE(manager.holds("Old"));
    EXPECT_TRUE(manager.holds("New"));
}

TEST(ProgramManagerAdding, ObjectsOutsideTheImageAreCounted)
{
    Messages messages;
    Manager manager;
    MFactory::ObjectArray array;
    array.push_back(box("A"));
    array.push_back(box("B", 380, 10, 420, 40)); // partly beyond the right edge
    array.push_back(box("C", 100, 100, 150, 150));
    // The answer is 1 although two objects are added, so it tells that something was added and is
    // no count. The second argument of 1 selects what was added, which is why A and C are both
    // selected below.
    EXPECT_EQ(manager.addObjects(array, 1), 1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"1 object(s) out of boundary and are not added!"});
    EXPECT_EQ(manager.getObjectList().size(), 2u);
    EXPECT_TRUE(array.empty()) << "refused objects are deleted, not handed back";
    EXPECT_EQ(manager.getSelectedObjects().size(), 2u);

    messages.shown.clear();
    // The first call emptied the array, so D is alone in it. Its left edge at -10 is enough to
    // refuse it, and with nothing added the answer is 0 and the message is the other one.
    array.push_back(box("D", -10, 0, 20, 20));
    EXPECT_EQ(manager.addObjects(array, 0), 0);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"All objects are out of boundary and are not added!"});

    messages.shown.clear();
    array.clear();
    array.push_back(box("E", -10, 0, 20, 20));
    // A is still held from the first add, so this one becomes A1, while E is refused for its left
    // edge at -10.
    array.push_back(box("A"));
    EXPECT_EQ(manager.insertObjects(array, 0), 1);
    ASSERT_EQ(array.size(), 1u) << "an insert leaves the refused object with the caller";
    EXPECT_EQ(array[0]->getName(), "E");
    EXPECT_TRUE(manager.holds("A1"));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"1 object(s) out of boundary and are not added!"});

    MFactory::ObjectArray none;
    EXPECT_EQ(manager.addObjects(none, 0), 0);
    // This manager never gets a view, and so has no image to test the objects against; E, left
    // over from the insert, and F are both in the array.
    BLOTARA41MDrawObjectMgr unbound;
    array.push_back(box("F"));
    EXPECT_EQ(unbound.addObjects(array, 0), 0) << "nothing without a view";
}

TEST(ProgramManagerAdding, EveryAddedObjectGetsAQuantitationState)
{
    Manager manager;
    MGroup::Members members;
    members.push_back(box("M1"));
    members.push_back(box("M2", 50, 50, 60, 60));
    auto group = std::make_unique<MGroup>(std::move(members));
    MGroup* g = group.get();
    // The group is added selected and the single object after it is not, so the group must still
    // be the selected object at the end.
    manager.addGroup(std::move(group), 1);
    auto single = box("S", 100, 100, 120, 120);
    MDrawObject* s = single.get();
    manager.addSingleObject(std::move(single), 0);
    EXPECT_TRUE(hasQuantitationState(g));
    for (const auto& member : g->members())
        EXPECT_TRUE(hasQuantitationState(member.get()));
    EXPECT_TRUE(hasQuantitationState(s));
    EXPECT_EQ(manager.selectedObject(), g);
}

TEST(ProgramManagerAdding, ASpotRegionTheManagerRefusesLeavesItsBlobWithoutAKey)
{
    // The gel is wider than the manager's 400 x 300 image: the region of the spot at x 450 lies
    // off it and the manager destroys it as it adds.
    Manager manager;
    // Two bright squares of 10 x 10 pixels, 2000 on a ground of 100. Both lie inside the search
    // rectangle and are well above the minimum area of 20, so both are found; only the one at x 20
    // also fits the manager's image.
    auto image = quanttest::makeImage(600, 300, 16, [](int x, int y) {
        return (x >= 20 && x < 30 && y >= 40 && y < 50) || (x >= 450 && x < 460 && y >= 40 && y < 50) ? 2000u
                                                                                                      : 100u;
    });
    manager.getCoordinator()->setImage("gel", image.get(), &manager);
    // Message boxes raised during the search are answered OK without a dialog, and the earlier
    // handler returns right after it.
    const ui::MessageBoxHandler previous =
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
    QntSpotFinder finder(manager.getCoordinator());
    CVQParameters p;
    p.minArea = 20;
    p.smoothTimes = 0;
    finder.setParameters(p);
    MRect rect(CPoint(5, 5), CPoint(595, 95));
    int found = 0;
    std::unique_ptr<VBlobList> list = finder.findSpots(&rect, found);
    ui::setMessageBoxHandler(previous);
    ASSERT_TRUE(list);
    // The list still has both blobs although only one region was kept: a refused region must not
    // take its blob with it, but the blob must not keep a key to a destroyed object either.
    ASSERT_EQ(list->size(), 2u);
    ASSERT_EQ(manager.getObjectList().size(), 1u);
    MDrawObject* kept = manager.getObjectList()[0].get();
    std::vector<std::string> keys;
    for (const VBlob* blob : list->blobs())
        keys.push_back(blob->name);
    // Sorting makes the comparison independent of the order in which the finder lists the blobs.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"", MDrawObject::makeObjectKey(kept)}));
    list->deleteAll();
}

TEST(ProgramManagerAdding, SpotRegionsStartWithTheSpotFindersBackgroundAsTheirOwn)
{
    // These are references to settings shared by the whole process, so copies are kept and written
    // back at the end. Index 0 holds the user's settings and index 1 the spot finder's.
    CBgCorrectionSettings& user = GetBgCorrectionSettings(0);
    CBgCorrectionSettings& spots = GetBgCorrectionSettings(1);
    const CBgCorrectionSettings userBefore = user;
    const CBgCorrectionSettings spotsBefore = spots;
    // The two methods must differ, or the checks below could not tell which settings a state was
    // started with.
    user.method = CBgCorrectionSettings::kLocalMedian;
    spots.method = CBgCorrectionSettings::kHistogramPeak;

    Manager manager;
    // One spot of 10 x 10 pixels and one of 8 x 8, so 100 and 64 pixels, both above the minimum
    // area of 20.
    auto image = quanttest::makeImage(400, 300, 16, [](int x, int y) {
        return (x >= 20 && x < 30 && y >= 40 && y < 50) || (x >= 60 && x < 68 && y >= 10 && y < 18) ? 2000u
                                                                                                    : 100u;
    });
    manager.getCoordinator()->setImage("gel", image.get(), &manager);
    QntSpotFinder finder(manager.getCoordinator());
    CVQParameters p;
    p.minArea = 20;
    p.smoothTimes = 0;
    finder.setParameters(p);
    finder.setBackground(spots);
    MRect rect(CPoint(5, 5), CPoint(95, 95));
    int found = 0;
    std::unique_ptr<VBlobList> list = finder.findSpots(&rect, found);
    ASSERT_TRUE(list);
    ASSERT_EQ(manager.getObjectList().size(), 2u);
    // Regions and blobs are paired by index, so the key check also requires that the regions were
    // added in the order of the blobs.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        MDrawObject* region = manager.getObjectList()[i].get();
        ASSERT_TRUE(hasQuantitationState(region));
        auto* state = dynamic_cast<QntSemantics*>(region->getOwner());
        EXPECT_EQ(state->settings().method, CBgCorrectionSettings::kHistogramPeak);
        EXPECT_TRUE(state->hasExplicitBackground());
        EXPECT_EQ(list->blobs()[i]->name, MDrawObject::makeObjectKey(region));
        // A spot's blob carries no volume; the region is quantified in full on demand instead.
        EXPECT_EQ(list->blobs()[i]->volume, 0.0);
        // The result has to be checked before getData is called, because that call is what makes
        // the volume available.
        EXPECT_EQ(state->result(), nullptr);
        const auto* blob = dynamic_cast<const VBlob*>(state->getData());
        ASSERT_NE(blob, nullptr);
        // Without this check an area of 0 would let the volume check pass as 0 equal to 0. A
        // region covering 100 spot pixels has to give 190000.
        EXPECT_GT(blob->area, 0);
        // Histogram peak 100 under spots of 2000: every covered pixel adds 1900.
        EXPECT_DOUBLE_EQ(blob->volume, 1900.0 * blob->area);
    }
    // The list's references are the spots' last ones: freeing it leaves the regions intact.
    list->deleteAll();
    // The regions are looked at only after the list is gone, as they must not depend on it for
    // their states.
    list.reset();
    for (const auto& region : manager.getObjectList())
        EXPECT_NE(region->getOwner(), nullptr);
    // Objects added afterwards start with the user's settings again, not as their own.
    MDrawObject* later = manager.getObjectByName(addedName(manager, box("Later", 200, 200, 220, 220)));
    ASSERT_NE(later, nullptr);
    auto* laterState = dynamic_cast<QntSemantics*>(later->getOwner());
    ASSERT_NE(laterState, nullptr);
    EXPECT_EQ(laterState->settings().method, CBgCorrectionSettings::kLocalMedian);
    EXPECT_FALSE(laterState->hasExplicitBackground());
    user = userBefore;
    spots = spotsBefore;
}

TEST(ProgramManagerAdding, PasteAtCursorPlacesAndSelectsTheCopies)
{
    Messages messages;
    Manager manager;
    // Minus the canvas corner (1000, 500) this is image point (200, 100), where the copy's top
    // left corner has to land. The source is 30 x 30, so the copy ends at (230, 130), inside the
    // image, and no message appears.
    manager.view.cursor = CPoint(1200, 600);
    auto source = box("Spot");
    std::vector<MDrawObject*> held{source.get()};
    ClipBoard::setObjects(&held);
    EXPECT_EQ(manager.pasteAtCursor(), 1);
    ClipBoard::clear();
    ASSERT_EQ(manager.getObjectList().size(), 1u);
    MDrawObject* copy = manager.getObjectList()[0].get();
    CRect r;
    copy->getBoundingRect(r);
    EXPECT_EQ(r.TopLeft(), CPoint(200, 100));
    EXPECT_EQ(manager.getSelectedObjects(), MDrawObjectMgr::Selection{copy});
    EXPECT_TRUE(hasQuantitationState(copy));
    // The clipboard was cleared above, so this call has nothing to paste and still answers 1; the
    // return value does not tell whether a copy was made.
    EXPECT_EQ(manager.pasteAtCursor(), 1) << "an empty clipboard does nothing";
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ProgramManagerAdding, AClashingMagicWandSeedNeitherLoopsNorTakesTheName)
{
    Manager manager;
    addedName(manager, box("Seed"));
    MDrawObject* original = manager.getObjectList()[0].get();

    // The seed gets the name of a listed object on purpose. Were it treated like a box it would
    // become Seed1; it keeps Seed, and generateName answers the same name instead of counting on.
    auto seed = std::make_unique<DOMagicWand>(CPoint(20, 20), 0);
    seed->setName("Seed");
    MDrawObject* s = seed.get();
    EXPECT_EQ(manager.addSingleObject(std::move(seed), 0), 1);
    EXPECT_EQ(s->getName(), "Seed");
    EXPECT_EQ(manager.generateName(s), "Seed");

    auto second = std::make_unique<DOMagicWand>(CPoint(30, 30), 0);
    second->setName("Seed");
    MDrawObject* s2 = second.get();
    // The second seed goes in through addObjects, so both ways of adding are covered, and it
    // clashes with the box as well as with the first seed.
    EXPECT_EQ(addedName(manager, std::move(second)), "Seed");
    EXPECT_EQ(manager.getObjectList().size(), 3u);

    // Each seed lives for one click: the coordinator takes it out again once the manager held
    // it, and the real object keeps its name.
    auto image = quanttest::makeImage(400, 300, 8);
    manager.getCoordinator()->setImage("gel", image.get(), &manager);
    // The seeds have to be in the manager's list when the coordinator gets them. It takes them
    // out, so neither pointer is used afterwards.
    manager.getCoordinator()->doAction(1, s);
    manager.getCoordinator()->doAction(1, s2);
    EXPECT_EQ(manager.getObjectList().size(), 1u);
    EXPECT_TRUE(manager.holds("Seed"));
    // Taking out two seeds called Seed must not remove the map entry of the box with that name. A
    // new box called Seed therefore still clashes and becomes Seed1.
    EXPECT_EQ(manager.getObjectByName("Seed"), original);
    EXPECT_EQ(addedName(manager, box("Seed")), "Seed1");
}

TEST(ProgramManagerMouse, SmallMovesAfterAPressMoveNothing)
{
    struct Case {
        CPoint to;
        bool moves;
    };
    // The tolerance is 5 pixels, measured on each axis by itself: (5, 5) is about 7 pixels away
    // and still moves nothing, while 6 along one axis does.
    const Case cases[] = {{{5, 5}, false}, {{-5, 0}, false}, {{6, 0}, true}, {{0, -6}, true}};
    for (const Case& c : cases) {
        Manager manager;
        auto object = box("R", 100, 100, 150, 150);
        MDrawObject* r = object.get();
        // The 1 adds the object already selected, and the press at (120, 120) falls inside its box
        // from 100 to 150.
        manager.addSingleObject(std::move(object), 1);
        manager.doAction(916);
        const CPoint press(120, 120);
        manager.lButtonDown(MDrawObjectMgr::kLeftButton, press);
        manager.mouseMove(MDrawObjectMgr::kLeftButton, press + c.to);
        manager.lButtonUp(0, press + c.to);
        CRect bounds;
        r->getBoundingRect(bounds);
        // Once the tolerance is passed the whole distance counts, not just the part beyond it: a
        // move by (6, 0) puts the corner at (106, 100).
        const CPoint expected = c.moves ? CPoint(100, 100) + c.to : CPoint(100, 100);
        EXPECT_EQ(bounds.TopLeft(), expected) << c.to.x << "," << c.to.y;
        EXPECT_EQ(manager.isDragPending(), 0);
    }
}

TEST(ProgramManagerStore, LoadedObjectsTakeTheChannelsNamesAndStates)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("program_manager_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string image = (dir / "gel.tif").string();
    auto a = box("Spot", 10, 10, 30, 30);
    auto b = box("(Band)", 50, 50, 70, 70);
    const std::vector<const MDrawObject*> stored{a.get(), b.get()};
    // The objects are stored before the manager exists, under the same image path that it opens
    // below. The image file itself is never written; only its path is used.
    ASSERT_TRUE(DBAccess(image).save(stored));

    Manager merged(BLOTARA41MDrawObjectMgr::kMerged);
    EXPECT_EQ(merged.attachStore(new DBAccess(image)), 1);
    ASSERT_EQ(merged.getObjectList().size(), 2u);
    // Loading applies the channel's convention: Spot gains its parentheses, and (Band), which has
    // them already, does not get a second pair.
    EXPECT_TRUE(merged.holds("(Spot)"));
    EXPECT_TRUE(merged.holds("(Band)"));
    for (const auto& object : merged.getObjectList())
        EXPECT_TRUE(hasQuantitationState(object.get()));
    // Names and states given while loading must not count as changes, or just opening an image
    // would mark its objects as modified.
    EXPECT_EQ(merged.isModified(), 0);
    fs::remove_all(dir);
}

TEST(ProgramManagerFactory, KeepsItsFactoryIdentity)
{
    // The object is made through its runtime class and comes back as a plain CObject, so the cast
    // proves that the class creates its own type. The unique_ptr keeps the ownership; `manager`
    // only looks at it.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(BLOTARA41MDrawObjectMgr)->CreateObject());
    auto* manager = dynamic_cast<BLOTARA41MDrawObjectMgr*>(made.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getFactoryName(), "BLOTARA41MDrawObjectMgr");
    EXPECT_EQ(manager->getFactoryId(), 100);
    // The coordinator has to exist from construction on, before a view or an image is set.
    EXPECT_NE(manager->getCoordinator(), nullptr);
}

} // namespace
