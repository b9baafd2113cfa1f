// TaggedLineFileTest.cpp -- log.xml as written fresh, read back and rewritten.
#include <batchcall/TaggedLineFile.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

using namespace batchcall;

namespace {

const char* const kOneEsd =
    "<log>\t\t\r\n<files>\t\t\r\n<esd>\r\n/out/p1_M_ZQ1/A01.esd\t\t\r\n</esd>\t\t\r\n"
    "<abd>\r\n\r\n</abd>\t\t\r\n<scf>\r\n\r\n</scf>\t\t\r\n<fasta>\r\n\r\n</fasta>\t\t\r\n"
    "<txt>\r\n\r\n</txt>\t\t\r\n</files>\t\t\r\n</log>\t\t\r\n";

TEST(TaggedLineFileTest, AFreshLogHoldsTheFourteenTagsAndOnePath)
{
    testkit::TempRoot root;
    const std::string path = (root / "log.xml").string();
    testkit::writeFile(path, "");
    CHtmlFile log(path);
    log.entries()[CHtmlFile::kEsd].lines.push_back({"/out/p1_M_ZQ1/A01.esd"});
    ASSERT_TRUE(log.Save());
    EXPECT_EQ(testkit::readFile(path), kOneEsd);
    EXPECT_TRUE(std::filesystem::exists(path + ".temp"));

    // A second file follows the first; lines before any tag and under unknown tags are dropped.
    testkit::writeFile(path, std::string("stray\r\n") + kOneEsd + "<other>\r\nlost\r\n");
    CHtmlFile again(path);
    again.entries()[CHtmlFile::kEsd].lines.push_back({"second"});
    ASSERT_TRUE(again.Save());
    const std::string text = testkit::readFile(path);
    EXPECT_NE(text.find("<esd>\r\n/out/p1_M_ZQ1/A01.esd\t\t\r\nsecond\t\t\r\n</esd>"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("stray"), std::string::npos);
    // "lost" stood under the last known tag, so it stays, as a line of "</log>".
    EXPECT_NE(text.find("lost"), std::string::npos);
}

TEST(TaggedLineFileTest, ParsingSplitsAtTabsAndComparesTagsExactly)
{
    CHtmlFile log("/nonexistent/log.xml");
    log.Parse("<esd>\r\na\tb\t\t\r\n<ESD>\r\nc\r\n<scf>\t x \r\n");
    EXPECT_EQ(log.entries()[CHtmlFile::kEsd].lines,
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"<ESD>"}, {"c"}}));
    EXPECT_EQ(log.entries()[CHtmlFile::kScf].lines, (std::vector<std::vector<std::string>>{{"x"}}));
}

} // namespace
