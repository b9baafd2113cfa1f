// RunTimePanesTest.cpp -- the status bar's run-time texts, run-length changes and their command
// lines, the sample-data view's reading cells, the focus position, and the electropherogram's
// stored intensity range.
#include <tavikcore/ElectropherogramRange.h>
#include <tavikcore/RunTimePanes.h>

#include <os/Profile.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

TEST(RunTimePanes, PaneTextsKeepThreeMinuteDigits)
{
    // Minutes fill three digits and seconds two, so a pane text keeps its width. The full run text
    // has no seconds, and its calls pass -1 for them.
    EXPECT_EQ(FormatPaneTime(kElapsedPaneText, 7, 5), "Run time: 007min:05sec");
    EXPECT_EQ(FormatPaneTime(kFullRunPaneText, 60, -1), "Full Run Time: 060 min");
    EXPECT_EQ(FormatPaneTime(kFullRunPaneText, 1234, -1), "Full Run Time: 234 min")
        << "the last three digits";
    EXPECT_EQ(ParseFullRunTime("Full Run Time: 095 min"), 95);
    // Parsing reverses the format; a text without digits gives 0 rather than an error.
    EXPECT_EQ(ParseFullRunTime("Full Run Time: "), 0);
}

TEST(RunTimePanes, ReadingCellsLeaveMissingValuesEmpty)
{
    // The value -1000 stands for no temperature and is compared exactly, while other values are
    // rounded to two decimals. For readings the mark is all bits set.
    EXPECT_EQ(FormatTemperature(-1000.0), "");
    EXPECT_EQ(FormatTemperature(-1000.5), "-1000.50") << "only exactly -1000 means no reading";
    EXPECT_EQ(FormatTemperature(36.456), "36.46");
    EXPECT_EQ(FormatReading(0xFFFFFFFFu), "");
    EXPECT_EQ(FormatReading(650), "650");
    EXPECT_STREQ(DisplayStateText(53000), "No running samples.");
    EXPECT_STREQ(DisplayStateText(53002), "Waiting for start of scanning...");
    EXPECT_STREQ(DisplayStateText(53001),
                 "Select the desired capillary by clicking one of the buttons above.");
}

TEST(RunTimePanes, StatusBarRunLengthChange)
{
    struct Case {
        int current, added;
        long long elapsedSeconds;
        int maxRunTime;
        int newRunTime, delta;
    };
    // A change is added to the current run time and then held within limits, and the delta is
    // worked out from the held value. 60 + 15 gives 75; 60 - 58 gives 2, but 1270 / 60 raises it
    // to 21, so the delta is -39 and not -58. With no time gone the lower limit is 70 / 60 = 1.
    const Case cases[] = {
        {60, 15, 600, 120, 75, 15},
        {60, -58, 1200, 120, 21, -39}, // ends no sooner than 70 s from now: (1200 + 70) / 60
        {60, 100, 0, 120, 120, 60}, // at most the maximum run time
        {60, -100, 0, 120, 1, -59},
    };
    for (const Case& c : cases) {
        const CRunLengthChange change =
            ComputeRunLengthChange(c.current, c.added, c.elapsedSeconds, c.maxRunTime);
        EXPECT_EQ(change.nNewRunTime, c.newRunTime) << c.added;
        EXPECT_EQ(change.nDelta, c.delta) << c.added;
    }
    EXPECT_EQ(RunLengthCommand(-39), "RunLength mins -39");
    // 75 minutes less 600 seconds leaves 65, and the command adds just under a quarter of a
    // minute. The digits are compared as text, so a change in the order or precision of the
    // arithmetic can break this.
    EXPECT_EQ(PauseCommand(75, 600), "Pause=65.249999");
}

TEST(RunTimePanes, RunLengthDialogBounds)
{
    // 30 of 60 minutes gone: cut by at most 30; a change below 1 minute gives 1.
    const CRunLengthBounds bounds = RunLengthBounds(30, 60, 120);
    EXPECT_EQ(bounds.nMin, -30);
    EXPECT_EQ(bounds.nMax, 60);
    EXPECT_EQ(RunLengthNewTime(60, -30), 30);
    EXPECT_EQ(RunLengthNewTime(60, -60), 1);
    // 70 minutes are gone of a 60 minute run and the maximum is 50, so neither a cut nor an
    // extension is left: both bounds stop at 0 instead of changing sign.
    const CRunLengthBounds late = RunLengthBounds(70, 60, 50);
    EXPECT_EQ(late.nMin, 0);
    EXPECT_EQ(late.nMax, 0);
}

TEST(RunTimePanes, FocusPosition)
{
    // The position is the product of both numbers, 3 * 5 = 15. On type 2 it is halved after the
    // offset is made even: 5 becomes 6, and 3 * 6 / 2 = 9.
    EXPECT_EQ(FocusPosition(3, 0, 0), 0);
    EXPECT_EQ(FocusPosition(3, 5, 0), 15);
    EXPECT_EQ(FocusPosition(3, 5, 2), 9) << "an odd offset is rounded up on instrument type 2";
    EXPECT_EQ(FocusPosition(3, 4, 2), 6);
}

TEST(ElectropherogramRange, LoadsOnlyACompleteRecord)
{
    testkit::TempRoot root;
    const std::string file = (root / "Preferences.ini").string();
    const char* section = "Electropherogram Ranges";

    CElectropherogramRange range;
    range.Load(file);
    EXPECT_EQ(range.m_nMaximum, 4000u);
    EXPECT_TRUE(range.m_bAutoscale);

    // Key 0 holds autoscale, key 1 the maximum and key 2 the minimum. With one of them absent, the
    // stored 0 and 9000 are ignored as well.
    WritePrivateProfileString(section, "0", "0", file.c_str());
    WritePrivateProfileString(section, "1", "9000", file.c_str());
    range.Load(file);
    EXPECT_TRUE(range.m_bAutoscale) << "keys 0 and 1 alone keep the defaults";
    EXPECT_EQ(range.m_nMaximum, 4000u);
    EXPECT_EQ(range.m_nMinimum, 0u);

    // Blanks around the number are accepted. 70000 is held to 65534, which leaves room for a
    // maximum above it, and the stored 9000 is then raised to 65535.
    WritePrivateProfileString(section, "2", " 70000 ", file.c_str());
    range.Load(file);
    EXPECT_FALSE(range.m_bAutoscale);
    EXPECT_EQ(range.m_nMinimum, 65534u);
    EXPECT_EQ(range.m_nMaximum, 65535u);

    // A negative minimum becomes 0, and a maximum of 0 would leave an empty range, so it becomes
    // 1.
    WritePrivateProfileString(section, "2", "-7", file.c_str());
    WritePrivateProfileString(section, "1", "0", file.c_str());
    range.Load(file);
    EXPECT_EQ(range.m_nMinimum, 0u);
    EXPECT_EQ(range.m_nMaximum, 1u) << "raised above the minimum";

    range.m_nMaximum = 5000;
    range.m_nMinimum = 100;
    range.m_bAutoscale = TRUE;
    ASSERT_TRUE(range.Save(file));
    // A fresh object starts from the defaults, so the 5000 and 100 found here must have come from
    // the file.
    CElectropherogramRange reread;
    reread.Load(file);
    EXPECT_EQ(reread.m_nMaximum, 5000u);
    EXPECT_EQ(reread.m_nMinimum, 100u);
    EXPECT_TRUE(reread.m_bAutoscale);
}

} // namespace

TEST(StatusPanes, ValueRangeDateAndTimeTexts)
{
    // The kind tells how the untyped pointer is read: 1 takes two ints, with -1 shown as N/A, and
    // 2 takes two floats. Kind 3 needs no values. For 0 and 4 the call returns false and must
    // leave the caller's text alone.
    const int ints[] = {5, -1};
    const int both[] = {2, 1000};
    const float floats[] = {1.5f, 20.0f};
    struct Case {
        int kind;
        const void* values;
        bool shown;
        const char* text;
    } cases[] = {
        {1, ints, true, " 5 - N/A"},       {1, both, true, " 2 - 1000"},  {2, floats, true, " 1.50 - 20.00"},
        {3, nullptr, true, "Value Range"}, {4, ints, false, "unchanged"}, {0, ints, false, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string text = "unchanged";
        EXPECT_EQ(FormatValueRange(c.kind, c.values, text), c.shown);
        EXPECT_EQ(text, c.text);
    }

    std::tm at{};
    // std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
    at.tm_year = 126;
    at.tm_mon = 11;
    at.tm_mday = 4;
    at.tm_hour = 13;
    at.tm_min = 5;
    EXPECT_EQ(FormatDatePane(at), "12/04/26");
    EXPECT_EQ(FormatTimePane(at), "01:05  PM ");
    // Midnight is the edge case of the 12-hour clock: hour 0 must read 12 AM, not 00.
    at.tm_hour = 0;
    EXPECT_EQ(FormatTimePane(at), "12:05  AM ");
    at.tm_hour = 11;
    at.tm_min = 59;
    EXPECT_EQ(FormatTimePane(at), "11:59  AM ");
}
