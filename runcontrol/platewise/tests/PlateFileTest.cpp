// PlateFileTest.cpp -- the catalog folder's listing, reading plate files back into record values,
// and writing them without ever losing the old file.
#include "PlateTestKit.h"

#include <platewise/PlateFile.h>
#include <platewise/RunIds.h>
#include <xhdr/xhdr.h>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using platetest::CatalogRoot;

namespace {

// The path under which the code being tested sees cat.folder. It ends in a backslash, so a file
// name can be appended directly.
std::string winFolder()
{
    return "C:\\Corvex\\Dbase\\";
}

} // namespace

TEST(PlateFiles, ListingSplitsRunIDsAndKeepsTheFileOrder)
{
    CatalogRoot cat;
    // All files get the same content, with plate ID P1. Names such as "Test" in the result
    // therefore come from the file names and not from the headers.
    const auto bytes = platetest::plateBytes(platetest::plateRecord("P1"));
    // Written in this order; the listing follows the files' times, then names.
    const char* files[] = {"P1.plt", "P1Run01.PLT", "Run01.plt", "TestRun07.plt", "P1Run02.plt"};
    // One second apart, so no two files share a time in the first listing.
    time_t t = 1000000000;
    for (const char* f : files) {
        testkit::writeFile(cat.folder / f, std::string(bytes.begin(), bytes.end()));
        CatalogRoot::setTime(cat.folder / f, t++);
    }
    // Not plate files: hidden (an atomic write's temporary), a folder, another extension.
    testkit::writeFile(cat.folder / ".P9.plt.tmp1", "x");
    testkit::writeFile(cat.folder / ".P8.plt", "x");
    // Has the right extension but is a folder, so the extension alone must not be enough.
    fs::create_directory(cat.folder / "X.plt");
    testkit::writeFile(cat.folder / "notes.txt", "x");

    std::vector<std::string> names, runs;
    ASSERT_TRUE(CPlateFile::ListPlateFiles(winFolder().c_str(), &names, &runs));
    // "TestRun07" splits into Test and Run07. "Run01" has nothing in front of the run part, so it
    // stays a plate name with an empty run. The extension is matched in either case.
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "P1", "Run01", "Test", "P1"}));
    EXPECT_EQ(runs, (std::vector<std::string>{"", "Run01", "", "Run07", "Run02"}));

    // Equal times sort by name.
    for (const char* f : files)
        CatalogRoot::setTime(cat.folder / f, 5);
    // The vectors still hold the first listing, so this also shows that a new listing replaces
    // them.
    ASSERT_TRUE(CPlateFile::ListPlateFiles(winFolder().c_str(), &names, &runs));
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "P1", "P1", "Run01", "Test"}));
}

TEST(PlateFiles, AMissingFolderIsAnEmptyCatalogAndAnUnreadableOneIsInvalid)
{
    CatalogRoot cat;
    // Filled beforehand to show that a missing folder empties the lists and does not leave them as
    // they were.
    std::vector<std::string> names{"stale"}, runs{"stale"};
    EXPECT_TRUE(CPlateFile::ListPlateFiles("C:\\Nowhere\\Dbase\\", &names, &runs));
    EXPECT_TRUE(names.empty() && runs.empty());
    EXPECT_TRUE(cat.boxes.empty());

    // The path exists but cannot be listed, and unlike a missing folder this is an error with a
    // message.
    testkit::writeFile(cat.root / "drive_c/File", "x"); // a file where a folder should be
    EXPECT_FALSE(CPlateFile::ListPlateFiles("C:\\File\\", &names, &runs));
    ASSERT_EQ(cat.boxes.size(), 1u);
    EXPECT_EQ(cat.boxes[0], "Invalid path:\nC:\\File\\");
}

TEST(PlateFiles, ReadErrorsGoToTheMainWindowAsText)
{
    CatalogRoot cat;
    testkit::writeFile(cat.folder / "Empty.plt", "");
    CPlateFile f;
    EXPECT_FALSE(f.Load((winFolder() + "Empty.plt").c_str(), nullptr));
    EXPECT_FALSE(f.Load((winFolder() + "Gone.plt").c_str(), nullptr));
    // The entries are indexed below, so the test stops here unless both failures were reported.
    ASSERT_EQ(cat.sent.size(), 2u);
    EXPECT_EQ(cat.sent[0].first, platewise::kMsgFileError);
    EXPECT_EQ(cat.sent[0].second, "Corrupted file (zero length):\nC:\\Corvex\\Dbase\\Empty.plt\n");
    EXPECT_NE(cat.sent[1].second.find("C:\\Corvex\\Dbase\\Gone.plt"), std::string::npos);

    // A file that is no header fails to parse, silently.
    testkit::writeFile(cat.folder / "Junk.plt", "\x05\x07junk");
    EXPECT_FALSE(f.Load((winFolder() + "Junk.plt").c_str(), nullptr));
    // Still the two messages from before: the failed parse shows in the return value alone.
    EXPECT_EQ(cat.sent.size(), 2u);
}

TEST(PlateFiles, KeysReachTheirVariablesWhateverTheirCase)
{
    CatalogRoot cat;
    CAttributes a = platetest::plateRecord("P1");
    CRecordExtras extras(96);
    extras.plateKeys = {"OPERATOR"};
    extras.plateValues = {"kim"};
    extras.wellKeys[0] = {"BASE CALLER"};
    extras.wellValues[0] = {"qk"};
    CPlateFile f;
    // Parses the bytes directly, with no file in between.
    ASSERT_TRUE(f.Parse(platetest::plateBytes(a, &extras)));
    EXPECT_EQ(f.GetPlateID(), "P1");
    EXPECT_EQ(f.GetApplication(), "Sequencing");
    EXPECT_EQ(f.KeyTypes().at("RUN TIME"), "Y");
    EXPECT_EQ(f.KeyTypes().at("RUN VOLTAGE"), "N");

    // A hand-made file with a lower-case well key.
    std::vector<std::uint8_t> buf(200);
    // Both puts below work with the same end pointer, so the second string has to follow the
    // first.
    std::uint8_t* end = buf.data();
    xhdr_init(buf.data(), buf.data() + buf.size());
    ASSERT_EQ(xhdr_put_string("a01.name", "first", buf.data(), buf.data() + buf.size(), end),
              xhdr_put_result::ok);
    ASSERT_EQ(xhdr_put_string("Mystery", "m", buf.data(), buf.data() + buf.size(), end), xhdr_put_result::ok);
    // The buffer is passed with its full 200 bytes although the header is shorter, so parsing has
    // to stop at the header's own end.
    ASSERT_TRUE(f.Parse(buf));
    std::vector<CPlateFile::CAssignment> values;
    std::vector<std::pair<std::string, std::string>> extra;
    // Sorts the parsed keys into two groups: those that belong to a record variable, with their
    // well, and the rest as plain pairs.
    f.Resolve(0, values, extra);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].nVarID, 5);
    // The stored well is a capillary index. Turning it back into a name shows that "a01" was
    // recognized without relying on the layout.
    EXPECT_EQ(Sampleio::GetCapFileSuffix(values[0].nWell, false), "A01");
    EXPECT_EQ(values[0].value, "first");
    // An unknown key keeps the case it has in the file.
    EXPECT_EQ(extra, (std::vector<std::pair<std::string, std::string>>{{"Mystery", "m"}}));
}

TEST(PlateFiles, PlateSetKeysTranslateBothWays)
{
    // Direction 1 goes from the file's keys to the record's, and 0 goes back. A prefix is matched
    // in any case and the rest is left alone: "set.Mode" becomes "PLATE SET.Mode". COMMENT in
    // direction 1 counts as translated although its text stays the same, and "PLATE SET" without a
    // dot is no prefix.
    struct Case {
        const char* key;
        int direction;
        const char* result;
        bool translated;
    } cases[] = {
        {"SET.COMMENT", 1, "COMMENT", true},  {"set.Mode", 1, "PLATE SET.Mode", true},
        {"COMMENT", 1, "COMMENT", true},      {"BAR CODE", 1, "BAR CODE", false},
        {"COMMENT", 0, "SET.COMMENT", true},  {"PLATE SET.MODE", 0, "SET.MODE", true},
        {"PLATE SET", 0, "PLATE SET", false},
    };
    for (const Case& c : cases) {
        // The key is changed in place, so each case works on a copy of its text.
        std::string key = c.key, up;
        EXPECT_EQ(CPlateFile::ConvertPlateSetKey(key, nullptr, c.direction) != 0, c.translated) << c.key;
        EXPECT_EQ(key, c.result) << c.key;
    }
    // A top-level COMMENT of a plate-set file becomes an extra attribute, SET.COMMENT the comment.
    std::vector<std::uint8_t> buf(200);
    std::uint8_t* end = buf.data();
    xhdr_init(buf.data(), buf.data() + buf.size());
    ASSERT_EQ(xhdr_put_string("COMMENT", "old", buf.data(), buf.data() + buf.size(), end),
              xhdr_put_result::ok);
    ASSERT_EQ(xhdr_put_string("SET.COMMENT", "new", buf.data(), buf.data() + buf.size(), end),
              xhdr_put_result::ok);
    CPlateFile f;
    ASSERT_TRUE(f.Parse(buf));
    std::vector<CPlateFile::CAssignment> values;
    std::vector<std::pair<std::string, std::string>> extras;
    // Type 2 is the plate-set application. With both comments in the file, variable 15 must get
    // "new" from SET.COMMENT and nothing else.
    f.Resolve(2, values, extras);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].nVarID, 15);
    EXPECT_EQ(values[0].value, "new");
    EXPECT_EQ(extras, (std::vector<std::pair<std::string, std::string>>{{"COMMENT", "old"}}));
}

TEST(PlateFiles, SavingReplacesWholeKeepsTheTimeAndRefusesAReadOnlyFile)
{
    CatalogRoot cat;
    CPlateFile f;
    // Any bytes will do here, because Save() writes the data without requiring a valid header.
    f.SetData({1, 2, 3, 4});
    ASSERT_TRUE(f.Save((winFolder() + "P1.plt").c_str(), nullptr));
    // An old time makes it possible to tell a kept time from that of a fresh write.
    CatalogRoot::setTime(cat.folder / "P1.plt", 1000000000);
    // Another case of the name rewrites the same file, which keeps its place in the order.
    f.SetData({5, 6, 7, 8});
    time_t created = 0;
    // The file's original time comes back through the second argument, where other calls pass
    // null.
    ASSERT_TRUE(f.Save((winFolder() + "p1.plt").c_str(), &created));
    EXPECT_EQ(created, 1000000000);
    // The existing spelling of the name wins, so no second file that differs just in case appears
    // beside it.
    EXPECT_FALSE(fs::exists(cat.folder / "p1.plt"));
    // The escapes are octal, so "\10" is the byte 8.
    EXPECT_EQ(testkit::readFile(cat.folder / "P1.plt"), std::string("\5\6\7\10"));

    if (::geteuid() != 0) { // root writes anywhere
        fs::permissions(cat.folder / "P1.plt", fs::perms::owner_read);
        f.SetData({9, 9, 9, 9});
        // On POSIX, renaming a new file over an old one needs rights on the folder alone, so
        // refusing here depends on the mode of the file itself.
        EXPECT_FALSE(f.Save((winFolder() + "P1.plt").c_str(), nullptr));
        ASSERT_EQ(cat.boxes.size(), 1u);
        EXPECT_NE(cat.boxes[0].find("Permission denied"), std::string::npos);
        EXPECT_EQ(testkit::readFile(cat.folder / "P1.plt"), std::string("\5\6\7\10"));
        // Still listed and read.
        std::vector<std::string> names, runs;
        ASSERT_TRUE(CPlateFile::ListPlateFiles(winFolder().c_str(), &names, &runs));
        EXPECT_EQ(names.size(), 1u);
    }
    // Deleting needs rights on the folder and not on the file, so the read-only file can still be
    // removed.
    EXPECT_TRUE(CPlateFile::RemoveFile((winFolder() + "P1.plt").c_str(), TRUE));
    // The file is gone by now. With FALSE the failure is returned without a message, which is why
    // the count of boxes below has not grown.
    EXPECT_FALSE(CPlateFile::RemoveFile((winFolder() + "P1.plt").c_str(), FALSE));
    EXPECT_EQ(cat.boxes.size(), ::geteuid() != 0 ? 1u : 0u);
}

TEST(PlateFiles, TheFirstPlateSavedMakesTheCatalogFolderButNotTheInstallationAboveIt)
{
    CatalogRoot cat;
    // Removes the Dbase folder but leaves Corvex above it, which is the state before the first
    // plate is saved.
    fs::remove_all(cat.folder);
    CPlateFile f;
    f.SetData({1, 2, 3, 4});
    ASSERT_TRUE(f.Save((winFolder() + "P1.plt").c_str(), nullptr));
    EXPECT_EQ(testkit::readFile(cat.folder / "P1.plt"), std::string("\1\2\3\4"));
    EXPECT_TRUE(cat.boxes.empty());

    EXPECT_FALSE(f.Save("C:\\Nowhere\\Dbase\\P1.plt", nullptr));
    ASSERT_EQ(cat.boxes.size(), 1u);
    // rfind() with position 0 tests for a prefix. The reason that follows the path is left open.
    EXPECT_EQ(cat.boxes[0].rfind("Could not write the file:\nC:\\Nowhere\\Dbase\\P1.plt\n", 0), 0u)
        << cat.boxes[0];
    // Two levels are missing here, and neither may be created by the failed save.
    EXPECT_FALSE(fs::exists(cat.root / "drive_c/Nowhere"));
}

TEST(PlateFiles, InAutomationFileErrorsGoToTheMainWindowNotABox)
{
    // An unattended run has nobody to close a box: the text goes to the main window instead.
    CatalogRoot cat;
    testkit::writeFile(cat.root / "drive_c/File", "x");
    platewise::setAutomation(1);
    // The automation setting is global. A destructor resets it even if an ASSERT leaves the test
    // early.
    struct Reset {
        ~Reset() { platewise::setAutomation(0); }
    } reset;
    CPlateFile f;
    f.SetData({1, 2, 3, 4});
    std::string set = "P1 P2";
    std::vector<std::string> names, runs;
    // Each case holds a call that must fail and the start of its message. The last one offers
    // plate P9 to the set "P1 P2", where P1 is due first.
    struct Case {
        const char* what;
        std::function<BOOL()> act;
        std::string textStart;
    } cases[] = {
        {"invalid folder", [&] { return CPlateFile::ListPlateFiles("C:\\File\\", &names, &runs); },
         "Invalid path:\nC:\\File\\"},
        {"no installation", [&] { return f.Save("C:\\Nowhere\\Dbase\\P1.plt", nullptr); },
         "Could not write the file:\nC:\\Nowhere\\Dbase\\P1.plt\n"},
        {"nothing to delete",
         [&] { return CPlateFile::RemoveFile((winFolder() + "Gone.plt").c_str(), TRUE); },
         "Could not delete the file"},
        {"plate not in the set",
         [&] { return BOOL(platewise::checkPlateSet("P9", "BC9", set, false, nullptr, true)); },
         "Wrong Plate Order!\n\"P1\" is expected according to the Plate Set:\nP1 P2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that exactly one message can be demanded of each.
        cat.sent.clear();
        EXPECT_FALSE(c.act());
        ASSERT_EQ(cat.sent.size(), 1u);
        EXPECT_EQ(cat.sent[0].first, platewise::kMsgAutomationText);
        EXPECT_EQ(cat.sent[0].second.rfind(c.textStart, 0), 0u) << cat.sent[0].second;
    }
    // Checked once after the loop, as the boxes are not cleared between the cases.
    EXPECT_TRUE(cat.boxes.empty());
}
