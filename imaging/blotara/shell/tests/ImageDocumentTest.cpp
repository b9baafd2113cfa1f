// ImageDocumentTest.cpp -- the program's image document: opening gels and data sets read-only or
// not, and saving: byte copies and rewrites with their change records, the disk check, refused
// destinations and failed writes; filtered copies.
#include "../../../imag/tests/GelFixture.h"

#include "shell/CBlotaraImageDoc.h"
#include "shell/CImageHistory.h"
#include "shell/ZQFileTypes.h"

#include <core/File.h>
#include <drawobj/DBAccess.h>
#include <drawobj/DOMgrDoc.h>
#include <drawobj/MRect.h>
#include <imag/DataSet.h>
#include <imag/TiffImg.h>
#include <os/DiskSpace.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The save dialog answers from a script; every box is recorded and answered.
struct ScriptHost : ImageDocHost {
    // One answer for each time the dialog is shown, in that order; an empty one stands for Cancel.
    std::vector<std::optional<SaveFileChoice>> answers;
    std::vector<SaveFileRequest> requests;
    std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest& request) override
    {
        // The request is recorded first, so the number of requests gives the place of the answer.
        // Once the answers run out the dialog is cancelled, which also ends a save that keeps
        // asking again.
        requests.push_back(request);
        if (requests.size() > answers.size())
            return std::nullopt;
        return answers[requests.size() - 1];
    }
    // No other document is ever open here, so a refusal of an open destination comes from the
    // document's own file.
    CDocument* FindOpenDocument(const char*, BOOL) override { return nullptr; }
};

// Puts a scripted save dialog and a recording message box in place of the program's own, for as
// long as one test runs. Both are shared by the whole process, so the destructor puts the previous
// ones back.
class ImageDocument : public ::testing::Test {
protected:
    ImageDocument()
    {
        previousHost = CBlotaraImageDoc::SetHost(&host);
        // The handler reads `answer` when a box comes up, so a test can change the reply between
        // two calls.
        previousBoxes = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            boxes.emplace_back(text);
            return answer;
        });
    }
    ~ImageDocument() override
    {
        CBlotaraImageDoc::SetHost(previousHost);
        ui::setMessageBoxHandler(previousBoxes);
        // Cleared even if the test set no hook, so that a small disk set by freeBytes does not
        // reach the next test.
        os::setDiskSpaceHook({});
    }
    std::string at(const std::string& rel) const { return (root / rel).string(); }
    // Writes a square gel with a table of the given length and returns its path. The same name
    // writes over the gel of an earlier case.
    std::string gel(const std::string& rel, std::uint16_t bits, int tableValues, std::uint32_t side = 120)
    {
        geltest::Gel g;
        g.width = side;
        g.height = side;
        g.bits = bits;
        g.fileTag = 0;
        g.colorTable.assign(static_cast<std::size_t>(tableValues), 0);
        // A short table stays all zero. The two places set are 2 and the third from the end: 5 for
        // 8 values and 14 for 17. With 5 values both would be place 2.
        if (tableValues >= 8) {
            g.colorTable[2] = 0;
            g.colorTable[static_cast<std::size_t>(tableValues) - 3] = bits == 8 ? 200 : 1000;
        }
        const std::string path = at(rel);
        geltest::write(path, g);
        return path;
    }
    // Queues the answer for the next dialog that has none yet, so the order of these calls is the
    // order of the dialogs.
    void choose(const std::string& path, std::uint32_t type)
    {
        host.answers.push_back(SaveFileChoice{path, type});
    }
    // Reports the same free space for every path, until the next call or the end of the test.
    static void freeBytes(std::uint64_t bytes)
    {
        os::setDiskSpaceHook([bytes](const std::string&) { return os::DiskSpace{bytes, 1, "/", "/"}; });
    }

    testkit::TempRoot root;
    ScriptHost host;
    ImageDocHost* previousHost = nullptr;
    ui::MessageBoxHandler previousBoxes;
    std::vector<std::string> boxes;
    int answer = IDOK;
};

// What a separate TIFF reader says about the file. If it prints nothing the text is empty, and the
// checks that look for a line in it fail.
std::string tiffinfo(const std::string& path)
{
    std::string out;
    testkit::runTool("tiffinfo '" + path + "' 2>/dev/null", &out);
    return out;
}

// cmp ends with 0 only for equal files, so a missing file counts as different.
bool sameBytes(const std::string& a, const std::string& b)
{
    return testkit::runTool("cmp -s '" + a + "' '" + b + "'", nullptr) == 0;
}

// A gel saved as a gel is copied byte for byte with 8 or 17 table values. The table of 5 values
// and the tif target lead to a rewrite, and the tif comes out with 8 bits from a 16-bit gel.
TEST_F(ImageDocument, SaveAsCopiesOrRewritesAndRecordsTheChange)
{
    struct Case {
        const char* name;
        std::uint16_t bits;
        int tableValues;
        const char* target;
        std::uint32_t type;
        bool byteCopy;
        const char* bitsShown;
    };
    const Case cases[] = {
        {"16-bit gel to gel", 16, 17, "copy.gel", ZQFileTypes::kGel, true, "Bits/Sample: 16"},
        {"8-bit gel, 8 values, to gel", 8, 8, "copy.gel", ZQFileTypes::kGel, true, "Bits/Sample: 8"},
        {"16-bit gel to tif", 16, 17, "copy.tif", ZQFileTypes::kTiff, false, "Bits/Sample: 8"},
        {"short table rewritten", 16, 5, "copy.gel", ZQFileTypes::kGel, false, "Bits/Sample: 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty folder: all of them write copy.log there, and the history
        // must hold exactly one change.
        fs::remove_all(root.path() / "out");
        fs::create_directory(root.path() / "out");
        const std::string source = gel("source.gel", c.bits, c.tableValues);
        const std::string target = at(std::string("out/") + c.target);
        // Answers and requests are cleared together, since ScriptHost finds an answer by the
        // number of requests.
        host.answers.clear();
        host.requests.clear();
        choose(target, c.type);

        CBlotaraImageDoc doc;
        ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);
        // Marks the objects as modified, so that the check for nothing modified after the save has
        // something to show.
        doc.MergedManager()->setModified(1);
        doc.OnFileSaveAs();
        ASSERT_EQ(host.requests.size(), 1u);
        EXPECT_EQ(host.requests[0].filters.size(), 2u);
        EXPECT_EQ(sameBytes(source, target), c.byteCopy);
        const std::string info = tiffinfo(target);
        EXPECT_NE(info.find(c.bitsShown), std::string::npos) << info;
        if (c.type == ZQFileTypes::kTiff) {
            EXPECT_NE(info.find("Max Sample Value: 256"), std::string::npos) << info;
        }

        // The document now stands on the copy, with its objects saved and nothing left modified.
        EXPECT_EQ(doc.GetPathName(), target);
        EXPECT_FALSE(doc.AnyObjectsModified());
        EXPECT_FALSE(doc.IsReadOnly());

        const std::string log = testkit::readFile(root / "out" / "copy.log");
        // The log is read as plain text, line ends included, as well as through CImageHistory
        // below. A mistake shared by its writer and reader would still show here.
        EXPECT_NE(log.find("[number_of_changes]\r\n=1\r\n"), std::string::npos) << log;
        CImageHistory history;
        ASSERT_TRUE(history.Load(target));
        ASSERT_EQ(history.GetSize(), 1);
        EXPECT_EQ(history.GetFileName(0), source);
        EXPECT_EQ(history.GetOperation(0), "Save As");
        EXPECT_EQ(history.GetParameter(0), "");
        // Month and day have no leading zero, and in the time below only the minute must have two
        // digits.
        EXPECT_TRUE(std::regex_match(history.GetDate(0), std::regex(R"([1-9]\d?/[1-9]\d?/\d{4})")))
            << history.GetDate(0);
        EXPECT_TRUE(std::regex_match(history.GetTime(0), std::regex(R"(\d{1,2}:\d\d)")))
            << history.GetTime(0);
        EXPECT_FALSE(fs::exists(root / "source.log")) << "the source's own history is not changed";
        doc.OnCloseDocument();
    }
}

TEST_F(ImageDocument, ChangeRecordsGiveOnlyTheMinuteALeadingZero)
{
    std::tm when{};
    // tm counts years from 1900 and months from 0, so 98 and 2 stand for March 1998.
    when.tm_year = 98;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    // The fields are joined by plus signs: source, operation, parameter, date and time. The
    // parameter is empty here, which leaves two signs side by side.
    EXPECT_EQ(CBlotaraImageDoc::ChangeRecord("/d/x.gel", "Save As", when), "/d/x.gel+Save As++3/7/1998+9:05");
    EXPECT_EQ(CBlotaraImageDoc::ChangeRecord("/d/x.gel", "Copy", when), "/d/x.gel+Copy++3/7/1998+9:05");
    // Without an operation the source is left out too, and only the date and time remain.
    EXPECT_EQ(CBlotaraImageDoc::ChangeRecord("/d/x.gel", nullptr, when), "+3/7/1998+9:05");
}

TEST_F(ImageDocument, RegionSavesCheckTheDiskIn64BitsPerSampleByte)
{
    struct Case {
        std::uint16_t bits;
        std::uint32_t type;
        std::uint64_t free;
        const char* message; // null: saved
    };
    // The region is 100 by 100 samples. The sizes asked for are 10000 times the bytes per sample
    // plus 2000: 12000 for 8 bits and 22000 for 16. A 16-bit gel saved as tif needs 12000, as it
    // is written with one byte per sample.
    const Case cases[] = {
        {8, ZQFileTypes::kGel, 1000,
         "Not enough disk space to do export or copy!\nThe specified path should have at least  12000bytes."},
        {16, ZQFileTypes::kGel, 1000,
         "Not enough disk space to do export or copy!\nThe specified path should have at least  22000bytes."},
        {16, ZQFileTypes::kTiff, 1000,
         "Not enough disk space to do export or copy!\nThe specified path should have at least  12000bytes."},
        // More than 32 bits hold: a wrapped count would have refused this.
        {16, ZQFileTypes::kGel, (std::uint64_t{1} << 32) + 1000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string source = gel("source.gel", c.bits, 17);
        const std::string target = at("region.gel");
        // Removed so that the check for the file's existence speaks of this case alone.
        fs::remove(target);
        boxes.clear();
        host.answers.clear();
        host.requests.clear();
        choose(target, c.type);
        freeBytes(c.free);
        CBlotaraImageDoc doc;
        ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);
        // A region must be a true part of the image: the whole 120 by 120 rectangle and the empty
        // one are both refused.
        EXPECT_TRUE(doc.CanSaveRegion(CRect(10, 10, 110, 110)));
        EXPECT_FALSE(doc.CanSaveRegion(CRect(0, 0, 120, 120)));
        EXPECT_FALSE(doc.CanSaveRegion(CRect()));
        const std::string result = doc.SaveImageAs(CBlotaraImageDoc::kSaveAs, CRect(10, 10, 110, 110));
        if (c.message) {
            // A full disk gives "error" after one box and leaves no file begun.
            EXPECT_EQ(result, "error");
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.message);
            EXPECT_FALSE(fs::exists(target));
        } else {
            EXPECT_EQ(result, target);
            EXPECT_TRUE(boxes.empty());
            // The right and bottom edges are not part of the region, so 10 to 110 gives 100
            // samples each way.
            EXPECT_NE(tiffinfo(target).find("Image Width: 100 Image Length: 100"), std::string::npos);
        }
        // A region save leaves the document on its own file.
        EXPECT_EQ(doc.GetPathName(), source);
        doc.OnCloseDocument();
    }
}

TEST_F(ImageDocument, OpenOrReadOnlyDestinationsAreAskedAgainAndFailedWritesReported)
{
    const std::string source = gel("source.gel", 8, 17);
    const std::string locked = gel("locked.gel", 8, 17);
    ::chmod(locked.c_str(), 0444);
    // The object file that belongs to objects.gel. The image itself does not exist, so the refusal
    // comes from this file's permission alone, and its content does not matter.
    const std::string lockedObjects = at("objects.dox");
    testkit::writeFile(lockedObjects, "x");
    ::chmod(lockedObjects.c_str(), 0444);

    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);
    // The source itself (in another case), a read-only file, a writable image whose object file is
    // read-only: each is refused and the dialog shown again, until Cancel.
    std::string upper = source;
    // "source.gel" is the last 10 characters of the path. The first 6 of them are replaced, so the
    // folder and the extension keep their case.
    upper.replace(upper.size() - 10, 6, "SOURCE");
    choose(upper, ZQFileTypes::kGel);
    choose(locked, ZQFileTypes::kGel);
    choose(at("objects.gel"), ZQFileTypes::kGel);
    EXPECT_EQ(doc.SaveImageAs(CBlotaraImageDoc::kSaveAs, CRect()), "\\cancel");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Destination file is opened.");
    EXPECT_EQ(boxes[1], "Unable to save image as " + locked + "\nPlease make sure file is not Read-only");
    EXPECT_EQ(boxes[2],
              "Unable to save image as " + at("objects.gel") + "\nPlease make sure file is not Read-only");
    // Three refused choices and a fourth dialog, for which the script has no answer left and which
    // therefore cancels.
    EXPECT_EQ(host.requests.size(), 4u);

    // A rewrite that cannot be made (no such folder) is reported, fails the save and is not logged.
    boxes.clear();
    // Without clearing, the new choice would be the fourth answer while the next dialog is the
    // fifth request, and that dialog would be cancelled.
    host.answers.clear();
    host.requests.clear();
    const std::string nowhere = at("missing/region.gel");
    choose(nowhere, ZQFileTypes::kGel);
    // A write that fails gives an empty string, unlike "error" for a full disk and "\cancel" for a
    // cancelled dialog.
    EXPECT_EQ(doc.SaveImageAs(CBlotaraImageDoc::kSaveAs, CRect(0, 0, 10, 10)), "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Unable to save image as " + nowhere + "\n");
    EXPECT_FALSE(fs::exists(root / "missing"));
    EXPECT_EQ(doc.GetPathName(), source);
}

TEST_F(ImageDocument, ReadOnlyFilesAndDataSets)
{
    const std::string source = gel("x.gel", 8, 17);
    ::chmod(source.c_str(), 0444);
    {
        CBlotaraImageDoc doc;
        ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);
        EXPECT_TRUE(doc.IsReadOnly()) << "no write bits is read-only, even for the super-user";
        EXPECT_EQ(doc.GetDOMgrDoc()->getCount(), 0) << "a single image has no channel documents";
        EXPECT_EQ(doc.ImagePath(), source);
        doc.OnCloseDocument();
    }

    // A data set of two unseparated channels: read-only .ds makes its folder's files read-only,
    // a writable one gives them their write permission back.
    const std::string ds = at("Set.ds");
    // Creating the data set also makes its folder Set.DIR beside it, into which the channel gels
    // are written next.
    ASSERT_EQ(CreateDSFile(ds.c_str(), 7), 1);
    const std::string dir = at("Set.DIR");
    geltest::Gel g;
    geltest::write(dir + "/UNSEP1.GEL", g);
    geltest::write(dir + "/UNSEP2.GEL", g);
    // The data set must be told how many channels it has and their names. These calls count
    // channels from 1, while ChannelManager below counts from 0.
    setUnSepChannelCount(ds.c_str(), 2);
    setUnSepChannelName(ds.c_str(), 1);
    setUnSepChannelName(ds.c_str(), 2);
    ::chmod(ds.c_str(), 0444);
    // Looks at the write bits of owner, group and others instead of trying to write, which the
    // super-user could do in any case.
    const auto writable = [&](const char* name) {
        struct stat st { };
        ::stat((dir + "/" + name).c_str(), &st);
        return (st.st_mode & 0222) != 0;
    };
    {
        CBlotaraImageDoc doc;
        ASSERT_EQ(doc.OnOpenDocument(ds.c_str()), 1);
        EXPECT_TRUE(doc.IsReadOnly());
        EXPECT_FALSE(writable("UNSEP1.GEL"));
        EXPECT_FALSE(writable("Set.ds"));
        EXPECT_EQ(doc.DataSetFile(), ds);
        // (The image library first says it cannot store the display range in the read-only files.)
        ASSERT_FALSE(boxes.empty());
        // Only the last box is compared, as others may come before it.
        EXPECT_EQ(boxes.back(), CBlotaraImageDoc::kNotSeparated);
        ASSERT_EQ(doc.GetDOMgrDoc()->getCount(), 2);
        // The roles go on from that of the merged manager, which is 1: the first channel has 2 and
        // the second has 3.
        EXPECT_EQ(doc.ChannelManager(0)->getChannelRole(), 2);
        EXPECT_EQ(doc.ChannelManager(1)->getChannelRole(), 3);
        EXPECT_EQ(doc.MergedManager()->getChannelRole(), 1);
        doc.OnCloseDocument();
    }
    ::chmod(ds.c_str(), 0644);
    {
        // The same files are opened again. The first opening left the channel gels without write
        // permission, so this one must have given it back.
        CBlotaraImageDoc doc;
        ASSERT_EQ(doc.OnOpenDocument(ds.c_str()), 1);
        EXPECT_FALSE(doc.IsReadOnly());
        EXPECT_TRUE(writable("UNSEP1.GEL"));
        EXPECT_TRUE(writable("UNSEP2.GEL"));
        doc.OnCloseDocument();
    }
}

} // namespace

namespace {

TEST_F(ImageDocument, ExportWritesTheObjectsAloneToTheChosenObjectFile)
{
    const std::string source = gel("x.gel", 8, 17);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);
    // The object gives the export something to write; its type is looked for again in the exported
    // file.
    doc.MergedManager()->addSingleObject(std::make_unique<MRect>(CPoint(10, 10), CPoint(40, 30)), 0);
    const std::string target = at("exported.dox");
    choose(target, ZQFileTypes::kDrawObjectsToWrite);
    EXPECT_EQ(doc.SaveImageAs(CBlotaraImageDoc::kExportDrawObjects, CRect()), target);
    ASSERT_EQ(host.requests.size(), 1u);
    // An export offers a single filter, where Save As of a gel offers two.
    ASSERT_EQ(host.requests[0].filters.size(), 1u);
    EXPECT_EQ(host.requests[0].filters[0].first, "Draw Object Files");

    // The object file holds the object and no image; the document stays on its image.
    EXPECT_EQ(testkit::readFile(target).rfind("II*", 0), std::string::npos);
    DBAccess store(target);
    ObjectList* objects = store.loadObjects(store.getFileName());
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->size(), 1u);
    // Read back from the file, the rectangle has its own object type again.
    EXPECT_EQ((*objects)[0]->getType(), 1002);
    EXPECT_EQ(doc.GetPathName(), source);
    // An export leaves no change record, unlike Save As and Copy.
    EXPECT_FALSE(fs::exists(root / "exported.log"));
    doc.OnCloseDocument();
}

} // namespace

namespace {

TEST_F(ImageDocument, DataSetSaveAsCopiesEveryChannelWithItsOwnRecord)
{
    const std::string ds = at("Set.ds");
    ASSERT_EQ(CreateDSFile(ds.c_str(), 7), 1);
    const std::string dir = at("Set.DIR");
    geltest::Gel g;
    // Separated channels this time, so opening the data set does not bring up the warning about
    // unseparated ones.
    geltest::write(dir + "/SEP1.GEL", g);
    geltest::write(dir + "/SEP2.GEL", g);
    setSepChannelCount(ds.c_str(), 2);
    setSepChannelName(ds.c_str(), 1);
    setSepChannelName(ds.c_str(), 2);

    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(ds.c_str()), 1);
    EXPECT_TRUE(boxes.empty()) << "separated channels: no warning";
    const std::string target = at("Copy.ds");
    choose(target, ZQFileTypes::kDataSet);
    // Several channels side by side: Save As asks for a gel of the shown channel; the data set
    // goes whole through the engine's Save As.
    EXPECT_EQ(doc.SaveImageAs(CBlotaraImageDoc::kSaveAs, CRect()), target);
    ASSERT_EQ(host.requests.size(), 1u);
    // For a data set the dialog proposes the data set's extension and not that of a gel.
    EXPECT_EQ(host.requests[0].defaultExtension, "ds");
    for (const char* channel : {"SEP1.GEL", "SEP2.GEL"}) {
        SCOPED_TRACE(channel);
        const std::string copy = at(std::string("Copy.DIR/") + channel);
        // Each channel is copied byte for byte, and its record names the channel file it came
        // from, not the data set.
        EXPECT_TRUE(sameBytes(dir + "/" + channel, copy));
        CImageHistory history;
        ASSERT_TRUE(history.Load(copy));
        EXPECT_EQ(history.GetFileName(0), dir + "/" + channel);
        EXPECT_EQ(history.GetOperation(0), "Save As");
    }
    // The document has moved to the copy with both its channels, and its folder is now the one
    // beside the new data set.
    EXPECT_EQ(doc.GetPathName(), target);
    EXPECT_EQ(doc.DataSetFolder(), at("Copy.DIR"));
    EXPECT_EQ(doc.GetSize(), 2);
    EXPECT_EQ(doc.ChannelManager(1)->getCoordinator()->getImage(), doc.GetAt(1))
        << "the kept managers follow the re-opened images";
    doc.OnCloseDocument();
}

TEST_F(ImageDocument, SavePromptSavesObjectsOrCancels)
{
    const std::string source = gel("x.gel", 8, 17);
    struct Case {
        int answer;
        BOOL result;
        bool saved;
    };
    // Yes saves and lets the document close, No lets it close without saving, and Cancel gives 0,
    // which stops the closing.
    const Case cases[] = {{IDYES, 1, true}, {IDNO, 1, false}, {IDCANCEL, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The Yes case leaves an object file behind. Removed here, it can neither be loaded by the
        // next document nor be taken for one that this case saved.
        fs::remove(root / "x.dox");
        boxes.clear();
        answer = c.answer;
        CBlotaraImageDoc doc;
        ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);
        EXPECT_EQ(doc.SaveModified(), 1) << "nothing modified: no question";
        EXPECT_TRUE(boxes.empty());
        doc.MergedManager()->addSingleObject(std::make_unique<MRect>(CPoint(10, 10), CPoint(40, 30)), 0);
        doc.MergedManager()->setModified(1);
        EXPECT_EQ(doc.SaveModified(), c.result);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Save Changes to the Blotara document \"" + source + "\"?");
        EXPECT_EQ(fs::exists(root / "x.dox"), c.saved);
        // The mark goes only when the objects are saved, so it stays after No just as after
        // Cancel.
        EXPECT_EQ(doc.AnyObjectsModified(), !c.saved);
        // The document's own modified mark gets the plain document's question after the objects'.
        doc.MergedManager()->setModified(0);
        doc.SetModifiedFlag(1);
        boxes.clear();
        // Again only Cancel stops the closing. This question names the document by its title,
        // where the one for the objects gives the full path.
        EXPECT_EQ(doc.SaveModified(), c.answer == IDCANCEL ? 0 : 1);
        EXPECT_EQ(boxes, std::vector<std::string>{"Save changes to " + doc.GetTitle() + "?"});
        doc.SetModifiedFlag(0);
        doc.OnCloseDocument();
    }
}

// A document whose file has gone: Save As reports it without a file name, asks nothing, writes
// nothing and leaves its objects marked unsaved; the close question is answered as cancelled.
TEST_F(ImageDocument, SavingADocumentWhoseFileHasGoneReportsItAndEndsTheCommand)
{
    const std::string source = gel("gone.gel", 8, 17);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);
    doc.MergedManager()->addSingleObject(std::make_unique<MRect>(CPoint(10, 10), CPoint(40, 30)), 0);
    doc.MergedManager()->setModified(1);
    // Removed while the document is open, so the loss is first met by the save.
    fs::remove(source);
    // An answer is ready although no dialog is expected. If one did come up, the save could go on,
    // and the checks below would see its request and its file.
    choose(at("elsewhere.gel"), ZQFileTypes::kGel);
    doc.OnFileSaveAs();
    EXPECT_EQ(boxes, std::vector<std::string>{CBlotaraImageDoc::kSourceNotFound});
    EXPECT_TRUE(host.requests.empty()) << "no save dialog";
    EXPECT_FALSE(fs::exists(at("elsewhere.gel")));
    EXPECT_TRUE(doc.AnyObjectsModified());
    // A copy of a region meets the same missing source, and ends as cancelled rather than as an
    // error.
    EXPECT_EQ(doc.SaveImageAs(CBlotaraImageDoc::kCopy, CRect(0, 0, 5, 5)), CBlotaraImageDoc::kCancelled);
    doc.MergedManager()->setModified(0);
    doc.OnCloseDocument();
}

} // namespace

// A copy without a region asks first: No writes nothing; Yes copies the whole image, records the
// copy, and leaves the document on its own file, as the copy then counts as a region's.
TEST_F(ImageDocument, CopyWithoutARegionAsksAndLeavesTheDocumentOnItsFile)
{
    const std::string source = gel("source.gel", 16, 17);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);

    const std::string refused = at("refused.gel");
    choose(refused, ZQFileTypes::kGel);
    answer = IDNO;
    // No gives the error result, not the cancelled one, although the user made the choice.
    EXPECT_EQ(doc.SaveImageAs(CBlotaraImageDoc::kCopy, CRect()), CBlotaraImageDoc::kError);
    EXPECT_EQ(boxes, std::vector<std::string>{CBlotaraImageDoc::kNoRegion});
    EXPECT_FALSE(fs::exists(refused));

    const std::string copy = at("copy.gel");
    // The answers are not cleared between the calls, so the first call must have used up its own:
    // the file is chosen before the question about the region. Otherwise this call would be given
    // refused.gel.
    choose(copy, ZQFileTypes::kGel);
    answer = IDYES;
    EXPECT_EQ(doc.SaveImageAs(CBlotaraImageDoc::kCopy, CRect()), copy);
    ASSERT_TRUE(fs::exists(copy));
    // Without a region the copy has the full size of the source, the 120 by 120 that gel() writes
    // by default.
    EXPECT_NE(tiffinfo(copy).find("Image Width: 120 Image Length: 120"), std::string::npos) << tiffinfo(copy);
    CImageHistory history;
    ASSERT_TRUE(history.Load(copy));
    ASSERT_EQ(history.GetSize(), 1);
    EXPECT_EQ(history.GetOperation(0), "Copy");
    EXPECT_EQ(doc.GetPathName(), source);
    doc.OnCloseDocument();
}

namespace {

// The filtered copy of a 16-bit gel with one spike: beside the gel under a name not taken (an
// object file left by an earlier copy takes its name too), 16 bits kept as tiffinfo reads them,
// the spike gone and every other sample kept, a change record with the weight; the document stays
// on its file. A disk too full writes nothing.
TEST_F(ImageDocument, FilteredCopiesGoBesideTheGelUnderAFreeName)
{
    geltest::Gel g;
    g.width = 40;
    g.height = 30;
    g.fileTag = 0;
    g.colorTable[2] = 0;
    g.colorTable[14] = 4000;
    // A smooth ramp, so that a single sample out of line stands out from its neighbours.
    for (std::uint32_t y = 0; y < g.height; ++y)
        for (std::uint32_t x = 0; x < g.width; ++x)
            g.samples.push_back(100 + 2 * x + y);
    // The sample at x = 9, y = 7, where the ramp has 100 + 18 + 7 = 125.
    g.samples[7 * g.width + 9] = 3900;
    const std::string source = at("lane.gel");
    geltest::write(source, g);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);

    const std::string first = doc.WriteFilteredCopy(0.75);
    EXPECT_EQ(first, at("lane filtered.gel"));
    EXPECT_NE(tiffinfo(first).find("Bits/Sample: 16"), std::string::npos) << tiffinfo(first);
    TiffImg copy(first.c_str(), 1);
    ASSERT_EQ(copy.getError(), 0);
    int changed = 0;
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(g.height); ++y)
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(g.width); ++x) {
            // No sample of this gel is negative, so a pixel that could not be read counts as
            // changed.
            std::int32_t value = -1;
            copy.getPixel(x, y, value, 1);
            changed += value != static_cast<std::int32_t>(geltest::sampleAt(g, x, y));
        }
    std::int32_t spike = -1;
    copy.getPixel(9, 7, spike, 1);
    // The filter must bring back the ramp's own value, 125, and not merely lower the spike.
    EXPECT_EQ(spike, 100 + 2 * 9 + 7);
    // The copy is compared with the gel as written, spike included, so the mended spike is the one
    // difference.
    EXPECT_EQ(changed, 1);
    CImageHistory history;
    ASSERT_TRUE(history.Load(first));
    ASSERT_EQ(history.GetSize(), 1);
    EXPECT_EQ(history.GetFileName(0), source);
    EXPECT_EQ(history.GetOperation(0), "Impulse Filter");
    // The parameter of the record is the weight passed to the filter.
    EXPECT_EQ(history.GetParameter(0), "0.75");
    EXPECT_EQ(doc.GetPathName(), source);

    // The first copy has no number, so the next free name is 2. After it, 3 is passed over for its
    // object file, which would otherwise count as that of the new copy.
    EXPECT_EQ(doc.WriteFilteredCopy(0.55), at("lane filtered 2.gel"));
    testkit::writeFile(root.path() / "lane filtered 3.dox", "objects of a deleted copy");
    EXPECT_EQ(doc.WriteFilteredCopy(0.55), at("lane filtered 4.gel"));
    EXPECT_TRUE(boxes.empty());

    // The samples alone need 40 * 30 * 2 = 2400 bytes, more than the disk is said to have.
    freeBytes(1000);
    EXPECT_EQ(doc.WriteFilteredCopy(0.55), "");
    ASSERT_EQ(boxes.size(), 1u);
    // The box must begin with the message; what follows it is not compared.
    EXPECT_EQ(boxes[0].rfind(CBlotaraImageDoc::kNoDiskSpace, 0), 0u) << boxes[0];
    EXPECT_FALSE(fs::exists(at("lane filtered 3.gel")));
    // 5 would have been the next free name, as 1 to 4 are taken.
    EXPECT_FALSE(fs::exists(at("lane filtered 5.gel")));
    doc.OnCloseDocument();
}

// A data set's shown channel is filtered beside the data set, not into its folder, which goes
// with the data set.
TEST_F(ImageDocument, FilteredCopyOfADataSetChannelGoesBesideTheDataSet)
{
    const std::string ds = at("Set.ds");
    ASSERT_EQ(CreateDSFile(ds.c_str(), 7), 1);
    geltest::Gel g;
    geltest::write(at("Set.DIR/SEP1.GEL"), g);
    geltest::write(at("Set.DIR/SEP2.GEL"), g);
    setSepChannelCount(ds.c_str(), 2);
    setSepChannelName(ds.c_str(), 1);
    setSepChannelName(ds.c_str(), 2);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(ds.c_str()), 1);
    // The shown channel counts from 0, so 1 is SEP2.
    doc.m_nCurrentChannel = 1;
    const std::string copy = doc.WriteFilteredCopy(0.6);
    // The name is made of the data set's name and the channel's, since several channels may be
    // filtered into the same folder. The extension keeps the case of the channel file.
    EXPECT_EQ(copy, at("Set SEP2 filtered.GEL"));
    EXPECT_TRUE(fs::exists(copy));
    CImageHistory history;
    ASSERT_TRUE(history.Load(copy));
    // The record names the channel gel that was filtered, while the document stays on the data
    // set.
    EXPECT_EQ(history.GetFileName(0), at("Set.DIR/SEP2.GEL"));
    EXPECT_EQ(doc.GetPathName(), ds);
    doc.OnCloseDocument();
}

} // namespace
