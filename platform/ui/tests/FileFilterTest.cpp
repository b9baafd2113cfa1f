// FileFilterTest.cpp -- file-type filters as the dialogs' callers write them, and names matched
// against their patterns.
#include <ui/FileFilter.h>

#include <gtest/gtest.h>

namespace {

TEST(FileFilter, ReadsTitlesAndPatternsUpToTheClosingBars)
{
    // Titles and pattern lists alternate between single bars, and a semicolon splits a list into
    // patterns. The patterns repeated in a title's brackets are only text: the first title keeps
    // "(*.ds;*.gel)" whole, while its two patterns come from the next field.
    const auto entries = ui::parseFileFilter("ZQ Files(*.ds;*.gel)|*.ds;*.gel|Graph Files (*.gph)| *.gph|"
                                             "All Files (*.*)|*.*||");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, "ZQ Files(*.ds;*.gel)");
    EXPECT_EQ(entries[0].patterns, (std::vector<std::string>{"*.ds", "*.gel"}));
    EXPECT_EQ(entries[1].patterns, (std::vector<std::string>{"*.gph"})) << "the blank before it dropped";
    EXPECT_EQ(entries[2].patterns, (std::vector<std::string>{"*.*"}));

    // A title whose patterns never came, and an empty filter, give no entry.
    EXPECT_EQ(ui::parseFileFilter("Data Set Files (*.ds)|*.ds|Cut").size(), 1u);
    EXPECT_TRUE(ui::parseFileFilter("").empty());
    EXPECT_TRUE(ui::parseFileFilter("||").empty());
}

TEST(FileFilter, MatchesWildcardsWithoutRegardToCase)
{
    // A pattern has to cover the whole name, so "x.ds.bak" fails "*.ds". "*" may stand for
    // nothing, but "?" needs exactly one character: "lane10.gel" has one too many for "lane?.gel".
    // "*.*" also accepts a name without a dot, such as "README".
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"x.ds", "*.ds", true},
        {"X.DS", "*.ds", true},
        {"x.ds.bak", "*.ds", false},
        {"x.dsx", "*.ds", false},
        {"ds", "*.ds", false},
        {"README", "*.*", true},
        {"a.b.c", "*.c", true},
        {"lane1.gel", "lane?.gel", true},
        {"lane10.gel", "lane?.gel", false},
        {"aaab", "*a*b", true},
        {"abab.x", "*ab*.x", true},
        {"", "*", true},
        {"", "?", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::matchesFilePattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST(FileFilter, CaseBlindPatternsLeaveTitlesAlone)
{
    // Each letter of a pattern becomes a bracket pair, lower case first whichever case was
    // written, so "*.Ds" gives "*.[dD][sS]". Digits, dots and stars are copied, as the 2 of "gel2"
    // shows, and the bars keep their places.
    EXPECT_EQ(ui::caseBlindFileFilter("Template file (*.icp)|*.icp||"),
              "Template file (*.icp)|*.[iI][cC][pP]||");
    EXPECT_EQ(ui::caseBlindFileFilter("Data (*.Ds;*.gel2)|*.Ds;*.gel2|All (*.*)|*.*||"),
              "Data (*.Ds;*.gel2)|*.[dD][sS];*.[gG][eE][lL]2|All (*.*)|*.*||");
    EXPECT_EQ(ui::caseBlindFileFilter(""), "");
}

} // namespace
