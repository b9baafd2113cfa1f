// SclUtilTest.cpp -- the exported utility functions: numbers, trimming, search, instrument error texts,
// processes, system texts and the build check.
#include <sclutil/SclUtil.h>

#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// IsNumeric accepts an optional leading minus, digits and at most one point. Empty text, a lone
// minus and a lone point pass too, so callers cannot take a 1 as proof that there is a digit.
TEST(SclNumbers, IsNumericAndIsInteger)
{
    struct Case {
        const char* text;
        int numeric;
    };
    // The first element is spelled Case{...} so that the type of the list can be deduced; the
    // others may then be bare braces.
    for (Case c : {Case{"", 1},
                   {"-", 1},
                   {".", 1},
                   {"-1.5", 1},
                   {"007", 1},
                   {"5.", 1},
                   {"+5", 0},
                   {"1e5", 0},
                   {"1.2.3", 0},
                   {"5-", 0},
                   {" 1", 0},
                   {"--1", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumeric(c.text), c.numeric);
    }
    EXPECT_EQ(IsNumeric(nullptr), 0);

    // IsInteger differs from IsNumeric: empty text fails, and one letter behind a digit passes, so
    // "1a" gives 1 while "1ab" gives 0.
    for (Case c : {Case{"", 0}, {"12", 1}, {"1a", 1}, {"-7", 1}, {"a", 0}, {"1ab", 0}, {"1.5.", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsInteger(c.text), c.numeric);
    }
    EXPECT_EQ(IsInteger(nullptr), 0);
    char text[] = "1a";
    IsInteger(text);
    EXPECT_STREQ(text, "1a"); // the argument is not changed
}

TEST(SclNumbers, ConversionsAndByteOrder)
{
    // The odd start value shows whether the target was written: a refused text leaves -7, while a
    // lone minus is accepted and stores 0.
    float v = -7.0f;
    EXPECT_EQ(CStrToFloat("37.5", &v), 1);
    EXPECT_EQ(v, 37.5f);
    EXPECT_EQ(CStrToFloat("-", &v), 1);
    EXPECT_EQ(v, 0.0f);
    v = -7.0f;
    EXPECT_EQ(CStrToFloat("1e5", &v), 0);
    EXPECT_EQ(v, -7.0f);
    // 1024 characters are refused and 1023 are accepted. Only the result is checked for the
    // shorter text, since a number of that length is far beyond the range of a float.
    std::string longText(1024, '1');
    EXPECT_EQ(CStrToFloat(longText.c_str(), &v), 0);
    EXPECT_EQ(v, -7.0f);
    EXPECT_EQ(CStrToFloat(longText.substr(0, 1023).c_str(), &v), 1);

    EXPECT_EQ(ByteSwap(0x1234), 0x3412);
    // This also pins the result as unsigned: a signed 16-bit value would compare as -256.
    EXPECT_EQ(ByteSwap(0x00FF), 0xFF00);

    std::string hello = "hello";
    char buffer[16];
    // The x filling reveals a missing terminator. The count leaves the terminator out, so a count
    // of 3 writes four bytes, and a count of 10 stops at the end of the five-letter text.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CStrToMBCS(&hello, buffer, 3), 1);
    EXPECT_STREQ(buffer, "hel");
    EXPECT_EQ(CStrToMBCS(&hello, buffer, 10), 1);
    EXPECT_STREQ(buffer, "hello");
}

TEST(SclStrings, TrimLeadingSpaceTabs)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A comma, equals sign or quote is dropped only behind a leading blank: " ,=\"'HV 1" loses its
    // first five characters, while ",HV" keeps its comma. Text made only of blanks, tabs and line
    // feeds becomes empty.
    for (Case c : {Case{"\tHV 5000", "HV 5000"},
                   {"HV 5000", "HV 5000"},
                   {" \t \n", ""},
                   {" ,=\"'HV 1", "HV 1"},
                   {",HV", ",HV"},
                   {"\nX", "X"},
                   {"", ""}}) {
        SCOPED_TRACE(c.in);
        std::string line = c.in;
        // The text is trimmed in place. The pushed terminator counts as part of the string, so the
        // function may move it without writing beyond the string's size.
        line.push_back('\0');
        TrimLeadingSpaceTabs(line.data());
        EXPECT_STREQ(line.c_str(), c.out);
    }
}

TEST(SclStrings, GetStrPos)
{
    EXPECT_EQ(GetStrPos("Hello World", "WORLD"), 6);
    EXPECT_EQ(GetStrPos("Hello World", "hello"), 0);
    EXPECT_EQ(GetStrPos("Hello World", "planet"), -1);
    std::string text(1030, 'a');
    // x, y and z land at 1022, 1023 and 1024. The searched part ends with index 1023, so "xy" just
    // fits and "xyz" misses its last letter.
    text.replace(1022, 3, "xyz");
    EXPECT_EQ(GetStrPos(text.c_str(), "xy"), 1022);
    EXPECT_EQ(GetStrPos(text.c_str(), "xyz"), -1); // only the first 1024 characters are searched
}

TEST(SclInstrumentErrors, ESCErrCodeFollowsTheBitOrder)
{
    struct Case {
        int offset;
        std::uint8_t value;
        int code;
    };
    // Value 4 in a board's byte gives that board's code, 0 to 8. Other bytes need particular
    // values: 1 at byte 41 gives 10 but 3 does not, and 34 at byte 42 gives 9 but 2 does not. Code
    // 13 means that no error was recognised.
    const Case cases[] = {{34, 4, 0},  {36, 4, 1},  {32, 4, 2},  {33, 4, 3},  {37, 4, 4},  {39, 4, 5},
                          {68, 4, 6},  {38, 4, 7},  {35, 4, 8},  {43, 1, 11}, {41, 1, 10}, {41, 3, 13},
                          {42, 34, 9}, {42, 2, 13}, {43, 4, 12}, {43, 8, 12}, {34, 3, 13}};
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: offset 34 with value 4 shows
        // as 34004.
        SCOPED_TRACE(c.offset * 1000 + c.value);
        std::array<std::uint8_t, 100> r{};
        r[24] = 14;
        r[static_cast<std::size_t>(c.offset)] = c.value;
        EXPECT_EQ(ESCErrCode(r.data()), c.code);
    }
    // Priority: a board error wins over a lowered stage.
    std::array<std::uint8_t, 100> r{};
    // Byte 24 marks the kind of response. Both 10 and 14 let the error bytes count, while 12 below
    // makes the same bytes be ignored.
    r[24] = 10;
    r[42] = 34;
    r[38] = 4;
    EXPECT_EQ(ESCErrCode(r.data()), 7);
    r[24] = 12; // not a response that carries error bits
    EXPECT_EQ(ESCErrCode(r.data()), 13);
    EXPECT_EQ(ESCErrCode(nullptr), 13);
}

TEST(SclInstrumentErrors, ESCErrMsg)
{
    std::array<std::uint8_t, 100> r{};
    r[24] = 14;
    // The response holds no error yet, so the text can only come from the code passed in.
    int code = 3;
    EXPECT_STREQ(ESCErrMsg(r.data(), &code), "EPHV board error.");
    EXPECT_STREQ(ESCErrMsg(nullptr, &code), "EPHV board error.");
    // With neither a code nor an error in the response there is no text, and callers must expect
    // null.
    EXPECT_EQ(ESCErrMsg(r.data(), nullptr), nullptr);
    r[43] = 1;
    EXPECT_STREQ(ESCErrMsg(r.data(), nullptr), "Filter Door Is Open.");
    // Code 13 stands for no known error, so the text is taken from the response instead.
    code = 13;
    EXPECT_STREQ(ESCErrMsg(r.data(), &code), "Filter Door Is Open.");
    code = 12;
    EXPECT_STREQ(ESCErrMsg(nullptr, &code), "Service Door Is Open.");
}

TEST(SclInstrumentErrors, NodeError)
{
    std::vector<std::uint8_t> status(800, 0);
    int board = -1;
    // One count is 4.77 psi: 200 gives 954, 250 gives 1192.50 and 100 gives 477.00.
    status[788] = 200; // 954 psi: in range
    EXPECT_EQ(NodeError(status.data(), &board), nullptr);
    // Without an error the board number is not written, so it still holds the start value.
    EXPECT_EQ(board, -1);
    status[784] = 0x20;
    EXPECT_STREQ(NodeError(status.data(), &board), "Low Pressure too low.");
    EXPECT_EQ(board, 0);
    // The low-pressure bit is still set, but the high pressure is reported first.
    status[788] = 250;
    EXPECT_STREQ(NodeError(status.data(), &board), "High Pressure (1192.50 psi) too high.");
    status[788] = 100;
    EXPECT_STREQ(NodeError(status.data(), nullptr), "High Pressure (477.00 psi) too low.");
    // Bytes 644 to 652 belong to nine boards in the order of the names expected below, so byte 651
    // is Scan. Board errors come before both pressure errors, which are still present here, and
    // set the board number to 1 instead of 0.
    status[644] = 1;
    status[651] = 4;
    EXPECT_STREQ(NodeError(status.data(), &board), "Adaq Scan");
    EXPECT_EQ(board, 1);
    for (int i = 0; i < 9; ++i)
        status[644 + static_cast<std::size_t>(i)] = 5;
    EXPECT_STREQ(NodeError(status.data(), &board), "Adaq Beam CMon Ephv Fltr Intc PDio Scan Tmpr");
}

TEST(SclSystem, ErrorTexts)
{
    char buffer[128];
    errno = ENOENT;
    EXPECT_STREQ(GetLastErrorText(buffer, sizeof buffer), "No such file or directory (0x2)");
    errno = ENOENT;
    // Ten bytes hold nine characters and the terminator.
    GetLastErrorText(buffer, 10);
    EXPECT_STREQ(buffer, "No such f"); // no room for the code

    testing::internal::CaptureStdout();
    // errno is set after the capture has started, because starting it may itself change errno.
    errno = ENOENT;
    int n = ErrorOut("Unable to open");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Unable to open - No such file or directory");
    // The result is the number of characters printed, and no line feed is added.
    EXPECT_EQ(n, static_cast<int>(printed.size()));
}

TEST(SclSystem, FreeDiskSpaceNeedsADriveRoot)
{
    testkit::TempRoot root;
    unsigned long bytes = 77;
    // A drive without its backslash is refused, and the start value 77 shows that the byte count
    // is set to 0 in that case.
    EXPECT_EQ(FreeDiskSpace("D:", &bytes), 0);
    EXPECT_EQ(bytes, 0u);
    std::filesystem::create_directories(root / "drive_c");
    // Only the drive has to exist: the Corvex folder was never created under it.
    EXPECT_EQ(FreeDiskSpace("C:\\Corvex", &bytes), 1);
    EXPECT_GT(bytes, 0u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(FreeDiskSpace("Q:\\", &bytes), 0); // no such drive under the root
    // Only the start of the message is compared, since the rest is the system's own error text.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Fail calling GetDiskFreeSpace - ", 0), 0u);
}

TEST(SclSystem, AccountAndComputerNames)
{
    std::string user, machine;
    GetCurrentUser(&user);
    GetMachineName(&machine);
    EXPECT_FALSE(user.empty());
    // The names depend on the machine running the test, so only their limits can be checked.
    EXPECT_LE(user.size(), 20u);
    EXPECT_FALSE(machine.empty());
}

TEST(SclSystem, SpawnProcessAndExitCode)
{
    // The program path is passed separately, so the first word, sh, is only the name the process
    // sees as its own. The quoted part must arrive as a single argument for the exit code to be 3.
    char commandLine[] = "sh -c \"exit 3\"";
    SclProcess p = SpawnProcess("/bin/sh", "", commandLine);
    ASSERT_GT(p, 0);
    unsigned long code = 99;
    EXPECT_EQ(GetProcessExitCode(p, &code, 5), 1);
    EXPECT_EQ(code, 3u);

    // The command line is an argument vector, never a shell command.
    testkit::TempRoot root;
    std::filesystem::path marker = root / "marker";
    // A shell would run the part behind the semicolon and create the marker file; echo merely
    // prints it.
    std::string text = "echo x; touch " + marker.string();
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    p = SpawnProcess("/bin/echo", "", line.data());
    ASSERT_GT(p, 0);
    EXPECT_EQ(GetProcessExitCode(p, &code, 5), 1);
    // This check is meaningful only after the exit code has been read, as the process has ended by
    // then.
    EXPECT_FALSE(std::filesystem::exists(marker));

    testing::internal::CaptureStdout();
    char empty[] = "";
    EXPECT_EQ(SpawnProcess("/no/such/program", "", empty), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Unable to start Dataharbor - ", 0), 0u);
    // The -1 of a failed start can be passed on and gives 0, not an exit code.
    EXPECT_EQ(GetProcessExitCode(-1, &code, 5), 0);
}

TEST(SclBuildCheck, ThisIsThe96CapillaryBuild)
{
    std::vector<std::string> shown;
    // The handler collects the text and answers OK, so the test can run without anyone to close a
    // box.
    auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        shown.emplace_back(text);
        return IDOK;
    });
    EXPECT_TRUE(Is_384_Sclutil_DLL(false));
    EXPECT_TRUE(shown.empty());
    // Asking for the other build returns false and shows one message, while the matching question
    // above stays silent.
    EXPECT_FALSE(Is_384_Sclutil_DLL(true));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Instrument Type conflict with Sclutil.dll !");
    // The handler refers to the local list, so the previous one must be back before that list is
    // destroyed.
    ui::setMessageBoxHandler(previous);
}

} // namespace
