// StoreTest.cpp -- the object-file store on disk: paths, the older names and places, saving whole
// files, read-only files, failed writes, refused files, and one object of each class end to end.
#include "drawobj/DBAccess.h"
#include "drawobj/MLine.h"
#include "drawobj/MPoint.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"

#include <imag/DataSet.h>
#include <ui/MessageBox.h>
#include <ui/RegisteredMessage.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are written before
    // the caller goes on. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Builds object-file bytes without going through a store. The number of lines serves as a mark: a
// test tells from the loaded size which file was read.
std::string listOf(int lines)
{
    std::vector<std::unique_ptr<MLine>> owned;
    std::vector<const MDrawObject*> list;
    for (int i = 0; i < lines; ++i) {
        owned.push_back(std::make_unique<MLine>(CPoint(i, 0), CPoint(i, 50)));
        list.push_back(owned.back().get());
    }
    return drawobj::writeObjectList(list);
}

// Works in a fresh folder and captures both channels the store reports through: message boxes in
// messages and icons, log lines in logged.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/drawobj-store-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
            messages.push_back(std::string(text));
            // Only the icon bits are kept, so the tests can compare icons without depending on the
            // buttons.
            icons.push_back(type & MB_ICONMASK);
            return IDOK;
        });
        previousSink = drawobj::setLogSink([this](const std::string& line) { logged += line + "\n"; });
    }
    void TearDown() override
    {
        ui::setMessageBoxHandler(previous);
        drawobj::setLogSink(previousSink);
        std::error_code ec;
        // Deleting entries needs write permission on the folder, so the owner's rights are added
        // back before the removal. Errors go to ec and are ignored.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::vector<std::string> messages;
    std::vector<unsigned> icons;
    std::string logged;
    ui::MessageBoxHandler previous;
    drawobj::LogSink previousSink;
};

// An image extension is replaced by .dox, while a path that already names an object file is kept
// with its letter case. A .ds path leads into a folder of its own, blot.DIR.
TEST(StorePaths, ObjectFileBesideTheImage)
{
    EXPECT_EQ(DBAccess("/g/run1.gel").getFileName(), "/g/run1.dox");
    EXPECT_EQ(DBAccess("/g/run1.DO").getFileName(), "/g/run1.DO");
    EXPECT_EQ(DBAccess("/g/run1.Dox").getFileName(), "/g/run1.Dox");
    EXPECT_EQ(DBAccess("/s/blot.ds").getFileName(), "/s/blot.DIR/blot.dox");
}

TEST(StoreInterface, HandedOverAsANotifierItNamesItselfAndIsDestroyedThroughIt)
{
    // The store is held only through its base, so the unique_ptr deletes it as a Notifier, which
    // needs a virtual destructor there.
    std::unique_ptr<Notifier> store = std::make_unique<DBAccess>("/g/run1.gel");
    EXPECT_STREQ(store->GetRuntimeClass()->m_lpszClassName, "DBAccess");
    auto* back = dynamic_cast<DBAccess*>(store.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getFileName(), "/g/run1.dox");
    EXPECT_TRUE(back->IsKindOf(RUNTIME_CLASS(CObject)));
    // The message number is the one any window of the run gets for the name.
    EXPECT_EQ(SyncFluorsMessage(), ui::registerWindowMessage("SyncFluors"));
    EXPECT_GE(SyncFluorsMessage(), ui::kFirstRegisteredMessage);
}

TEST_F(Store, CurrentNameWinsOverTheOlderOne)
{
    // One line under the current name and two under the older one, so a size of 1 proves that
    // x.dox was read.
    put(dir / "x.dox", listOf(1));
    put(dir / "x.DO", listOf(2));
    DBAccess both((dir / "x.tif").string());
    ASSERT_NE(both.loadObjects((dir / "x.tif").string()), nullptr);
    EXPECT_EQ(both.loadObjects((dir / "x.tif").string())->size(), 1u);

    fs::remove(dir / "x.dox");
    // A second store is needed because the first one already holds its list and would not look at
    // the disk again.
    DBAccess older((dir / "x.tif").string());
    ObjectList* objects = older.loadObjects((dir / "x.tif").string());
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects->size(), 2u);
    // After falling back to the older file the store takes over that name, so getFileName no
    // longer gives x.dox.
    EXPECT_EQ(older.getFileName(), (dir / "x.DO").string());

    // Once held, the list is not read again.
    put(dir / "x.DO", listOf(3));
    // The same pointer and a size of 2 show the held list, although the file now has three lines.
    EXPECT_EQ(older.loadObjects((dir / "x.tif").string()), objects);
    EXPECT_EQ(objects->size(), 2u);
}

// Objects lying beside the data set as blot.DOX are moved, not copied: after the first load the
// old file is gone and a later store finds them in blot.DIR.
TEST_F(Store, DataSetObjectsMoveIntoTheChannelFolderAtTheFirstLoad)
{
    const std::string ds = (dir / "blot.ds").string();
    ASSERT_EQ(CreateDSFile(ds.c_str(), DS_SCAN_TYPE), 1);
    ASSERT_EQ(IsZQDSFile(ds.c_str()), 1);
    put(dir / "blot.DOX", listOf(2));
    {
        // The inner scope destroys this store before the second one loads, so the second count
        // comes from the moved file and not from a list in memory.
        DBAccess store(ds);
        ObjectList* objects = store.loadObjects(ds);
        ASSERT_NE(objects, nullptr);
        EXPECT_EQ(objects->size(), 2u);
    }
    EXPECT_FALSE(fs::exists(dir / "blot.DOX"));
    DBAccess later(ds);
    ObjectList* objects = later.loadObjects(ds);
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects->size(), 2u);
    EXPECT_EQ(later.getFileName(), (dir / "blot.DIR" / "blot.dox").string());
}

TEST_F(Store, SavingAnEmptyListLeavesNoFile)
{
    const fs::path file = dir / "e.dox";
    DBAccess store((dir / "e.gel").string());
    // Saving nothing succeeds even when there is no file to delete.
    EXPECT_TRUE(store.save({}));
    EXPECT_FALSE(fs::exists(file));
    put(file, listOf(1));
    // With a file present, the same call removes it instead of writing an empty list.
    EXPECT_TRUE(store.save({}));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Store, ReadOnlyFileIsKept)
{
    const fs::path file = dir / "r.dox";
    const std::string old = listOf(2);
    put(file, old);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    DBAccess store((dir / "r.gel").string());
    MLine line(CPoint(0, 0), CPoint(1, 1));
    const MDrawObject* list[] = {&line};
    // The refusal is reported twice, by the false result and by exactly one box with the stop
    // icon, and the old bytes stay as they were.
    EXPECT_FALSE(store.save(list));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], drawobj::kReadOnlyMessage);
    EXPECT_EQ(icons[0], MB_ICONSTOP);
    EXPECT_EQ(slurp(file), old);
}

// Going from five lines to one would expose bytes left over from the longer file, so the whole
// content is compared and not just the object count.
TEST_F(Store, ShorterListReplacesTheWholeFile)
{
    const fs::path file = dir / "s.dox";
    put(file, listOf(5));
    DBAccess store((dir / "s.gel").string());
    MLine line(CPoint(0, 0), CPoint(1, 1));
    const MDrawObject* list[] = {&line};
    ASSERT_TRUE(store.save(list));
    EXPECT_EQ(slurp(file), drawobj::writeObjectList(list));
}

TEST_F(Store, FailedWriteKeepsTheOldFile)
{
    const fs::path file = dir / "f.dox";
    const std::string old = listOf(1);
    put(file, old);
    // The size limit applies to a whole process and would hamper the rest of the run, so it is set
    // in a child. The child has its own copy of the fixture, including the message handler.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file-size limit far below what the list needs makes the write fail midway.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::unique_ptr<MLine>> owned;
        std::vector<const MDrawObject*> list;
        for (int i = 0; i < 200; ++i) {
            owned.push_back(std::make_unique<MLine>(CPoint(i, 0), CPoint(i, 9)));
            list.push_back(owned.back().get());
        }
        DBAccess store((dir / "f.gel").string());
        const bool saved = store.save(list);
        // The size is tested first because messages[0] must exist before it is searched. The text
        // has to name the file and carry the system's reason, that the file is too large.
        const bool told = messages.size() == 1 && messages[0].find(file.string()) != std::string::npos &&
                          messages[0].find("large") != std::string::npos;
        // Leaves without running destructors or TearDown, which would delete the folder the parent
        // still uses. The exit code is the child's only report: 0 if the save failed and the
        // message was right.
        std::_Exit(!saved && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally and was not killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(slurp(file), old);
}

TEST_F(Store, RefusedFileGivesTheMessageAndNoObjects)
{
    std::string bad = listOf(2);
    bad[17] = '\x7F'; // the first class record's marker
    put(dir / "b.dox", bad);
    // A readable file under the older name must not be used in place of the damaged one: the load
    // gives null and the store keeps the .dox name.
    put(dir / "b.DO", listOf(1));
    DBAccess store((dir / "b.gel").string());
    EXPECT_EQ(store.loadObjects((dir / "b.gel").string()), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], drawobj::kUnreadableMessage);
    EXPECT_EQ(icons[0], MB_ICONINFORMATION);
    // The log names byte 16 although the changed byte is at index 17. The log text is printed if
    // the search fails.
    EXPECT_NE(logged.find("at byte 16"), std::string::npos) << logged;
    EXPECT_EQ(store.getFileName(), (dir / "b.dox").string());
}

TEST_F(Store, OneOfEachClassBesideAGel)
{
    std::vector<CPoint> pts{{5, 5}, {40, 8}, {20, 30}};
    // The list holds addresses inside pts, so that vector must not grow or go away while the
    // shapes are being built from it.
    PointList list{&pts[0], &pts[1], &pts[2]};
    MLine line(CPoint(1, 2), CPoint(50, 60));
    MRect rect(CPoint(10, 10), CPoint(30, 40));
    MEllipse ellipse(CPoint(0, 0), CPoint(20, 12));
    MPoint points(list);
    MPolyline polyline(list);
    MPolygon polygon(list);
    MFreehand freehand(list);
    MCloseFreehand region(list);
    // The non-ASCII character checks that text survives the file unchanged, which plain letters
    // would not show.
    MText text("Lane 1 \u00b5g", CPoint(100, 50));
    // The order matters: the decoder's output is compared with it, and the text is later fetched
    // as element 8, the ninth and last.
    const MDrawObject* objects[] = {&line,    &rect,     &ellipse, &points, &polyline,
                                    &polygon, &freehand, &region,  &text};
    const std::string gel = (dir / "run1.gel").string();
    ASSERT_TRUE(DBAccess(gel).save(objects));

    // A separate Python script reads the file as well, so a mistake shared by the store's own
    // writer and reader would still show up.
    const std::string decoder = std::string(CORVEX_TEST_DATA) + "/../dox_decode.py";
    FILE* pipe = ::popen(("python3 " + decoder + " " + (dir / "run1.dox").string()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> classes;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe))
        classes.push_back(std::string(buffer).substr(0, std::string(buffer).find(' ')));
    // pclose waits for the script and returns its status, so 0 also confirms that it ran to the
    // end without an error.
    EXPECT_EQ(::pclose(pipe), 0);
    const std::vector<std::string> expected{"MLine",    "MRect",     "MEllipse",       "MPoint", "MPolyline",
                                            "MPolygon", "MFreehand", "MCloseFreehand", "MText"};
    EXPECT_EQ(classes, expected);

    DBAccess fresh(gel);
    ObjectList* loaded = fresh.loadObjects(gel);
    ASSERT_NE(loaded, nullptr);
    std::vector<const MDrawObject*> again;
    // These pointers are borrowed from the loaded list, so the store named fresh must stay alive
    // until the second save is done.
    for (const auto& o : *loaded)
        again.push_back(o.get());
    const std::string copy = (dir / "copy.gel").string();
    ASSERT_TRUE(DBAccess(copy).save(again));
    // Saving, loading and saving again must give identical bytes, which catches a field that is
    // lost or changed in any of the nine classes.
    EXPECT_EQ(slurp(dir / "copy.dox"), slurp(dir / "run1.dox"));
    EXPECT_EQ((*loaded)[8]->getText(), "Lane 1 \u00b5g");
}

} // namespace
