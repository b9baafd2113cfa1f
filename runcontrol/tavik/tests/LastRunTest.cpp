// LastRunTest.cpp -- last-run records in Preferences.ini, the run title and the activity log.
#include "FakeViews.h"

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>

#include <os/Profile.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Exercises what the document keeps between runs: the last-run record and buffer offset in
// Preferences.ini, the window title, and the activity log in Tavik.ini. The fixture points a
// document at a temporary data folder, selects the 96-on-384 instrument type and collects message
// box texts. Tests then write through one object and read back through another, through the
// profile functions, or as raw text. The instrument type, protocol options, message box handler
// and views pointer are shared beyond a single test, so whatever a test changes there must be put
// back or set afresh.
class LastRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSampleioNaming::SetInstrumentType(kInstrument96On384);
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed. Answering IDOK keeps a box from blocking the test.
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        // The trailing slash is needed because file names are appended to this path directly, as
        // preferences() does.
        doc.m_csDataSystemPath = root.path().string() + "/";
        CProtocolOptions::Get() = CProtocolOptions();
    }
    void TearDown() override
    {
        ui::setMessageBoxHandler(m_previous);
        CSampleioNaming::SetInstrumentType(kInstrument96);
    }
    std::string preferences() const { return doc.m_csDataSystemPath + "Preferences.ini"; }

    testkit::TempRoot root;
    CTavikDoc doc;
    std::vector<std::string> messages;

private:
    ui::MessageBoxHandler m_previous;
};

TEST_F(LastRun, RecordValuesReadAsWritten)
{
    // Stored positions count from 1 and memory counts from 0, so "3" reads as 2, while "0", "9"
    // and "1x" read as -1. Flags are taken until the first one that is neither 0 nor 1; that one
    // is dropped and the rest of the text becomes the folder. In "2 1 7 1 1 tail" the position is
    // 1, the first flag is set, 7 ends the flags, and the folder is "1 1 tail".
    struct Case {
        const char* value;
        const char* plate;
        const char* run;
        int index;
        std::vector<unsigned char> flags;
        const char* folder;
        int sampleioPosition;
    };
    // INDEX ORDER 1234 with NEXT: the default index position is place 0.
    const Case cases[] = {
        {"P7 NULL 1 1 0 0 0 \"C:\\Run Folder\"", "P7", "", 0, {1, 0, 0, 0}, "C:\\Run Folder", 0},
        {"P7 R1 3 1 1 0 0", "P7", "R1", 2, {1, 1, 0, 0}, "", 2},
        {"P7 R1 0 1 1", "P7", "R1", -1, {1, 1, 0, 0}, "", 0},
        {"P7 R1 9", "P7", "R1", -1, {0, 0, 0, 0}, "", 0},
        {"P7 R1 1x 1", "P7", "R1", -1, {1, 0, 0, 0}, "", 0},
        {"P7 R1 2 1 7 1 1 tail", "P7", "R1", 1, {1, 0, 0, 0}, "1 1 tail", 1},
        {"P7 R1 2 1 1 5 \"C:\\Run\"", "P7", "R1", 1, {1, 1, 0, 0}, "C:\\Run", 1},
        {"", "", "", -1, {0, 0, 0, 0}, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Position 3 is a marker: a record with text replaces it, with 0 when its own position is
        // -1, and the empty record must leave it alone. No other row expects 3.
        CSampleioNaming::SetIndexPosition(3);
        ASSERT_TRUE(
            WritePrivateProfileString("4x96", "Last 4x96 Run Sequencing", c.value, preferences().c_str()));
        CLastRunRecord record;
        record.Init("Sequencing", &doc);
        // Cleared so that a folder left by the previous row cannot pass for one read from this
        // record.
        doc.m_csRunFolder = "";
        ASSERT_TRUE(record.Read());
        EXPECT_EQ(record.m_csPlateID, c.plate);
        EXPECT_EQ(record.m_csRunID, c.run);
        EXPECT_EQ(record.m_nIndexPosition, c.index);
        EXPECT_EQ(record.m_used, c.flags);
        EXPECT_EQ(doc.m_csRunFolder, c.folder);
        EXPECT_EQ(CSampleioNaming::GetIndexPosition(), c.sampleioPosition);
    }
}

// Write sets the flag of the current position itself: flags 1 0 0 0 with index 1 are stored as "2
// 1 1 0 0", the position counted from 1.
TEST_F(LastRun, WriteMarksThePositionAndRoundTrips)
{
    CLastRunRecord record;
    record.Init("Sequencing", &doc);
    record.SetPlateRun("P7", "R1", "BC");
    record.m_nIndexPosition = 1;
    record.m_used = {1, 0, 0, 0};
    doc.m_csRunFolder = "C:\\Data\\P7R1";
    ASSERT_TRUE(record.Write());
    char value[200];
    GetPrivateProfileString("4x96", "Last 4x96 Run Sequencing", "", value, sizeof value,
                            preferences().c_str());
    // The profile reader drops one pair of quotes around a value, so read the raw line back.
    std::ifstream in(preferences());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Last 4x96 Run Sequencing=P7 R1 2 1 1 0 0 \"C:\\Data\\P7R1\""), std::string::npos)
        << text;
    EXPECT_FALSE(record.IsComplete());
    // The offset has its own key and its own write and read calls; Write and Read do not stand in
    // for them here.
    record.m_nBufferOffset = 2;
    ASSERT_TRUE(record.WriteOffset());

    CLastRunRecord again;
    again.Init("Sequencing", &doc);
    ASSERT_TRUE(again.Read());
    ASSERT_TRUE(again.ReadOffset());
    // The re-read flags are 1 1 0 0, so this also shows that Write updated the flags of the record
    // in memory, not just the file.
    EXPECT_EQ(again.m_used, record.m_used);
    EXPECT_EQ(again.m_nBufferOffset, 2);
    EXPECT_EQ(doc.m_csRunFolder, "C:\\Data\\P7R1");

    // A run is finished once all four places are used and both plate and run match the record; two
    // used places are not enough.
    EXPECT_TRUE(again.IsFinished("P7", "R1") == FALSE);
    again.m_used = {1, 1, 1, 1};
    EXPECT_TRUE(again.IsFinished("P7", "R1"));
    EXPECT_FALSE(again.IsFinished("P8", "R1")) << "another plate is never finished here";
    again.m_used = {1, 1, 1, 0};
    EXPECT_FALSE(again.IsComplete());
    ASSERT_TRUE(again.Clear());
    EXPECT_TRUE(again.IsComplete()) << "an empty plate ID is complete";
    EXPECT_TRUE(messages.empty());
}

TEST_F(LastRun, OffsetTextThatIsNoNumberReadsAsUnset)
{
    // Zero is a real offset and must stay distinct from -1, which stands for unset. Both "x" and
    // empty text must therefore give -1, not the 0 that a plain number conversion would return.
    for (auto [text, expected] : {std::pair{"0", 0}, {"3", 3}, {"x", -1}, {"", -1}}) {
        SCOPED_TRACE(text);
        WritePrivateProfileString("4x96", "Last Buffer Offset", text, preferences().c_str());
        CLastRunRecord record;
        record.Init("Sequencing", &doc);
        record.ReadOffset();
        EXPECT_EQ(record.m_nBufferOffset, expected);
    }
}

TEST_F(LastRun, TitleShowsApplicationRunAndIndex)
{
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // tables read it.
    std::ofstream(root.path() / "Protocols.ini") << "[Applications]\nSequencing\tS\n";
    CMacrosAndApps tables(doc.m_csDataSystemPath);
    tables.LoadProtocols(); // stops at the missing protocol section, the application is made
    // Drops whatever the incomplete protocol file caused to be shown, as it is not what this test
    // is about.
    messages.clear();
    tables.SetCurrentApplication(0);
    // The title counts from 1, so position 1 appears as [2].
    CSampleioNaming::SetIndexPosition(1);
    doc.SetRunTitle("P7", "R1");
    EXPECT_EQ(doc.GetTitle(), "Corvex (Sequencing) P7R1 [2]");
    // With the plain 96 type and null names, both the run and the bracketed position leave the
    // title.
    CSampleioNaming::SetInstrumentType(kInstrument96);
    doc.SetRunTitle(nullptr, nullptr);
    EXPECT_EQ(doc.GetTitle(), "Corvex (Sequencing)");
}

TEST_F(LastRun, ActivityLogKeepsTheLastHundredRowsAndAppends)
{
    const std::string file = doc.m_csDataSystemPath + "Tavik.ini";
    {
        // The inner block closes the stream, so that the rows are on disk before they are read.
        std::ofstream out(file);
        out << "[History List]\nnumber of items=250\n";
        for (int i = 0; i < 250; ++i)
            out << i << "=row " << i << (i == 200 ? std::string(600, 'x') : "") << "\n";
    }
    ASSERT_TRUE(doc.ReadHistoryList());
    // Of 250 rows the last 100 stay, so the first one kept is number 150 and row 200 lands at
    // index 50. That row is "row 200" plus 600 letters, 607 characters in all.
    ASSERT_EQ(doc.m_csaHistoryRows.size(), 100u);
    EXPECT_EQ(doc.m_nFirstHistoryRow, 150);
    EXPECT_EQ(doc.m_csaHistoryRows.front(), "row 150");
    EXPECT_EQ(doc.m_csaHistoryRows[50].size(), 607u) << "a long row is read whole";

    FakeViews views;
    // The view holds the 100 rows read plus two new ones. Counted from first row 150, the new ones
    // get numbers 250 and 251, and the stored count becomes 252.
    views.log = doc.m_csaHistoryRows;
    views.log.push_back("new 1");
    views.log.push_back("new 2");
    CTavikDoc::SetViews(&views);
    EXPECT_TRUE(doc.SaveHistoryList());
    // The static pointer refers to a local object, so it is cleared before that object goes out of
    // scope.
    CTavikDoc::SetViews(nullptr);
    char value[64];
    GetPrivateProfileString("History List", "number of items", "", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "252");
    GetPrivateProfileString("History List", "250", "", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "new 1");
    GetPrivateProfileString("History List", "251", "", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "new 2");

    // The count promises two rows but just row 0 exists. The mismatch replaces the whole log with
    // one error line, yet the read still reports success.
    std::ofstream(file) << "[History List]\nnumber of items=2\n0=a\n";
    CTavikDoc fresh;
    fresh.m_csDataSystemPath = doc.m_csDataSystemPath;
    ASSERT_TRUE(fresh.ReadHistoryList());
    EXPECT_EQ(fresh.m_csaHistoryRows, std::vector<std::string>{"Error detected in the Activity Log"});
}

TEST_F(LastRun, PythonsConfigParserReadsTheFilesAsWritten)
{
    CLastRunRecord record;
    record.Init("Sequencing", &doc);
    // An empty run ID is written as the word NULL, which keeps the fields in their places; the
    // read test above turns it back into an empty string.
    record.SetPlateRun("P7", "", nullptr);
    record.m_nIndexPosition = 0;
    record.m_nBufferOffset = 3;
    doc.m_csRunFolder = "C:\\Run Folder";
    ASSERT_TRUE(record.Write());
    ASSERT_TRUE(record.WriteOffset());
    FakeViews views;
    views.log = {"first row", "second = row"};
    CTavikDoc::SetViews(&views);
    ASSERT_TRUE(doc.SaveHistoryList());
    CTavikDoc::SetViews(nullptr);

    // Interpolation is off so that a percent sign would be taken literally, and optionxform=str
    // keeps the case of the keys, which the parser would otherwise lower.
    const std::string script = "import configparser,sys\n"
                               "for f in sys.argv[1:]:\n"
                               "  c=configparser.ConfigParser(interpolation=None)\n"
                               "  c.optionxform=str\n"
                               "  c.read(f)\n"
                               "  for s in c.sections():\n"
                               "    for k,v in c.items(s): print(s+'|'+k+'|'+v)\n";
    std::ofstream(root.path() / "read.py") << script;
    std::string out;
    ASSERT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + (root.path() / "read.py").string() +
                                   " " + preferences() + " " + doc.m_csDataSystemPath + "Tavik.ini",
                               &out),
              0);
    // Python keeps the quotes around the folder. The row "second = row" survives because a line is
    // split at its first equals sign, the one after the key.
    EXPECT_EQ(out, "4x96|Last 4x96 Run Sequencing|P7 NULL 1 1 0 0 0 \"C:\\Run Folder\"\n"
                   "4x96|Last Buffer Offset|3\n"
                   "History List|number of items|2\n"
                   "History List|0|first row\n"
                   "History List|1|second = row\n");
}

} // namespace
