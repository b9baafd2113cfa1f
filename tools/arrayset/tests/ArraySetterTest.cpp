// ArraySetterTest.cpp -- the array-count dialogue in a private installation, driven by a scripted
// console, and the program itself on a pipe in an installation the instrument simulator set up.
#include <arrayset/ArraySetter.h>

#include <os/Registry.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <deque>

namespace arrayset {
namespace {

// Must stay equal to the key RunArrayset reads; that constant sits in an unnamed namespace of
// ArraySetter.cpp, so it is repeated here.
constexpr const char* kKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex";

// Plays a fixed list of answers to RunArrayset and records all it writes, along with how often it
// dropped type-ahead and waited for a key.
class ScriptedConsole : public Console {
public:
    explicit ScriptedConsole(std::deque<std::string> lines) : m_lines(std::move(lines)) { }
    void write(std::string_view text) override { output += text; }
    void discardTypeAhead() override { ++discards; }
    // Hands out the answers in order and then reports the end of input, so a dialogue that keeps
    // asking still ends. A line is returned whole, however long it is.
    std::optional<std::string> readLine() override
    {
        if (m_lines.empty())
            return std::nullopt;
        std::string line = m_lines.front();
        m_lines.pop_front();
        return line;
    }
    void waitForKey() override { ++keys; }
    std::string output;
    int discards = 0;
    int keys = 0;

private:
    std::deque<std::string> m_lines;
};

// Gives each test a private installation. Tests call install() first, run the dialogue on a
// ScriptedConsole, then read the INI file back with ini().
class Arrayset : public ::testing::Test {
protected:
    // An installation with its data folder, revision and instrument type.
    void install(const std::string& revision, const char* instrumentType, const std::string& section)
    {
        const auto folder = root / "DataSystem";
        // Existing folders are no error here, so a test may call install() several times to
        // replace the files.
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(os::Registry::setString(kKey, "Revision", revision));
        ASSERT_TRUE(os::Registry::setString(kKey, "DataSystemPath", folder.string()));
        // A null type writes no Preferences.ini, and RunArrayset then reads the type as -1. A file
        // left by an earlier install() in the same test would stay.
        if (instrumentType)
            testkit::writeFile(folder / "Preferences.ini",
                               std::string("[Global Parameters]\r\nInstrument Type=") + instrumentType +
                                   "\r\n");
        // The sections before and after [Arrays] are there to show that a write leaves its
        // neighbours alone.
        testkit::writeFile(folder / "Corvex.ini",
                           "[Other]\r\nA=1\r\n[Arrays]\r\n" + section + "[Last]\r\nB=2\r\n");
    }
    std::string ini() const { return testkit::readFile(root / "DataSystem" / "Corvex.ini"); }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own root.
    testkit::TempRoot root;
};

TEST(ArraysetRules, RevisionsCompareAsNumbers)
{
    // "2.10" passes because its minor part is 10, not a decimal fraction. "3" passes on the major
    // number alone, while "2" counts as 2.0 and fails.
    const struct {
        const char* revision;
        bool passes;
    } cases[] = {{"2.4", true}, {"2.10", true}, {"3.0", true}, {"3", true},  {"2.3", false},
                 {"2", false},  {"1.9", false}, {"", false},   {"x", false}, {"10.0", true}};
    for (const auto& c : cases)
        EXPECT_EQ(RevisionAtLeast(c.revision, 2, 4), c.passes) << c.revision;
}

TEST(ArraysetRules, OnlyTheCountLineIsReplaced)
{
    // The lower-case name still matches and is rewritten in capitals. "Bank=1" has no tab, so the
    // whole line is its first field and it is kept.
    const std::vector<std::string> lines = {"Bank=1", "installed arrays\t4", "Other\tx"};
    EXPECT_EQ(SetInstalledArrays(lines, 2),
              (std::vector<std::string>{"Bank=1", "INSTALLED ARRAYS\t2", "Other\tx"}));
    // With no line to replace, the count goes first, where RunArrayset looks for the current
    // value.
    EXPECT_EQ(SetInstalledArrays({"Bank=1"}, 5), (std::vector<std::string>{"INSTALLED ARRAYS\t5", "Bank=1"}));
}

TEST_F(Arrayset, ARefusedEntryAsksAgainAndTheValueIsWritten)
{
    install("2.10", "48", "INSTALLED ARRAYS\t4\r\nComment line\r\n");
    // Type 48 allows 1 to 3: 5 is too large, 0 too small and "abc" converts to 0, so only the
    // fourth answer ends the loop. Hence the four prompts expected below.
    ScriptedConsole console({"5", "0", "abc", "3"});
    EXPECT_EQ(RunArrayset(console), 0);
    const std::string prompt = "Enter new number between 1 and 3: ";
    // RunArrayset joins the folder and the file name with a backslash, so the expected text does
    // the same instead of using the path operator.
    const std::string path = (root / "DataSystem").string() + "\\Corvex.ini";
    EXPECT_EQ(console.output, "*****************************************************\n"
                              "This program sets the \"INSTALLED ARRAYS\" field in the\n\"" +
                                  path +
                                  "\"\n"
                                  "Currently it equals to 4\n"
                                  "*****************************************************\n\n" +
                                  prompt + prompt + prompt + prompt + "OK\nPress any key to continue\n\r");
    // Type-ahead is dropped once, before the first prompt, and not again when an answer is
    // refused.
    EXPECT_EQ(console.discards, 1);
    EXPECT_EQ(console.keys, 1);
    const std::string text = ini();
    EXPECT_NE(text.find("[Arrays]\r\nINSTALLED ARRAYS\t3\r\nComment line\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Other]\r\nA=1\r\n"), std::string::npos) << "other sections stay";
    EXPECT_NE(text.find("[Last]\r\nB=2\r\n"), std::string::npos);
}

TEST_F(Arrayset, RefusalsEndWithStatusOne)
{
    // The revision is checked before the type, so 2.3 is refused although type 96 is supported. In
    // the second case the revision passes and 24 is refused, being neither 48, 96 nor the -1 of a
    // missing entry.
    const struct {
        const char* revision;
        const char* type;
        const char* expected;
    } cases[] = {
        {"2.3", "96",
         "Detected: Corvex DNA Analysis System version 2.3\nRequired: version 2.4 or later!\n\n"},
        {"3.0", "24", "This instrument does not support flexible number of Arrays !!!\n"},
    };
    for (const auto& c : cases) {
        install(c.revision, c.type, "INSTALLED ARRAYS\t2\r\n");
        const std::string before = ini();
        // A valid answer is waiting, so the exact output and the unchanged file show that the
        // refusal came before any prompt.
        ScriptedConsole console({"1"});
        EXPECT_EQ(RunArrayset(console), 1) << c.revision;
        EXPECT_EQ(console.output, std::string(c.expected) + "Press any key to continue\n\r");
        EXPECT_EQ(ini(), before);
    }
    // The key's existence is the first check, so the INI files still on disk make no difference.
    os::Registry::deleteKey(kKey);
    ScriptedConsole console({"1"});
    EXPECT_EQ(RunArrayset(console), 1);
    EXPECT_EQ(console.output, "Corvex DNA Analysis System not installed!\n\nPress any key to continue\n\r");
}

TEST_F(Arrayset, CurrentValueLimitsAndEndOfInput)
{
    // No preferences file: up to 6; an empty section is not set; input ends before a valid number.
    install("2.4", nullptr, "");
    // 7 is above the limit of 6, so the prompt appears twice; the second read meets the end of
    // input, and the closing message follows directly.
    ScriptedConsole console({"7"});
    EXPECT_EQ(RunArrayset(console), 1);
    EXPECT_NE(console.output.find("Currently it is not set (default is 6)\n"), std::string::npos);
    EXPECT_NE(
        console.output.find("Enter new number between 1 and 6: Enter new number between 1 and 6: Press"),
        std::string::npos);
    EXPECT_EQ(ini().find("INSTALLED"), std::string::npos) << "nothing written";

    // A section too long for the reading buffer cannot be read.
    std::string big;
    // Each entry takes 17 or 18 characters with its terminator, 1790 in all, against a buffer of
    // 1000. The read then returns 998, the size less two, which RunArrayset takes as a section cut
    // short.
    for (int i = 0; i < 100; ++i)
        big += "Line" + std::to_string(i) + "=0123456789\r\n";
    install("2.4", "96", big);
    ScriptedConsole second({"2"});
    EXPECT_EQ(RunArrayset(second), 1);
    EXPECT_NE(second.output.find("Could not read from the file: \""), std::string::npos);

    // A line longer than the longest taken is no answer: nothing is written.
    install("2.4", "96", "INSTALLED ARRAYS\t2\r\n");
    // One character over the limit is what a real console returns for an overlong line.
    // RunArrayset tests the length before it converts the text, so the leading 3 is never taken as
    // an answer.
    ScriptedConsole third({std::string(kLongestLine + 1, '3')});
    EXPECT_EQ(RunArrayset(third), 1);
    EXPECT_NE(third.output.find("The answer is longer than 4096 characters!\n\nPress any key"),
              std::string::npos)
        << third.output;
    EXPECT_NE(ini().find("INSTALLED ARRAYS\t2"), std::string::npos);

    // A data folder whose name holds a control character names no file: it is refused, escaped.
    install("2.4", "96", "INSTALLED ARRAYS\t2\r\n");
    // Replaces the path that install() has just stored. The escaped form then differs from the raw
    // path, and RunArrayset stops before it opens any file.
    ASSERT_TRUE(os::Registry::setString(kKey, "DataSystemPath", "/tmp/bad\nname"));
    ScriptedConsole fourth({"2"});
    EXPECT_EQ(RunArrayset(fourth), 1);
    EXPECT_EQ(
        fourth.output,
        "Could not read from the file: \"/tmp/bad\\nname\\Corvex.ini\"\n\nPress any key to continue\n\r");
}

#if defined(ARRAYSET_PATH) && defined(ESCSIM_PATH)
TEST_F(Arrayset, TheProgramOnAPipeInASimulatedInstallation)
{
    // The simulator must run first: it creates the installation whose data folder is read on the
    // next line, and that lookup is dereferenced without a check.
    ASSERT_EQ(testkit::runTool(std::string(ESCSIM_PATH) + " --setup >/dev/null 2>&1", nullptr), 0);
    const auto folder = std::filesystem::path(*os::Registry::getString(kKey, "DataSystemPath"));
    // Set after the simulator's own setup, so that the revision just meets the minimum and type 48
    // limits the answer to 3.
    ASSERT_TRUE(os::Registry::setString(kKey, "Revision", "2.4"));
    testkit::writeFile(folder / "Preferences.ini", "[Global Parameters]\r\nInstrument Type=48\r\n");
    std::string out;
    // 5 is refused and 3 accepted; the empty last line is there for the closing key press. On a
    // pipe no type-ahead is dropped, so all three lines reach the program.
    EXPECT_EQ(testkit::runTool("printf '5\\n3\\n\\n' | " + std::string(ARRAYSET_PATH), &out), 0);
    EXPECT_NE(out.find("Currently it equals to 6\n"), std::string::npos) << out;
    // Piped answers are not echoed, so the two prompts and the OK run together on one line.
    EXPECT_NE(out.find("Enter new number between 1 and 3: Enter new number between 1 and 3: OK\n"),
              std::string::npos)
        << out;
    EXPECT_NE(testkit::readFile(folder / "Corvex.ini").find("INSTALLED ARRAYS\t3\r\n"), std::string::npos);
    // Help is answered before the dialogue starts, so this call needs no input.
    EXPECT_EQ(testkit::runTool(std::string(ARRAYSET_PATH) + " --help", &out), 0);
    EXPECT_NE(out.find("usage: arrayset"), std::string::npos);
}
#endif

} // namespace
} // namespace arrayset
