// SclScriptFileTest.cpp -- macro and script files named on a line: look-up, step layout and limits.
#include "SclTestUtil.h"

#include <os/Registry.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace scltest;

namespace {

// SetUp stores SclPath under this key and MissingFolderSetting deletes it there, so both have to
// use the same one.
constexpr const char* kCorvexKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex";

class SclScriptFile : public ::testing::Test {
protected:
    // The registry value and m_folder must name the same place: C:\Corvex\Scl is
    // drive_c/Corvex/Scl under the root. If the value cannot be stored, the ASSERT keeps the test
    // body from running.
    void SetUp() override
    {
        // Stored as the instrument PC would hold it: a drive path, mapped under the root.
        ASSERT_TRUE(os::Registry::setString(kCorvexKey, "SclPath", "C:\\Corvex\\Scl"));
        m_folder = m_root / "drive_c/Corvex/Scl";
        std::filesystem::create_directories(m_folder);
    }
    // The name may include a subfolder, but the test has to create that folder first, as it does
    // for sub/inner.scl. Line ends are up to the caller.
    void write(const std::string& name, const std::string& text)
    {
        testkit::writeFile(m_folder / name, text);
    }

    // Repeats the line n times, each with its own line feed, so the file holds n lines and no
    // blank one at the end.
    static std::string lines(int n, const char* line)
    {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += std::string(line) + "\n";
        return text;
    }

    testkit::TempRoot m_root;
    std::filesystem::path m_folder;
};

// Start of step i behind the 32-byte header; its second half begins 36 bytes later. Step 12 runs
// from byte 896 up to 968.
const std::uint8_t* step(const Area& a, int i)
{
    return a.data() + 32 + 72 * i;
}

TEST_F(SclScriptFile, MacroFillsOneStepPerLineAfterTheHeader)
{
    // Six lines map to steps 0 to 5 by their position in the file, whether or not they produce a
    // command.
    write("prep.scl", "HV 5000\nCATSTAGE RAISE TANK\n# comment\nSTARTSCAN\nMACRO X\nTIMER DOWN 90\n");
    Area a{};
    a[4] = 0x77; // the header belongs to the caller
    int id = 0;
    // The MACRO form prints the path it parses, so the output is captured here and compared below.
    testing::internal::CaptureStdout();
    int rc = ParseSCL("macro Prep", &id, a.data(), nullptr);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(id, 22);
    EXPECT_EQ(printed, "FillSCLMacro:  Parse " + (m_folder / "prep.scl").string() + ".\n");
    EXPECT_EQ(a[4], 0x77);
    EXPECT_EQ(le16(step(a, 0)), 45u);
    EXPECT_EQ(be16(step(a, 0) + 5), 5000u);
    EXPECT_EQ(le16(step(a, 0) + 36), 6u);
    EXPECT_EQ(le16(step(a, 1)), 51u);
    EXPECT_EQ(le16(step(a, 1) + 38), 45u);
    // Comment, keyword without a parser and an inner MACRO line each take a step and leave it alone.
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(le16(step(a, i)), 0u) << i;
    // TIMER is the sixth line and still lands in step 5, because the lines before it keep their
    // places. Its wait word is 90 + 3 = 93.
    EXPECT_EQ(le16(step(a, 5)), 51u);
    EXPECT_EQ(le16(step(a, 5) + 38), 93u);
}

TEST_F(SclScriptFile, NamesAreFoundWithoutRegardToCase)
{
    write("init.scl", "HV 5000\n");
    int id = 0;
    Area a{};
    // A bare file name runs the file as a script. With an area its lines become steps; with null,
    // as in the next call, they are only checked, and the id is the same.
    EXPECT_EQ(ParseSCL("INIT", &id, a.data(), nullptr), 0);
    EXPECT_EQ(id, 26);
    EXPECT_EQ(le16(step(a, 0)), 45u);
    EXPECT_EQ(ParseSCL("Init", &id, nullptr, nullptr), 0);
    EXPECT_EQ(id, 26);
}

TEST_F(SclScriptFile, WindowsLineEndsReadAsLineFeeds)
{
    // A carriage return left on the line would become part of its last word, turning 5000 into
    // something that is not a number.
    write("crlf.scl", "HV 5000\r\nTMPR 40\r\n");
    Area a{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseSCL("MACRO CRLF", nullptr, a.data(), nullptr), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(be16(step(a, 0) + 5), 5000u);
    EXPECT_EQ(be16(step(a, 1) + 5), 4000u);
    EXPECT_EQ(ParseSCL("CRLF", nullptr, nullptr, nullptr), 0);
}

TEST_F(SclScriptFile, MoreThanThirteenStepsAreRefused)
{
    // One line more than the 13 steps allowed.
    write("long.scl", lines(14, "HV 5000"));
    Area a{};
    int id = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseSCL("MACRO LONG", &id, a.data(), nullptr), 49);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(id, 24);
    // The steps before the limit are already written when the call fails, so a nonzero result
    // means the area may be partly filled and must not be used.
    EXPECT_EQ(le16(step(a, 12)), 45u); // 13 steps were filled
    EXPECT_EQ(step(a, 12) + 72, a.data() + 968);
    // Step 13 would start at byte 968, so zeros from there on show that the extra line was not
    // written.
    EXPECT_TRUE(std::all_of(a.begin() + 968, a.end(), [](std::uint8_t b) { return b == 0; }));

    // Exactly 13 lines must still pass, which pins the limit from both sides.
    write("thirteen.scl", lines(13, "HV 5000"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseSCL("MACRO THIRTEEN", &id, a.data(), nullptr), 0);
    testing::internal::GetCapturedStdout();
    // A script file obeys the same limit when it fills steps.
    EXPECT_EQ(ParseSCL("LONG", &id, a.data(), nullptr), 49);
}

TEST_F(SclScriptFile, LinesAreCheckedAsRead)
{
    write("blank.scl", "HV 5000\n\n");
    write("indent.scl", "  HV 5000\n");
    testing::internal::CaptureStdout();
    Area a{};
    EXPECT_EQ(ParseSCL("MACRO BLANK", nullptr, a.data(), nullptr), 62);
    // For a macro the result does not depend on the output area: the empty second line is refused
    // in a mere check too.
    EXPECT_EQ(ParseSCL("MACRO BLANK", nullptr, nullptr, nullptr), 62);
    EXPECT_EQ(ParseSCL("MACRO INDENT", nullptr, nullptr, nullptr), 62);
    testing::internal::GetCapturedStdout();
    // A script checked without output area skips blank lines and leading blanks.
    EXPECT_EQ(ParseSCL("BLANK", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ParseSCL("INDENT", nullptr, nullptr, nullptr), 0);
    // Once a script fills steps it follows the strict macro rule, so the file that passed the
    // check above is refused here.
    EXPECT_EQ(ParseSCL("BLANK", nullptr, a.data(), nullptr), 62);
}

TEST_F(SclScriptFile, StepErrorsAndRefusedLinesInsideFiles)
{
    // The second line is out of range, and its own result 11 becomes the result of the whole
    // macro.
    write("bad.scl", "HV 5000\nHV 25000\n");
    write("host.scl", "HV 5000\nRUNLENGTH 30 MINS\n");
    write("fltr.scl", "FLTR1 POSA\n");
    Area a{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseSCL("MACRO BAD", nullptr, a.data(), nullptr), 11);
    // A host record is larger than a step: refused, with or without an output area.
    EXPECT_EQ(ParseSCL("MACRO HOST", nullptr, a.data(), nullptr), 56);
    EXPECT_EQ(ParseSCL("MACRO HOST", nullptr, nullptr, nullptr), 56);
    EXPECT_EQ(ParseSCL("MACRO FLTR", nullptr, a.data(), nullptr), 56);
    testing::internal::GetCapturedStdout();
    // A script is run line by line, where host lines are at home; their steps stay empty.
    EXPECT_EQ(ParseSCL("HOST", nullptr, nullptr, nullptr), 0);
    Area steps{};
    int id = 0;
    EXPECT_EQ(ParseSCL("HOST", &id, steps.data(), nullptr), 0);
    EXPECT_EQ(id, SCL_MSG_SCRIPT);
    // A filter command is a node command without a step form: checked it passes, as steps it is
    // refused like a macro's.
    write("optics.scl", "FLTR1 POSA\n");
    EXPECT_EQ(ParseSCL("OPTICS", &id, nullptr, nullptr), 0);
    EXPECT_EQ(id, SCL_MSG_SCRIPT);
    EXPECT_EQ(ParseSCL("OPTICS", &id, steps.data(), nullptr), 56);
    // The refusal also replaces the script id that the check alone had reported.
    EXPECT_EQ(id, SCL_MSG_UNKNOWN);
}

TEST_F(SclScriptFile, AStepHalfCannotHoldAMacro)
{
    // Thirteen steps need 968 bytes and a half has only 36, so the call must be refused before
    // anything is written, whether the file is named with MACRO or alone.
    write("init.scl", lines(13, "HV 5000"));
    Half first{}, second{};
    int id = 0;
    EXPECT_EQ(ParseSCL("MACRO INIT", &id, first.data(), second.data()), 56);
    EXPECT_EQ(ParseSCL("INIT", &id, first.data(), second.data()), 56);
    EXPECT_EQ(id, 24);
    EXPECT_EQ(first, Half{});
}

TEST_F(SclScriptFile, NamesCannotLeaveTheScriptFolder)
{
    // Both target files really exist, so result 35 for them comes from the name being refused and
    // not from a failed search.
    testkit::writeFile(m_root / "drive_c/Corvex/outside.scl", "HV 5000\n");
    std::filesystem::create_directories(m_folder / "sub");
    write("sub/inner.scl", "HV 5000\n");
    for (const char* line : {"MACRO ../OUTSIDE", "../OUTSIDE", "MACRO SUB/INNER", "SUB/INNER",
                             "MACRO ..\\OUTSIDE", "MACRO /ETC/PASSWD", "MACRO"}) {
        SCOPED_TRACE(line);
        int id = 0;
        EXPECT_EQ(ParseSCL(line, &id, nullptr, nullptr), 35);
        EXPECT_EQ(id, 24);
    }
    // Underscore, dollar sign, hyphen and digits are allowed in a name.
    write("ok_$-1.scl", "HV 5000\n");
    EXPECT_EQ(ParseSCL("OK_$-1", nullptr, nullptr, nullptr), 0);
}

TEST_F(SclScriptFile, MissingFolderSetting)
{
    ASSERT_TRUE(os::Registry::deleteValue(kCorvexKey, "SclPath"));
    // The file is in place, which leaves the deleted setting as the only reason for result 35.
    write("init.scl", "HV 5000\n");
    testing::internal::CaptureStdout();
    int id = 0;
    EXPECT_EQ(ParseSCL("INIT", &id, nullptr, nullptr), 35);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SCL Path not defined in the registry.\n");
    EXPECT_EQ(id, 24);
}

TEST(SclRegistrySettings, MaxTmprRaisesTheTemperatureLimit)
{
    testkit::TempRoot root;
    EXPECT_EQ(ParseSCL("TMPR 55", nullptr, nullptr, nullptr), 9);
    ASSERT_TRUE(
        os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex\\Instrument Control", "MaxTmpr", "60"));
    Area a{};
    // The maximum is looked up when a line is parsed: the value stored a moment ago already lets
    // 55 through, as 5500 hundredths.
    EXPECT_EQ(ParseSCL("TMPR 55", nullptr, a.data(), nullptr), 0);
    EXPECT_EQ(be16(&a[17]), 5500u);
    EXPECT_EQ(ParseSCL("TMPR 61", nullptr, nullptr, nullptr), 9);
    // A maximum below 17 is ignored.
    ASSERT_TRUE(
        os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex\\Instrument Control", "MaxTmpr", "10"));
    // With 10 ignored the limit is 50 again, not the 60 set before: 50 passes and 51 does not.
    EXPECT_EQ(ParseSCL("TMPR 50", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ParseSCL("TMPR 51", nullptr, nullptr, nullptr), 9);
}

} // namespace
