// CatalogBoxTest.cpp -- the catalog box over a folder of plate files: loading, run IDs, the
// attribute transfers of a run and writing the run back, name checks, and the registry folders.
#include "PlateTestKit.h"

#include <platewise/PlateCatalogBox.h>
#include <platewise/RegistryPaths.h>
#include <xhdr/xhdr.h>

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platetest::CatalogRoot;

namespace {

// Runs the plate catalog box over real plate files in a test folder and checks both its answers
// and the files it leaves behind. A test writes files with plate(), loads them with open() and
// works on the box that returns, while records() turns the loaded list into text. The base keeps
// the texts of message boxes in boxes, messages to the main window in sent, and the reply to a
// question in answer. The box remembers a current plate, so tests select one with GetAttributes
// before they copy it.
struct Catalog : CatalogRoot {
    explicit Catalog(CInstrumentType type = kInstrument96) : CatalogRoot(type) { }

    /// Writes a plate file of `app` whose time orders it at position `order`.
    void plate(const std::string& stem, int order, const std::string& app = "Sequencing",
               const std::function<void(CAttributes&)>& edit = {})
    {
        std::string name, run;
        // "P1Run01" splits into "P1" and "Run01". Only the name goes into the record, so the run
        // ID is carried by the file name alone.
        CPlateFile::SplitFileName(stem, name, run);
        CAttributes a = platetest::plateRecord(name, app);
        // Runs after the defaults are filled in, so a test can override any of them.
        if (edit)
            edit(a);
        // A failed ASSERT leaves this helper only; the failure is recorded, but the calling test
        // goes on.
        ASSERT_TRUE(platetest::writePlate(folder / (stem + ".plt"), a));
        // Set by hand because files written in quick succession could get equal times, which would
        // leave their order open.
        setTime(folder / (stem + ".plt"), 1000000000 + order);
    }
    // The application is set before Initialize because the loaded list is limited to it. The new
    // box is constructed before the assignment destroys an old one, so a test that reopens resets
    // the box first. The returned reference is good until then.
    CPlateCatalogBoxTavik& open(const char* app = "Sequencing", int type = 0)
    {
        box = std::make_unique<CPlateCatalogBoxTavik>(nullptr, nullptr);
        box->SetCurrentApp(app, type);
        box->Initialize();
        return *box;
    }
    /// The records as "name/run" in list order.
    std::vector<std::string> records()
    {
        std::vector<std::string> out;
        std::vector<std::string> names, runs;
        CPlateFile::ListPlateFiles("C:\\Corvex\\Dbase\\", &names, &runs);
        for (int i = 0; i < box->GetTotNumItems(); ++i) {
            const CComboRecord* rec = box->GetRecord(box->GetRecordIndex(i));
            std::string run;
            // While this object lives, ReadStrValue reads from the given record instead of the
            // current one. It is made anew in each pass, so field 1, the run ID, comes from the
            // record of that pass. The cast is there because the constructor takes a non-const
            // record, though nothing is written here.
            CPlateCatalogBoxTavik::CModifiedRecordAccess access(box.get(), const_cast<CComboRecord&>(*rec),
                                                                -1);
            box->ReadStrValue(1, run);
            out.push_back(rec->m_strName + "/" + run);
        }
        return out;
    }
    std::unique_ptr<CPlateCatalogBoxTavik> box;
};

} // namespace

// The list and the reserved runs differ on purpose: P1Run06 belongs to Genotyping, so it is
// missing from the records but still holds its number. The empty file appears in neither and is
// reported once.
TEST(PlateCatalog, RecordsFollowTheFilesAndEveryApplicationReservesItsRuns)
{
    Catalog cat;
    // The lookup by ID finds a box only while one exists: null here, the open box below, and null
    // again after the reset.
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), nullptr);
    cat.plate("P1", 1);
    cat.plate("P1Run01", 2);
    cat.plate("P1Run02", 3);
    cat.plate("P1Run06", 4, "Genotyping");
    testkit::writeFile(cat.folder / "Zero.plt", "");
    auto& box = cat.open();
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), &box);
    EXPECT_EQ(cat.records(), (std::vector<std::string>{"P1/", "P1/Run01", "P1/Run02"}));
    EXPECT_EQ(box.GetReservedRuns(), (std::vector<std::string>{"P1", "P1Run01", "P1Run02", "P1Run06"}));
    ASSERT_EQ(cat.sent.size(), 1u);
    EXPECT_EQ(cat.sent[0].second, "Corrupted file (zero length):\nC:\\Corvex\\Dbase\\Zero.plt\n");

    // Storing P1 again rewrites its file in place: the order stays.
    ASSERT_TRUE(box.SetMissingData("P1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    cat.box->RefreshRecords(TRUE);
    EXPECT_EQ(cat.records(), (std::vector<std::string>{"P1/", "P1/Run01", "P1/Run02"}));

    std::string run;
    // The name is matched without regard to case. The highest run listed for P1 is 02, so 03 is
    // next, although 06 is already reserved.
    ASSERT_TRUE(box.FindNewRunID("p1", &run));
    EXPECT_EQ(run, "Run03");
    // The application now has runs 01, 02 and 05. The gap at 03 and 04 is not filled: the number
    // after 05 is 06, which is taken, so 07 results.
    cat.plate("P1Run05", 5);
    cat.box.reset();
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), nullptr);
    auto& again = cat.open();
    ASSERT_TRUE(again.FindNewRunID("P1", &run));
    EXPECT_EQ(run, "Run07"); // Run06 belongs to another application's file
    EXPECT_EQ(again.GetLastRunID(), "Run07");
}

// The number after the highest run would be 100, so the search fails with a message, even though
// 01 to 98 are free. The output string must keep its old content on failure, which the preset text
// shows.
TEST(PlateCatalog, NoRunIDAfter99)
{
    Catalog cat;
    cat.plate("P1Run99", 1);
    auto& box = cat.open();
    std::string run = "unchanged";
    EXPECT_FALSE(box.FindNewRunID("P1", &run));
    EXPECT_EQ(run, "unchanged");
    EXPECT_EQ(cat.boxes, (std::vector<std::string>{"Run ID for the plate cannot exceed 99"}));
}

// Follows one plate from loading to its stored run. Storing it under the new run ID moves it:
// P1.plt disappears and P1Run01.plt takes its place.
TEST(PlateCatalog, ARunReadsItsPlateAndIsWrittenBackUnderItsRunID)
{
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    Catalog cat;
    // Clears the names first and then gives two wells the same one, so a single plate covers both
    // the default label and the clash of names.
    cat.plate("P1", 1, "Sequencing", [](CAttributes& a) {
        a.csaSampleNames.assign(a.csaSampleNames.size(), "");
        a.csaSampleNames[0] = "same";
        a.csaSampleNames[1] = "same";
    });
    auto& box = cat.open();
    const CAttributes* attrs = box.GetAttributes("P1", nullptr);
    ASSERT_NE(attrs, nullptr);
    EXPECT_EQ(attrs->csChemistry, "BigDye");
    EXPECT_EQ(attrs->csComment, "");
    EXPECT_EQ(attrs->nPMTVoltage[0], 0);
    EXPECT_EQ(box.GetAttributes("P1", "Run01"), nullptr);
    ASSERT_NE(box.GetSampleNames("P1", nullptr), nullptr);
    // Wells without a sample name show their label.
    EXPECT_EQ(box.GetAttributes()->csaSampleNames[5], Sampleio::GetCapFileSuffix(5, false));
    box.CopyAttributes(TRUE);
    const auto& finals = box.GetAttributeCopy()->csaFinalFileNames;
    // Equal sample names must not lead to equal file names. The copy makes the two differ, and the
    // next check shows that both the shared name and its place at the front are kept for the
    // first.
    EXPECT_NE(finals[0], finals[1]);
    EXPECT_EQ(finals[0].rfind("same", 0), 0u);

    std::string run;
    ASSERT_TRUE(box.FindNewRunID("P1", &run));
    EXPECT_EQ(run, "Run01");
    std::string value;
    EXPECT_FALSE(box.FindExtraWellValue(0, "BASE CALLER", value));
    std::vector<std::uint8_t> header;
    // Both calls get the same vector, so the bytes read back further down are those present after
    // the second one.
    ASSERT_TRUE(box.CReateExtendedHeader(header, -1, nullptr, FALSE, FALSE));
    ASSERT_TRUE(box.CReateExtendedHeader(header, 0, nullptr, FALSE, FALSE));
    // The second argument names the stored run, empty for a plate not yet run, and the third the
    // run ID it gets. The path is found again below under RSD PATH.
    ASSERT_TRUE(
        box.SetMissingData("P1", "", run.c_str(), "instr-7", "D:\\Data\\P1Run01", nullptr, nullptr, nullptr));
    EXPECT_FALSE(fs::exists(cat.folder / "P1.plt"));
    ASSERT_TRUE(fs::exists(cat.folder / "P1Run01.plt"));
    EXPECT_TRUE(box.IsReservedRun("P1Run01"));
    EXPECT_EQ(box.GetRunningPlateRunID(), "Run01");

    // Both streams read by the independent reader.
    auto readBack = [&](const std::vector<std::uint8_t>& bytes) {
        testkit::writeFile(cat.root / "h.bin", std::string(bytes.begin(), bytes.end()));
        std::string text;
        EXPECT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + CORVEX_TEST_DATA +
                                       "/xhdr_reader.py " + (cat.root / "h.bin").string(),
                                   &text),
                  0)
            << text;
        return text;
    };
    // The tabs and the newline are part of the search text, so the whole value must match and not
    // just its beginning.
    EXPECT_NE(readBack(header).find("WELL ID\t1\tH12\n"), std::string::npos);
    const std::string file = testkit::readFile(cat.folder / "P1Run01.plt");
    const std::string stored = readBack(std::vector<std::uint8_t>(file.begin(), file.end()));
    EXPECT_NE(stored.find("RSD PATH\t1\tD:\\Data\\P1Run01\n"), std::string::npos);
    EXPECT_EQ(stored.find("PMT3 VOLTAGE"), std::string::npos);
    EXPECT_EQ(stored.find("DEFAULT INDEX"), std::string::npos);
    EXPECT_EQ(stored.find("CHEMISTRY.BEAMSPLITTER C"), std::string::npos);

    // The written-back run reads as a record of its own.
    cat.box->RefreshRecords(TRUE);
    EXPECT_EQ(cat.records(), (std::vector<std::string>{"P1/Run01"}));
    ASSERT_NE(box.GetAttributes("P1", "Run01"), nullptr);
    EXPECT_TRUE(box.SetMissingData("P1", "Run01", nullptr, nullptr, nullptr, nullptr, nullptr, "0"));
    // No plate P2 exists, so there is no record to store and the call fails.
    EXPECT_FALSE(box.SetMissingData("P2", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// A plate that lacks one value can be neither read nor stored, and the refused store must leave
// the disk as it was: the old file unchanged byte for byte and no file under the new run ID.
TEST(PlateCatalog, AStoreWithAMissingValueLeavesTheFile)
{
    Catalog cat;
    cat.plate("P1", 1);
    // A file without the laser mode: write it by hand from a record whose key is dropped.
    CAttributes a = platetest::plateRecord("P2");
    auto bytes = platetest::plateBytes(a);
    CPlateFile f;
    ASSERT_TRUE(f.Parse(bytes));
    ASSERT_TRUE(platetest::writePlate(cat.folder / "P2.plt", a));
    {
        // Remove "CHEMISTRY.LASER MODE" by rebuilding without it.
        std::vector<std::uint8_t> buf(20000);
        // xhdr_put_string moves this pointer on with each entry, so after the loop it marks where
        // the written data stops. The resize below keeps four bytes beyond it.
        std::uint8_t* end = buf.data();
        xhdr_init(buf.data(), buf.data() + buf.size());
        for (const auto& [key, value] : f.KeyValues()) {
            if (key == "CHEMISTRY.LASER MODE")
                continue;
            ASSERT_EQ(xhdr_put_string(key.c_str(), value.c_str(), buf.data(), buf.data() + buf.size(), end),
                      xhdr_put_result::ok);
        }
        buf.resize(std::size_t(end - buf.data()) + 4);
        testkit::writeFile(cat.folder / "P2.plt", std::string(buf.begin(), buf.end()));
    }
    auto& box = cat.open();
    EXPECT_EQ(box.GetAttributes("P2", nullptr), nullptr);
    const std::string before = testkit::readFile(cat.folder / "P2.plt");
    EXPECT_FALSE(box.SetMissingData("P2", "", "Run01", nullptr, "D:\\x", nullptr, nullptr, nullptr));
    // 33 is the field number of the laser mode, the same one the automation test below uses to
    // write csLaserMode.
    EXPECT_EQ(cat.boxes, (std::vector<std::string>{"Missing attribute, ID = 33"}));
    EXPECT_EQ(testkit::readFile(cat.folder / "P2.plt"), before);
    EXPECT_FALSE(fs::exists(cat.folder / "P2Run01.plt"));
}

TEST(PlateCatalog, NamesHandedOverCannotLeaveTheFolder)
{
    Catalog cat;
    EXPECT_EQ(CPlateCatalogBoxTavik::GetPlateFilePath(nullptr), "C:\\Corvex\\Dbase\\");
    EXPECT_EQ(CPlateCatalogBoxTavik::GetPlateFilePath("P1"), "C:\\Corvex\\Dbase\\P1.plt");
    EXPECT_EQ(CPlateCatalogBoxTavik::GetPlateFilePath("..\\evil"), "");
    EXPECT_EQ(CPlateCatalogBoxTavik::GetPlateFilePath("a/b"), "");
    cat.plate("P1", 1);
    auto& box = cat.open();
    EXPECT_FALSE(box.SetMissingData("P1", "", "Run01", nullptr, nullptr, nullptr, "..\\up", nullptr));
    EXPECT_TRUE(fs::exists(cat.folder / "P1.plt"));
}

// Goes through the ways a name already in use is handled: with an output string there is no
// question, Cancel keeps the plate, automation refuses, and OK deletes the file and its record so
// that the name is free.
TEST(PlateCatalog, ANotRunPlateOfTheSameNameIsReplacedOnlyWhenConfirmed)
{
    Catalog cat;
    cat.plate("P1", 1);
    auto& box = cat.open();
    std::string message;
    EXPECT_TRUE(box.PlateNameSyntax("P1", &message, nullptr)); // with an output: no question
    EXPECT_TRUE(fs::exists(cat.folder / "P1.plt"));
    EXPECT_TRUE(box.PlateNameSyntax("New", nullptr, nullptr));

    // The lower-case "p1" below still meets P1, so the question is asked.
    cat.answer = IDCANCEL;
    EXPECT_FALSE(box.PlateNameSyntax("p1", nullptr, nullptr));
    ASSERT_EQ(cat.boxes.size(), 1u);
    EXPECT_EQ(cat.boxes[0],
              "A plate with this Plate ID and empty Run ID already exists in the Plate Catalog.\nDo you "
              "want to overwrite it?.");
    EXPECT_TRUE(fs::exists(cat.folder / "P1.plt"));

    // In automation the question goes to the main window and nothing is overwritten.
    CPlateCatalogBoxTavik::SetAutomation(TRUE);
    EXPECT_FALSE(box.PlateNameSyntax("P1", nullptr, nullptr));
    // The setting is static and outlives this box, so it is put back before the test goes on to
    // the question a user would see.
    CPlateCatalogBoxTavik::SetAutomation(FALSE);
    ASSERT_EQ(cat.sent.size(), 1u);
    EXPECT_EQ(cat.sent[0].first, platewise::kMsgAutomationText);

    cat.answer = IDOK;
    EXPECT_TRUE(box.PlateNameSyntax("P1", nullptr, nullptr));
    EXPECT_FALSE(fs::exists(cat.folder / "P1.plt"));
    EXPECT_EQ(box.GetTotNumItems(), 0);

    EXPECT_FALSE(box.PlateNameSyntax("P 1", nullptr, nullptr));
    EXPECT_EQ(cat.boxes.back().rfind("Plate Names may not contain spaces", 0), 0u);
}

// A plate ID and a bar code belong together in both directions. BC2 belongs to P2, so P3 may not
// use it, and P1 may not take another code than its own; the pair P2 and BC2 agrees with the
// catalog. True means that a conflict was found.
TEST(PlateCatalog, BarCodeConflictsAndUnfinishedPlates)
{
    Catalog cat;
    cat.plate("P1", 1);
    cat.plate("P2", 2, "Sequencing", [](CAttributes& a) { a.csBarCode = "BC2"; });
    cat.plate("P2Run01", 3, "Sequencing", [](CAttributes& a) { a.csBarCode = "BC2"; });
    auto& box = cat.open();
    EXPECT_TRUE(box.FindPlateConflictWithIDAndBarcode(nullptr, "P3", "BC2"));
    EXPECT_EQ(cat.boxes.back(),
              "A plate with the same bar code (\"BC2\") but differnet Plate ID (\"P2\") already "
              "exists in the Plate Catalog.\nDifferent Plate IDs cannot be assigned to the same bar "
              "code.");
    EXPECT_TRUE(box.FindPlateConflictWithIDAndBarcode(nullptr, "P1", "Other"));
    EXPECT_FALSE(box.FindPlateConflictWithIDAndBarcode(nullptr, "P2", "BC2"));

    unsigned index = 0;
    std::string name, barCode;
    // A null bar code leaves the code out of the match. The name comes back in its stored
    // spelling, "P2" for "p2". With "BCX" the same run is no longer found.
    ASSERT_TRUE(box.FindPlateByNameAndRunID(&index, "p2", "Run01", nullptr, &name, &barCode));
    EXPECT_EQ(name, "P2");
    EXPECT_EQ(barCode, "BC2");
    EXPECT_FALSE(box.FindPlateByNameAndRunID(&index, "P2", "Run01", "BCX", nullptr, nullptr));

    std::vector<std::string> names, codes;
    std::map<int, int> positions;
    // P2Run01 has a run ID and so counts as run; only P1 and P2, whose run IDs are empty, are
    // returned.
    ASSERT_TRUE(box.GetNotFinishedPlates(0, names, codes, nullptr, positions, nullptr, nullptr));
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(codes, (std::vector<std::string>{"P1", "BC2"}));
    EXPECT_EQ(positions.size(), 2u);
}

// Starts with no registry values to show the fallbacks, then stores them and reads again. No
// catalog box is open here, so the message about a missing entry is shown as a message box and
// lands in boxes.
TEST(PlateCatalog, RegistryFolders)
{
    Catalog cat;
    EXPECT_EQ(GetDataSystemFolder(), "\\");
    EXPECT_EQ(GetDataSystemFile("Preferences.ini"), "Preferences.ini");
    EXPECT_EQ(GetFilePathFromRegistry(TRUE), "");
    EXPECT_EQ(cat.boxes,
              (std::vector<std::string>{
                  "Could not find entry 'Corvex\\Base Calling\\DefaultDataPath' in the registry"}));
    // Without a path of its own this falls back to the registry lookup, which reports the missing
    // entry a second time.
    EXPECT_EQ(GetFileSystemRootPath(TRUE), "");
    EXPECT_EQ(cat.boxes.size(), 2u);

    const std::string key = std::string(kRegstoreRoot) + "\\Corvex";
    os::Registry::setString(key, "DataSystemPath", "C:\\Corvex\\System");
    os::Registry::setString(key + "\\Instrument Control", "DemoPath", "C:\\Demo");
    EXPECT_EQ(GetDataSystemFolder(), "C:\\Corvex\\System\\");
    // The result is a path on the host: the C: drive is the drive_c folder under the test root,
    // and the backslashes become its subfolders.
    EXPECT_EQ(GetDataSystemFile("Chemistry.ini"),
              (cat.root / "drive_c/Corvex/System/Chemistry.ini").string());
    CPlateCatalogBoxTavik::SetFileSystemPath("D:\\Runs");
    // The path set in the box counts for TRUE only; FALSE still gives DemoPath from the registry.
    EXPECT_EQ(GetFileSystemRootPath(TRUE), "D:\\Runs");
    EXPECT_EQ(GetFileSystemRootPath(FALSE), "C:\\Demo");
    // The path is static, so it is cleared for the tests that follow.
    CPlateCatalogBoxTavik::SetFileSystemPath("");
}

TEST(PlateCatalog, SavesInAutomationTakeTheHandedOverNameSamplesAndBarCode)
{
    Catalog cat;
    auto& box = cat.open();
    CPlateCatalogBoxTavik::SetAutomation(TRUE);
    // A failed ASSERT returns from the test at once; the destructor switches automation off on
    // that way out too.
    struct Reset {
        ~Reset() { CPlateCatalogBoxTavik::SetAutomation(FALSE); }
    } reset;
    const fs::path log = cat.root / "drive_c/Corvex/LogFiles/PlateSetup.log";
    fs::create_directories(log.parent_path());
    box.GetPlateSetupLog()->OpenLog(TRUE);
    box.GetPlateSetupLog()->WriteLine("Loading");

    // Fills only the first and the last of the 96 wells; the empty ones between are later expected
    // to show their well label.
    std::vector<std::string> samples(96);
    samples[0] = "first";
    samples[95] = "last";
    box.SetPlateNameForSave("P9", samples);
    box.SetCapFileName(2, "cap2");
    box.GetExtraAttrObject()->SetPlateValue("LAB", "north");
    box.GetExtraAttrObject()->Add(3, "TAG", "t3");

    // A new plate without a chemistry is refused when the save stores it: the list loses it and
    // no file is written. The values handed over belonged to that save and are gone.
    box.New();
    // Save returns true although the plate is refused. The failure shows only in the message, the
    // missing file and the shortened list, and the log is still given its "Saved" line and closed.
    ASSERT_TRUE(box.Save(TRUE, nullptr));
    EXPECT_EQ(testkit::readFile(log), "Loading\r\nSaved\r\n");
    EXPECT_FALSE(box.GetPlateSetupLog()->IsOpen());
    EXPECT_FALSE(box.GetPlateSetupLog()->IsNewLog());
    ASSERT_FALSE(cat.boxes.empty());
    EXPECT_EQ(cat.boxes[0], "Missing attribute, ID = 18"); // the first base
    EXPECT_FALSE(fs::exists(cat.folder / "P9.plt"));
    EXPECT_EQ(box.GetTotNumItems(), 0);
    EXPECT_FALSE(box.IsSavedSinceEdit());
    std::vector<std::string> keys, values;
    box.GetExtraAttrObject()->GetPlateValues(keys, values);
    EXPECT_TRUE(keys.empty());

    // With the run parameters the view would have given, the plate is stored with what was
    // handed over.
    box.SetBarcode("BC9");
    box.SetCapFileName(2, "cap2");
    box.GetExtraAttrObject()->SetPlateValue("LAB", "north");
    box.GetExtraAttrObject()->Add(3, "TAG", "t3");
    box.New();
    const CAttributes ref = platetest::plateRecord("x");
    {
        // Directs the writes below to the current record; the braces end this access before Save
        // runs.
        CPlateCatalogBoxTavik::CModifiedRecordAccess access(&box);
        box.WriteStrValue(17, ref.csChemistry.c_str());
        // Three blocks of four fields lie side by side: bases at 18 to 21, dyes at 22 to 25 and
        // filters at 26 to 29. With c at 3 the writes go to 21, 25 and 29.
        for (unsigned c = 0; c < 4; ++c) {
            box.WriteStrValue(18 + c, ref.csBase[c].c_str());
            box.WriteStrValue(22 + c, ref.csDye[c].c_str());
            box.WriteStrValue(26 + c, ref.csFilter[c].c_str());
        }
        box.WriteStrValue(30, "BS-A");
        box.WriteStrValue(31, "BS-B");
        box.WriteStrValue(33, ref.csLaserMode.c_str());
        box.WriteStrValue(39, "1.5");
        box.WriteIntValue(40, 20);
        box.WriteStrValue(49, "9.5");
        box.WriteIntValue(50, 120);
        box.WriteStrValue(51, "");
        box.WriteIntValue(52, 0);
        box.WriteIntValue(53, 0);
        box.WriteStrValue(15, "");
        box.WriteStrValue(16, "");
    }
    // Drops the message of the refused save, so that the next check sees only what the second save
    // reports.
    cat.boxes.clear();
    ASSERT_TRUE(box.Save(TRUE, nullptr));
    EXPECT_TRUE(cat.boxes.empty()) << cat.boxes[0];
    ASSERT_TRUE(fs::exists(cat.folder / "P9.plt")) << "the save stores the plate";
    box.RefreshRecords(TRUE);
    const CAttributes* a = box.GetAttributes("P9", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->csApplication, "Sequencing");
    EXPECT_EQ(a->csBarCode, "BC9");
    EXPECT_EQ(a->csaSampleNames[0], "first");
    EXPECT_EQ(a->csaSampleNames[1], Sampleio::GetCapFileSuffix(1, false)); // an empty name shows the well
    EXPECT_EQ(box.GetRecordExtras().plateKeys, std::vector<std::string>{"LAB"});
    // Index 3 is the well given to Add, so the tag must come back at that well and no other.
    EXPECT_EQ(box.GetRecordExtras().wellValues[3], std::vector<std::string>{"t3"});
    ASSERT_NE(box.GetSampleNames("P9", nullptr), nullptr);
    EXPECT_EQ(box.GetAttributes()->csaFileNames[2], "cap2");
}

// Every value a plate file holds reaches its own member: a value read into its neighbour's member
// would pass a test that fills both alike, so each here is different.
TEST(PlateCatalog, EveryStoredValueReachesItsOwnMember)
{
    Catalog cat;
    cat.plate("P1", 1, "Sequencing", [](CAttributes& a) {
        a.csBarCode = "BC-1";
        a.csChemistry = "Chem-1";
        a.csLaserMode = "Single";
        // Each channel gets its own values, such as T, D10 and Flt20 for channel 0 and A, D13 and
        // Flt23 for channel 3, so a swap of channels or of blocks shows up.
        for (int c = 0; c < 4; ++c) {
            a.csBase[c] = std::string(1, "TGCA"[c]);
            a.csDye[c] = "D" + std::to_string(10 + c);
            a.csFilter[c] = "Flt" + std::to_string(20 + c);
        }
        a.csBeamsplitter[0] = "BS-1";
        a.csBeamsplitter[1] = "BS-2";
        // This and the two other fractions, 8.25 and 44.5, are exact in binary, so rounding cannot
        // hide or cause a difference.
        a.fInjectionVoltage = 2.5f;
        a.nInjectionTime = 31;
        a.fRunVoltage = 8.25f;
        a.nRunTime = 4321;
        a.fRunTemperature = 44.5f;
        a.nPMTVoltage[0] = 601;
        a.nPMTVoltage[1] = 602;
        a.csComment = "note";
        a.csBaseCaller = "caller.so";
        a.csaSampleNames[7] = "seventh";
    });
    auto& box = cat.open();
    const CAttributes* a = box.GetAttributes("P1", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->csPlateID, "P1");
    EXPECT_EQ(a->csBarCode, "BC-1");
    EXPECT_EQ(a->csApplication, "Sequencing");
    EXPECT_EQ(a->csChemistry, "Chem-1");
    EXPECT_EQ(a->csLaserMode, "Single");
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(a->csBase[c], std::string(1, "TGCA"[c])) << c;
        EXPECT_EQ(a->csDye[c], "D" + std::to_string(10 + c)) << c;
        EXPECT_EQ(a->csFilter[c], "Flt" + std::to_string(20 + c)) << c;
    }
    EXPECT_EQ(a->csBeamsplitter[0], "BS-1");
    EXPECT_EQ(a->csBeamsplitter[1], "BS-2");
    EXPECT_FLOAT_EQ(a->fInjectionVoltage, 2.5f);
    EXPECT_EQ(a->nInjectionTime, 31);
    EXPECT_FLOAT_EQ(a->fRunVoltage, 8.25f);
    EXPECT_EQ(a->nRunTime, 4321);
    EXPECT_FLOAT_EQ(a->fRunTemperature, 44.5f);
    EXPECT_EQ(a->nPMTVoltage[0], 601);
    EXPECT_EQ(a->nPMTVoltage[1], 602);
    EXPECT_EQ(a->csComment, "note");
    EXPECT_EQ(a->csBaseCaller, "caller.so");
    EXPECT_EQ(a->csaSampleNames[7], "seventh");
}

// The mode text is matched without regard to case, as "blue" shows, and two spellings share code
// 2. An unknown mode gives -1 but does not keep the plate from loading.
TEST(PlateCatalog, TheRunCopyCarriesTheCodeOfThePlatesLaserMode)
{
    Catalog cat;
    const struct {
        const char* plate;
        const char* mode;
        int index;
    } cases[] = {{"G", "Green", 0},
                 {"B", "blue", 1},
                 {"D", "Dual", 2},
                 {"M", "Blue and Green", 2},
                 {"X", "Violet", -1}};
    int order = 0;
    for (const auto& c : cases)
        cat.plate(c.plate, ++order, "Sequencing", [&](CAttributes& a) { a.csLaserMode = c.mode; });
    auto& box = cat.open();
    for (const auto& c : cases) {
        ASSERT_NE(box.GetAttributes(c.plate, nullptr), nullptr) << c.plate;
        // The code is checked in the copy, so the copy has to be made again after each plate is
        // selected.
        box.CopyAttributes(TRUE);
        EXPECT_EQ(box.GetAttributeCopy()->nLaserModeIndex, c.index) << c.mode;
    }
}

namespace {

// The framework's questions as the plate catalog answers them.
struct AnsweringBox : CPlateCatalogBoxTavik {
    // The using-declarations below bring these members into the public part of the struct, so the
    // test can call them directly.
    AnsweringBox() : CPlateCatalogBoxTavik(nullptr, nullptr) { }
    using CPlateCatalogBoxTavik::GetCopyNameSuffix;
    using CPlateCatalogBoxTavik::GetMessageTextOnUndo;
    using CPlateCatalogBoxTavik::GetNameDialogTitle;
    using CPlateCatalogBoxTavik::MsgOnRemove;
    using CPlateCatalogBoxTavik::PopUpNameDlgOnSaveNew;
};

} // namespace

TEST(PlateCatalog, AnyNameDialogAsksForThePlateID)
{
    // Declared before the box, so it is still there when the box is destroyed. The box is never
    // initialized: these answers need no loaded plates.
    CatalogRoot root;
    AnsweringBox box;
    EXPECT_EQ(box.GetNameDialogTitle(), "Save Plate ID As");
    // A new plate takes the Plate ID field's name and a rerun the plate's: neither asks.
    EXPECT_FALSE(box.PopUpNameDlgOnSaveNew());
    EXPECT_EQ(box.GetCopyNameSuffix(), " ");
    EXPECT_FALSE(box.MsgOnRemove());
    EXPECT_EQ(box.GetMessageTextOnUndo(), "");
}
