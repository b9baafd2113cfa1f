// ActivityHistoryTest.cpp -- the activity log's rows, their times and what they restore at start-up.
#include "FakeViews.h"

#include <tavikcore/ActivityHistory.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/WorkflowStrings.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Checks the activity log from a single formatted row up to the file it is saved in.
// FormatActivity turns an event into text, AppendRow splits that text into columns, GetRowText
// joins a row again with a leading separator, and LoadHistory takes such rows back and works out
// where the workflow stood. The last test sends rows through the document into Tavik.ini and reads
// them with Python. Times are built from local wall-clock parts, with mktime left to decide on
// daylight saving, so the expected texts do not depend on the time zone of the machine.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// A stored row as the log writes it, oldest first in a list.
std::string row(const std::string& protocol, const std::string& status, const std::string& when,
                const std::string& application = "")
{
    // The leading separator matches what GetRowText returns. Without an application the row ends
    // in a bare separator, as in "|Prerun Only| | |Done|12/14/26 01:10:00|".
    return "|" + protocol + "| | |" + status + "|" + when + "|" + (application.empty() ? "" : application);
}

TEST(ActivityHistory, RowsKeepTheirColumnsWhateverIsLeftEmpty)
{
    const std::time_t when = localTime(2026, 12, 14, 1, 2, 3);
    const std::string sent =
        CActivityHistory::FormatActivity("Sent", TRUE, "Prerun Only", "", "", when, "Sequencing");
    EXPECT_EQ(sent, "Prerun Only| | |Sent|12/14/26 01:02:03|Sequencing");
    // Six columns need five separators, so the two empty texts each leave one blank instead of
    // dropping their field.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '|'), 5);
    // R1 and P1 change places between the arguments and the row. FALSE puts three blanks where the
    // time would stand, and the Done row leaves out the application although one is passed.
    EXPECT_EQ(CActivityHistory::FormatActivity("Done", FALSE, "Run", "R1", "P1", when, "Sequencing"),
              "Run|P1|R1|Done|   ");

    CActivityHistory log;
    log.SetColumns(tavik::kStr51400);
    ASSERT_EQ(log.GetColumnCount(), 6);
    EXPECT_EQ(log.GetColumnTitle(4), "Date/Time");
    ASSERT_TRUE(log.AppendRow(sent));
    EXPECT_EQ(log.GetItemText(0, 3), "Sent");
    EXPECT_EQ(log.GetItemText(0, 5), "Sequencing");
    EXPECT_EQ(log.GetRowText(0), "|" + sent);
    // A row without a protocol (a step's end, an error line) keeps its status in the status
    // column, and the log still finds the protocol it completed.
    const std::string done = CActivityHistory::FormatActivity("Done", TRUE, "", "", "", when, "Sequencing");
    // An empty protocol becomes one blank too, which keeps "Done" in column 3 once the row is
    // split.
    EXPECT_EQ(done, " | | |Done|12/14/26 01:02:03");
    CActivityHistory restarted;
    const std::vector<std::string> saved = {"|" + sent, "|" + done};
    CHistoryState state;
    ASSERT_TRUE(restarted.LoadHistory(tavik::kStr51400, &saved, "Sequencing", state));
    EXPECT_EQ(restarted.GetItemText(1, 3), "Done");
    EXPECT_EQ(restarted.GetItemText(1, 4), "12/14/26 01:02:03");
    EXPECT_EQ(restarted.GetItemText(1, 5), "");
    // The Done row names no protocol, so the name has to come from the Sent row above it.
    EXPECT_EQ(state.lastCompleted, "Prerun Only");
    // Fields beyond the columns are dropped; a row of separators alone is refused.
    ASSERT_TRUE(log.AppendRow("a|b|c|d|e|f|g|h"));
    EXPECT_EQ(log.GetRowText(1), "|a|b|c|d|e|f");
    EXPECT_FALSE(log.AppendRow("||||"));
    // The refused row was not added: the log holds rows 0 and 1, so index 2 is out of range and,
    // like -1, reads as an empty text.
    EXPECT_EQ(log.GetRowText(2), "");
    EXPECT_EQ(log.GetRowText(-1), "");
}

// The pivot lies between 69 and 70: 69 becomes 2069 and 70 becomes 1970. The third good case is a
// real leap day, in contrast to 02/31/20, which must be refused and not rolled over into March.
TEST(ActivityHistory, TimesConvertWithTheCenturyPivot)
{
    struct Case {
        const char* text;
        int year;
    } good[] = {{"01/02/69 03:04:05", 2069}, {"12/31/70 23:59:59", 1970}, {"02/29/24 12:00:00", 2024}};
    for (const Case& c : good) {
        std::string text = c.text;
        std::time_t when = 0;
        ASSERT_TRUE(CActivityHistory::ConvertTime(text, when, FALSE)) << c.text;
        std::tm local{};
        localtime_r(&when, &local);
        EXPECT_EQ(local.tm_year + 1900, c.year) << c.text;
        std::string back;
        // TRUE turns the conversion round, from time to text. Getting the same string back shows
        // that both directions agree on the format.
        ASSERT_TRUE(CActivityHistory::ConvertTime(back, when, TRUE));
        EXPECT_EQ(back, c.text);
    }
    for (const char* bad : {"", "   ", "garbage", "13/01/20 00:00:00", "02/31/20 00:00:00", "01/02/03",
                            "01/02/03 04:05", "01/02 04:05:06", "1/2/3/4 0:0:0", "01/02/03 aa:00:00",
                            "01/02/03 24:00:00", "-1/02/03 00:00:00", "01/02/99999 00:00:00"}) {
        std::string text = bad;
        std::time_t when = 7;
        EXPECT_FALSE(CActivityHistory::ConvertTime(text, when, FALSE)) << '"' << bad << '"';
        // The 7 is a marker: a failed conversion must leave the caller's time as it was.
        EXPECT_EQ(when, 7) << bad;
    }
}

TEST(ActivityHistory, SavedRowsRestoreTheWorkflowState)
{
    // The application whose rows count for the state. A Done row carries no application and is
    // judged by the Sent row before it, so the Done that follows Genotyping's Sent row is passed
    // over and "Store Capillaries" stays the last one completed.
    const std::string seq = "Sequencing";
    // One saved log and the state expected from it. A completed prerun or matrix fill starts a
    // wait, and an unrelated task such as "Store Capillaries" leaves it running. Sending an
    // injection ends the wait, but lastCompleted stays at the prerun until the injection has a
    // Done row. After an Expired row waiting is still TRUE, with expired set beside it and no name
    // or end time.
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::string lastCompleted;
        BOOL waiting, expired;
        std::string waitedFor;
        bool hasEnd;
    } cases[] = {
        {"prerun done, wait running",
         {row("Prerun Only", "Sent", "12/14/26 01:00:00", seq),
          row("Prerun Only", "Done", "12/14/26 01:10:00")},
         "Prerun Only",
         TRUE,
         FALSE,
         "Prerun Only",
         true},
        {"expired after the prerun",
         {row("Prerun Only", "Sent", "12/14/26 01:00:00", seq),
          row("Prerun Only", "Done", "12/14/26 01:10:00"),
          row("Prerun Only", "Expired", "12/14/26 01:40:00")},
         "Prerun Only",
         TRUE,
         TRUE,
         "",
         false},
        {"injection sent after the prerun",
         {row("Prerun Only", "Sent", "12/14/26 01:00:00", seq),
          row("Prerun Only", "Done", "12/14/26 01:10:00"),
          row("Inject Samples and Run ( Raw & ESD )", "Sent", "12/14/26 01:20:00", seq)},
         "Prerun Only",
         FALSE,
         FALSE,
         "",
         false},
        {"another application's rows are skipped",
         {row("Store Capillaries", "Sent", "12/14/26 01:00:00", seq), row("Store Capillaries", "Done", "   "),
          row("Prerun Only", "Sent", "12/14/26 02:00:00", "Genotyping"), row("Prerun Only", "Done", "   ")},
         "Store Capillaries",
         FALSE,
         FALSE,
         "",
         false},
        {"a done time that does not parse",
         {row("Matrix Fill and Prerun", "Sent", "12/14/26 01:00:00", seq),
          row("Matrix Fill and Prerun", "Done", "99/99/99 99:99:99")},
         "Matrix Fill and Prerun",
         TRUE,
         FALSE,
         "Matrix Fill and Prerun",
         false},
        {"a task between keeps the wait",
         {row("Prerun Only", "Sent", "12/14/26 01:00:00", seq),
          row("Prerun Only", "Done", "12/14/26 01:10:00"),
          row("Store Capillaries", "Sent", "12/14/26 01:20:00", seq),
          row("Store Capillaries", "Done", "   ")},
         "Store Capillaries",
         TRUE,
         FALSE,
         "Prerun Only",
         true},
        {"the injection reduced",
         {row("Inject Samples and Run ( Raw )", "Sent", "   ", seq), row("x", "Done", "   ")},
         "Inject Samples and Run",
         FALSE,
         FALSE,
         "",
         false},
        {"nothing saved", {}, "", FALSE, FALSE, "", false},
    };
    for (const Case& c : cases) {
        CActivityHistory log;
        CHistoryState state;
        ASSERT_TRUE(log.LoadHistory(tavik::kStr51400, &c.rows, seq, state)) << c.what;
        // Rows of another application still appear in the list; they are left out of the state
        // alone.
        EXPECT_EQ(log.GetItemCount(), int(c.rows.size())) << c.what;
        // The name loses its bracketed part: "Inject Samples and Run ( Raw )" followed by a Done
        // row for "x" gives "Inject Samples and Run".
        EXPECT_EQ(state.lastCompleted, c.lastCompleted) << c.what;
        EXPECT_EQ(state.waiting, c.waiting) << c.what;
        EXPECT_EQ(state.expired, c.expired) << c.what;
        EXPECT_EQ(state.waitedFor, c.waitedFor) << c.what;
        // A Done time of 99/99/99 99:99:99 cannot be converted, so that case waits without an end.
        // Code that reads endTime must test it even when waiting is TRUE.
        EXPECT_EQ(state.endTime.has_value(), c.hasEnd) << c.what;
    }
    CActivityHistory log;
    CHistoryState state;
    const std::vector<std::string> waiting = cases[0].rows;
    ASSERT_TRUE(log.LoadHistory(tavik::kStr51400, &waiting, seq, state));
    EXPECT_EQ(state.endTime, localTime(2026, 12, 14, 1, 10, 0)) << "the end is the Done row's time";

    // One row of bare separators fails the whole load, although the row before it is good.
    const std::vector<std::string> broken = {row("Prerun Only", "Sent", "   ", seq), "|||"};
    EXPECT_FALSE(log.LoadHistory(tavik::kStr51400, &broken, seq, state));
}

TEST(ActivityHistory, PythonsConfigParserReadsTheSavedRows)
{
    testkit::TempRoot root;
    CTavikDoc doc;
    // The path ends in a slash because the file name is appended to it directly, as in the command
    // line below.
    doc.m_csDataSystemPath = root.path().string() + "/";
    CActivityHistory log;
    log.SetColumns(tavik::kStr51400);
    const std::time_t when = localTime(2026, 12, 14, 1, 2, 3);
    ASSERT_TRUE(
        log.AppendRow(CActivityHistory::FormatActivity("Sent", TRUE, "Prerun Only", "", "", when, "Seq")));
    ASSERT_TRUE(
        log.AppendRow(CActivityHistory::FormatActivity("Done", TRUE, "Prerun Only", "", "", when, "Seq")));
    // SaveHistoryList is not given the log; it gets the rows through the views, so they are copied
    // there first.
    FakeViews views;
    for (int i = 0; i < log.GetItemCount(); ++i)
        views.log.push_back(log.GetRowText(i));
    CTavikDoc::SetViews(&views);
    ASSERT_TRUE(doc.SaveHistoryList());
    // The views are reached through a static setter but live on this test's stack, so they are
    // detached once the save is done.
    CTavikDoc::SetViews(nullptr);

    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts. Without interpolation=None a percent sign in a row would be taken as a
    // reference, and optionxform=str stops the parser from lowercasing the keys.
    std::ofstream(root.path() / "read.py") << "import configparser,sys\n"
                                              "c=configparser.ConfigParser(interpolation=None)\n"
                                              "c.optionxform=str\n"
                                              "c.read(sys.argv[1])\n"
                                              "for k,v in c.items('History List'): print(k+'='+v)\n";
    std::string out;
    ASSERT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + (root.path() / "read.py").string() +
                                   " " + doc.m_csDataSystemPath + "Tavik.ini",
                               &out),
              0);
    // The row keys count from 0. The parser splits at the first "=", so the colons of the time
    // stay in the value. The Done row ends in a separator because GetRowText also writes its empty
    // sixth column.
    EXPECT_EQ(out, "number of items=2\n"
                   "0=|Prerun Only| | |Sent|12/14/26 01:02:03|Seq\n"
                   "1=|Prerun Only| | |Done|12/14/26 01:02:03|\n");
}

} // namespace
