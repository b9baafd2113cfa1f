// CommandLineTest.cpp -- the argument splitter against the quoting rules as their users know them.
#include <os/CommandLine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Pairs a command line with the arguments it must split into; the table test runs each pair
// through the splitter. The program name follows simpler rules than the arguments: a backslash
// there never escapes a quote. A second test goes the other way, quoting values, joining them with
// blanks and splitting the line again.
struct SplitCase {
    const char* name;
    const char* line;
    Args args;
};

TEST(CommandLine, QuotingRules)
{
    const SplitCase cases[] = {
        {"blanks and tabs separate", "prog  a\tb   c ", {"prog", "a", "b", "c"}},
        {"quotes group", R"(prog "a b c" d e)", {"prog", "a b c", "d", "e"}},
        {"escaped quote and lone backslash", R"(prog "ab\"c" "\\" d)", {"prog", "ab\"c", "\\", "d"}},
        {"backslashes not before a quote stay",
         R"(prog a\\\b d"e f"g h)",
         {"prog", R"(a\\\b)", "de fg", "h"}},
        {"odd backslashes before a quote", R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
        {"even backslashes before a quote", R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
        {"doubled quote inside quotes", R"(prog a"b"" c d)", {"prog", "ab\" c d"}},
        {"doubled quote in a quoted word", R"(prog "say ""hi""" x)", {"prog", "say \"hi\"", "x"}},
        {"empty arguments", R"(prog "" a "")", {"prog", "", "a", ""}},
        {"unclosed quote runs to the end", R"(prog "a b)", {"prog", "a b"}},
        {"trailing backslashes", R"(prog a\ b\\)", {"prog", "a\\", "b\\\\"}},
        {"program keeps its backslashes",
         R"("C:\dir with blank\x.exe" y)",
         {R"(C:\dir with blank\x.exe)", "y"}},
        {"program ending in a backslash", R"("C:\dir\" y)", {R"(C:\dir\)", "y"}},
        {"program quoted in part", R"(/a"b c"d e)", {"/ab cd", "e"}},
        {"empty program", R"("" x)", {"", "x"}},
        {"only blanks", " \t ", {}},
        {"nothing", "", {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os::splitCommandLine(c.line), c.args);
    }
}

TEST(CommandLine, QuotedArgumentsComeBackWhole)
{
    const std::string values[] = {"",       "plain",  "with blank", "say \"hi\"",         "ends\\",
                                  "a\\\"b", "\\\\\"", "tab\there",  "C:\\Data\\P1Run01\\"};
    // The values follow a program name because the first word is split by other rules. Those
    // ending in a backslash matter most: left single, it would escape a closing quote.
    std::string line = "prog";
    for (const std::string& v : values) {
        line += ' ';
        line += os::quoteArgument(v);
    }
    Args expected{"prog"};
    expected.insert(expected.end(), std::begin(values), std::end(values));
    EXPECT_EQ(os::splitCommandLine(line), expected);
}

} // namespace
