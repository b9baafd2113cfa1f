// StoreManagerTest.cpp -- the store-bound manager on disk: loading once, saving beside another
// image, failed saves, and the manager opened and closed as a document of its own object file.
#include "drawobj/DObjMgrWithDB.h"
#include "drawobj/MRect.h"

#include "FakeView.h"

#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path)
{
    // Reads in binary so that later comparisons are byte for byte. A file that cannot be opened
    // gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The names of the objects an object file holds, read back by the store.
std::vector<std::string> namesIn(const fs::path& objectFile)
{
    // A new store is built for each call because a store keeps the list it has read, so this one
    // sees what is on disk now. No objects gives an empty vector.
    DBAccess store(objectFile.string());
    std::vector<std::string> names;
    if (ObjectList* objects = store.loadObjects(store.getFileName()))
        for (const auto& o : *objects)
            names.push_back(o->getName());
    return names;
}

/// Writes rectangles named `names` as the object file of `imagePath`.
void writeObjects(const std::string& imagePath, const std::vector<std::string>& names)
{
    // The save takes raw pointers, so this vector must keep the rectangles alive until it has
    // returned.
    std::vector<std::unique_ptr<MRect>> owned;
    std::vector<const MDrawObject*> list;
    int x = 10;
    for (const auto& name : names) {
        owned.push_back(std::make_unique<MRect>(CPoint(x, 10), CPoint(x + 20, 40)));
        owned.back()->setName(name);
        list.push_back(owned.back().get());
        // Each rectangle is 20 wide and the next starts 30 further on, so they do not overlap: x
        // runs 10 to 30, then 40 to 60, then 70 to 90.
        x += 30;
    }
    // A fatal assertion leaves only this helper. After a failed save the calling test goes on, and
    // its own expectations then fail too.
    ASSERT_TRUE(DBAccess(imagePath).save(list));
}

// Opens up the manager for the tests: it reads the protected object list by name and records the
// load hook, so a test can compare what is held with what was announced.
class Manager : public DObjMgrWithDB {
public:
    // Members are built before the constructor body runs, so the base is handed the address of a
    // finished view.
    Manager() { setView(&view); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& o : m_objects)
            out.push_back(o->getName());
        return out;
    }
    void addRect(const std::string& name)
    {
        auto r = std::make_unique<MRect>(CPoint(200, 200), CPoint(220, 230));
        r->setName(name);
        // Ownership moves to the manager here. The tests rely on this call also marking the
        // manager as modified.
        addObject(std::move(r), 0);
    }
    std::vector<std::string> told;

protected:
    // Keeps a copy of the name and not the object, so the record stays valid whatever the manager
    // does with the object later.
    void objectLoaded(MDrawObject& object) override { told.push_back(object.getName()); }

private:
    FakeView view;
};

// Gives each test its own folder and replaces the message box by a script: what is shown goes into
// messages and types, and the replies come from answers.
class StoreManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/drawobj-mgr-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The handler captures this fixture, so it must not outlive it. The handler it replaces is
        // kept and put back in TearDown.
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
            messages.push_back(std::string(text));
            types.push_back(type);
            // A box with no scripted reply gets IDOK. Scripted replies are used up front to back,
            // one for each box.
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        previousSink = drawobj::setLogSink([](const std::string&) {});
    }
    void TearDown() override
    {
        ui::setMessageBoxHandler(previous);
        drawobj::setLogSink(previousSink);
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing, so cleanup
        // cannot end the test run with an exception.
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    /// A manager bound to the store of `image`.
    std::unique_ptr<Manager> bound(const std::string& image)
    {
        auto manager = std::make_unique<Manager>();
        // setStore only binds. Reading waits for storeLoad, unlike attachStore, which loads in the
        // same call.
        manager->setStore(std::make_unique<DBAccess>(path(image)));
        return manager;
    }

    fs::path dir;
    std::vector<std::string> messages;
    std::vector<unsigned> types;
    std::deque<int> answers;
    ui::MessageBoxHandler previous;
    drawobj::LogSink previousSink;
};

TEST_F(StoreManager, WithoutAStoreEveryStoreOperationSaysSo)
{
    Manager manager;
    EXPECT_EQ(manager.storeLoad(path("a.gel")), "No DB Reference");
    EXPECT_EQ(manager.storeSave(path("a.gel")), "No DB Reference");
    EXPECT_EQ(manager.storeSaveObjects({}, path("a.gel")), "No DB Reference");
    // The refused saves must also leave nothing on disk.
    EXPECT_FALSE(fs::exists(dir / "a.dox"));
    EXPECT_EQ(manager.getFactoryName(), "DObjMgrWithDB");
    EXPECT_EQ(manager.getFactoryId(), 702);
    EXPECT_STREQ(static_cast<Notifier&>(manager).GetRuntimeClass()->m_lpszClassName, "DObjMgrWithDB");
}

// storeLoad adds the objects unselected, calls the hook in file order and leaves the manager
// unmodified, since what it holds matches the file.
TEST_F(StoreManager, LoadsOnceUnselectedAndTellsEachObjectInOrder)
{
    writeObjects(path("a.gel"), {"Spot1", "Spot2"});
    auto manager = bound("a.gel");
    EXPECT_EQ(manager->storeLoad(path("a.gel")), "Load Objects Completed");
    EXPECT_EQ(manager->names(), (std::vector<std::string>{"Spot1", "Spot2"}));
    EXPECT_EQ(manager->told, (std::vector<std::string>{"Spot1", "Spot2"}));
    EXPECT_EQ(manager->isLoaded(), 1);
    EXPECT_EQ(manager->isModified(), 0);
    EXPECT_TRUE(manager->getSelectedObjects().empty());

    // A repeated load returns an empty string and adds nothing, so the count stays at 2 instead of
    // growing to 4.
    EXPECT_EQ(manager->storeLoad(path("a.gel")), "");
    EXPECT_EQ(manager->names().size(), 2u);
}

TEST_F(StoreManager, WithoutAnObjectFileLoadCompletesAndALaterCallReadsAgain)
{
    auto manager = bound("a.gel");
    EXPECT_EQ(manager->storeLoad(path("a.gel")), "Load Objects Completed");
    // A load that finds no file reports completion but leaves the loaded flag at 0. That is what
    // lets the second storeLoad below read the file written in between.
    EXPECT_EQ(manager->isLoaded(), 0);
    EXPECT_TRUE(manager->names().empty());
    EXPECT_TRUE(messages.empty());

    writeObjects(path("a.gel"), {"Late"});
    EXPECT_EQ(manager->storeLoad(path("a.gel")), "Load Objects Completed");
    EXPECT_EQ(manager->names(), std::vector<std::string>{"Late"});
    EXPECT_EQ(manager->isLoaded(), 1);
}

TEST_F(StoreManager, AttachingAStoreLoadsItsOwnFile)
{
    writeObjects(path("a.gel"), {"Spot1"});
    Manager manager;
    // No path is passed: the file comes from the store's own name, here a.dox worked out from
    // a.gel.
    EXPECT_EQ(manager.attachStore(new DBAccess(path("a.gel"))), 1);
    EXPECT_EQ(manager.names(), std::vector<std::string>{"Spot1"});
    EXPECT_EQ(manager.isLoaded(), 1);
    // Attaching null also returns 1 and leaves the manager with no store.
    EXPECT_EQ(manager.attachStore(nullptr), 1);
    EXPECT_EQ(manager.getStore(), nullptr);
}

// The path given to a save picks the file for that save only. The store is bound to a.gel, writes
// b.dox, and still names a.dox afterwards.
TEST_F(StoreManager, SavingBesideAnotherImageKeepsTheStoresOwnPath)
{
    auto manager = bound("a.gel");
    manager->addRect("Band");
    ASSERT_EQ(manager->isModified(), 1);
    EXPECT_EQ(manager->storeSave(path("b.gel")), "Save Completed");
    EXPECT_EQ(namesIn(dir / "b.dox"), std::vector<std::string>{"Band"});
    EXPECT_FALSE(fs::exists(dir / "a.dox"));
    EXPECT_EQ(manager->getStore()->getFileName(), path("a.dox"));
    EXPECT_EQ(manager->isModified(), 0);

    // An empty list passed here does not mean "save nothing": the manager's own objects are
    // written, so a.dox receives Band.
    EXPECT_EQ(manager->storeSaveObjects({}, path("a.gel")), "Save Objects Completed");
    EXPECT_EQ(namesIn(dir / "a.dox"), std::vector<std::string>{"Band"});
}

// The manager never loads the file, so its list is empty and the save removes a.dox along with the
// object Old. Load first when the stored objects are to be kept.
TEST_F(StoreManager, SavingNoObjectsDeletesTheFile)
{
    writeObjects(path("a.gel"), {"Old"});
    Manager manager;
    manager.setStore(std::make_unique<DBAccess>(path("a.gel")));
    EXPECT_EQ(manager.storeSave(path("a.gel")), "Save Completed");
    EXPECT_FALSE(fs::exists(dir / "a.dox"));
}

TEST_F(StoreManager, AFailedSaveKeepsTheEditsMarked)
{
    writeObjects(path("a.gel"), {"Old"});
    const std::string before = slurp(dir / "a.dox");
    // The target is made read-only while the manager is bound to x.gel, so the refusal must come
    // from the file being written and not from the bound one.
    fs::permissions(dir / "a.dox", fs::perms::owner_read | fs::perms::group_read);
    auto manager = bound("x.gel");
    manager->addRect("New");
    EXPECT_EQ(manager->storeSave(path("a.gel")), "Save Failed");
    // The modified flag may be cleared only after a successful write, otherwise a later close
    // would not ask about the unsaved object.
    EXPECT_EQ(manager->isModified(), 1);
    EXPECT_EQ(slurp(dir / "a.dox"), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], drawobj::kReadOnlyMessage);
}

TEST_F(StoreManager, OpenedFromAnObjectFileItInsertsTheObjectsSelected)
{
    writeObjects(path("a.gel"), {"Spot1", "Spot2"});
    Manager manager;
    ASSERT_EQ(manager.OnOpenDocument(path("a.dox").c_str()), 1);
    EXPECT_EQ(manager.names(), (std::vector<std::string>{"Spot1", "Spot2"}));
    // Opening as a document selects what it inserts, where storeLoad leaves the selection empty.
    EXPECT_EQ(manager.getSelectedObjects().size(), 2u);
    EXPECT_EQ(manager.GetPathName(), path("a.dox"));

    Manager missing;
    // A missing file makes the open fail with 0, although storeLoad treats the same situation as
    // completed.
    EXPECT_EQ(missing.OnOpenDocument(path("none.dox").c_str()), 0);
    EXPECT_TRUE(missing.names().empty());
}

TEST_F(StoreManager, ClosingAModifiedDocumentAsksAndFollowsTheAnswer)
{
    struct Case {
        int answer;
        BOOL closed;
        int modifiedAfter;
        std::vector<std::string> fileAfter;
    };
    // Cancel keeps the document open, modified and unsaved. No closes it without writing, and the
    // modified flag stays at 1. Yes writes both objects, clears the flag and closes.
    const Case cases[] = {
        {IDCANCEL, 0, 1, {"Spot1"}},
        {IDNO, 1, 1, {"Spot1"}},
        {IDYES, 1, 0, {"Spot1", "Added"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Rewriting the file and using a new manager gives each case the same start, one stored
        // object, whatever the case before it did.
        writeObjects(path("a.gel"), {"Spot1"});
        // The check below compares the whole message list, so entries from the previous case must
        // go first.
        messages.clear();
        types.clear();
        Manager manager;
        ASSERT_EQ(manager.OnOpenDocument(path("a.dox").c_str()), 1);
        manager.addRect("Added");
        answers = {c.answer};
        EXPECT_EQ(manager.OnCloseDocument(), c.closed);
        // This has to be a fatal check, because the next line reads types[0], which exists only if
        // a box was shown.
        ASSERT_EQ(messages, std::vector<std::string>{"Would you like to save the changes?"});
        EXPECT_EQ(types[0], MB_YESNOCANCEL | MB_ICONINFORMATION);
        EXPECT_EQ(manager.isModified(), c.modifiedAfter);
        EXPECT_EQ(namesIn(dir / "a.dox"), c.fileAfter);
    }
}

TEST_F(StoreManager, AYesThatCannotWriteKeepsTheDocumentOpen)
{
    writeObjects(path("a.gel"), {"Spot1"});
    Manager manager;
    ASSERT_EQ(manager.OnOpenDocument(path("a.dox").c_str()), 1);
    manager.addRect("Added");
    // The permission changes after the open, so only the write is refused. Owner read stays set so
    // that namesIn can still read the file at the end.
    fs::permissions(dir / "a.dox", fs::perms::owner_read);
    answers = {IDYES};
    // A failed save turns the Yes into a refusal to close, so the added object is still in memory
    // for another try.
    EXPECT_EQ(manager.OnCloseDocument(), 0);
    EXPECT_EQ(manager.isModified(), 1);
    EXPECT_EQ(namesIn(dir / "a.dox"), std::vector<std::string>{"Spot1"});
}

// Being modified is not enough to bring up the question: this manager was never opened from a
// file, and it closes at once with its edit unsaved.
TEST_F(StoreManager, AManagerMadeInMemoryClosesWithoutAQuestion)
{
    Manager manager;
    manager.addRect("Added");
    ASSERT_EQ(manager.isModified(), 1);
    EXPECT_EQ(manager.OnCloseDocument(), 1);
    EXPECT_TRUE(messages.empty());
}

} // namespace
