// RegwalkTest.cpp -- the listing of a key in a private registry, against its golden text, and the
// program's command line.
#include <regwalk/Regwalk.h>

#include <os/Registry.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

namespace regwalk {
namespace {

// These tests run regwalk's listing against a registry filled by the tests themselves, comparing
// output text and exit status. The fill() helper writes one key holding a value of each type under
// test, and both the in-process golden test and the test of the built program list that key. The
// other tests cover keys that are empty, missing or too big, bad arguments, and the usage text.
// Each test that touches the registry creates its TempRoot before the first write.
constexpr const char* kKey = "HKLM\\SOFTWARE\\Vantorel\\Test";

// The golden text lists the values in the order they are set here, so a new or moved line changes
// it too. The ASSERT macros need a void function, and a failure in one leaves only this helper,
// not the calling test.
void fill()
{
    const std::uint8_t bytes[] = {0x0d, 0xff, 0xff, 0xa1};
    ASSERT_TRUE(os::Registry::setBinary(kKey, "X", bytes));
    ASSERT_TRUE(os::Registry::setDword(kKey, "N", 12));
    ASSERT_TRUE(os::Registry::setMultiString(kKey, "M", {"one DATA", "two"}));
    ASSERT_TRUE(os::Registry::setString(kKey, "S", "DATA and DATA"));
    // An expandable string is listed as REG_SZ with %P% left as it is. The link below shows its
    // name without data, and the None value shows neither.
    ASSERT_TRUE(os::Registry::setEntry(kKey, {"E", os::RegType::ExpandString, "%P%\\DATA", 0, {}, {}}));
    ASSERT_TRUE(os::Registry::setEntry(kKey, {"L", os::RegType::Link, "\\Target", 0, {}, {}}));
    ASSERT_TRUE(os::Registry::setEntry(kKey, {"Z", os::RegType::None, "", 0, {1}, {}}));
}

TEST(Regwalk, GoldenListingAndReplacement)
{
    testkit::TempRoot root;
    fill();
    std::string out;
    EXPECT_EQ(RunRegwalk({"HKEY_LOCAL_MACHINE", "SOFTWARE\\Vantorel\\Test"}, out), 0);
    EXPECT_EQ(out, "REG_BINARY: X=0DFFFFA1\n"
                   "REG_DWORD: N=12\n"
                   "REG_MULTI_SZ: M=2\none DATA\ntwo\n\n"
                   "REG_SZ: S=DATA and DATA\n"
                   "REG_SZ: E=%P%\\DATA\n"
                   "REG_LINK: L=\n"
                   "REG_NONE: =\n");
    out.clear();
    // Lower-case "data" finds "DATA", so the search ignores case, and only the first match in a
    // string is replaced: "DATA and DATA" becomes "info and DATA".
    EXPECT_EQ(RunRegwalk({"HKEY_LOCAL_MACHINE", "SOFTWARE\\Vantorel\\Test", "data", "info"}, out), 0);
    EXPECT_NE(out.find("REG_SZ: S=info and DATA\n"), std::string::npos) << out;
    EXPECT_NE(out.find("one info\n"), std::string::npos);
    EXPECT_NE(out.find("REG_SZ: E=%P%\\info\n"), std::string::npos);
    out.clear();
    EXPECT_EQ(RunRegwalk({"HKEY_LOCAL_MACHINE", "SOFTWARE\\Vantorel\\Test", "DATA"}, out), 0);
    EXPECT_NE(out.find("REG_SZ: S= and DATA\n"), std::string::npos) << "the replacement defaults to empty";
}

TEST(Regwalk, StatusesOfEmptyMissingAndOversizedKeys)
{
    testkit::TempRoot root;
    ASSERT_TRUE(os::Registry::createKey("HKCU\\Empty"));
    ASSERT_TRUE(os::Registry::setString("HKEY_USERS\\S-1\\Big", "ok", "x"));
    ASSERT_TRUE(os::Registry::setString("HKEY_USERS\\S-1\\Big", "big", std::string(1000, 'a')));
    // An empty key succeeds with no output, while a missing one fails. The oversized row shows
    // that values listed before the failure stay in the output.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* output;
    } cases[] = {
        {{"HKEY_CURRENT_USER", "Empty"}, 0, ""},
        {{"HKEY_CURRENT_USER", "Missing"}, 1, ""},
        {{"HKEY_USERS", "S-1\\Big"}, 1, "REG_SZ: ok=x\n"}, // 1001 bytes with its end do not fit
        {{"HKEY_CLASSES_ROOT", "Nothing"}, 1, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(RunRegwalk(c.args, out), c.status) << c.args[1];
        EXPECT_EQ(out, c.output) << c.args[1];
    }
    // Handle names are case-sensitive, unlike findSubstr. A wrong handle, a lone handle and no
    // arguments all give the usage text with status 1.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"hkey_local_machine", "SOFTWARE"}, {"HKEY_LOCAL_MACHINE"}, {}}) {
        std::string out;
        EXPECT_EQ(RunRegwalk(bad, out), 1);
        EXPECT_EQ(out, UsageText());
    }
}

TEST(Regwalk, UsageText)
{
    const std::string t = UsageText();
    EXPECT_TRUE(
        t.starts_with("Syntax: Regwalk handle key [findSubstr} [ReplaceWith]\n"
                      "Where \"handle\" is either of:\n"
                      "HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, "
                      "HKEY_USERS\n"))
        << t;
    // This piece starts with the last line of the piece above, which proves that the two join
    // without a gap.
    EXPECT_NE(t.find("HKEY_USERS\nFor STRING types only: \"findSubstr\" will be replaced in the output with "
                     "\"ReplaceWith\"\n\nOutput Format Examples:\n*****************************\n"
                     "REG_BINARY: MyBinaryValue=0DFFFFA1\n"),
              std::string::npos);
    EXPECT_TRUE(t.ends_with("REG_SZ: MyString=ABC\n*****************************\n"));
}

#ifdef REGWALK_PATH
TEST(Regwalk, TheProgram)
{
    testkit::TempRoot root;
    fill();
    std::string out;
    // The single quotes keep a shell from consuming the backslash in the key.
    EXPECT_EQ(
        testkit::runTool(std::string(REGWALK_PATH) + " HKEY_LOCAL_MACHINE 'SOFTWARE\\Vantorel\\Test'", &out),
        0);
    EXPECT_TRUE(out.starts_with("REG_BINARY: X=0DFFFFA1\nREG_DWORD: N=12\n")) << out;
    EXPECT_EQ(testkit::runTool(std::string(REGWALK_PATH) + " hkey_local_machine x", &out), 1);
    EXPECT_EQ(out, UsageText());
    // The --help option is handled in main() before RunRegwalk, so only running the program
    // reaches it. The text matches that of a bad handle, but the status is 0.
    EXPECT_EQ(testkit::runTool(std::string(REGWALK_PATH) + " --help", &out), 0);
    EXPECT_EQ(out, UsageText());
}
#endif

} // namespace
} // namespace regwalk
