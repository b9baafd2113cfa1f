// TaggedLineFileTest.cpp -- log.xml as written fresh, read back and rewritten.
#include <batchcall/TaggedLineFile.h>

#include <os/FileIo.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>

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

// The listing's last save only makes durable what its save after the last file put in place:
// the log and its backup end as a full replacement leaves them, with one sync for the file and
// one for its folder; a text that changed meanwhile is still replaced whole.
TEST(TaggedLineFileTest, AFinalSyncedSaveOfUnchangedTextFlushesTheFileInPlace)
{
    testkit::TempRoot root;
    const std::string path = (root / "log.xml").string();
    testkit::writeFile(path, "");
    CHtmlFile log(path);
    log.entries()[CHtmlFile::kEsd].lines.push_back({"/out/p1_M_ZQ1/A01.esd"});
    ASSERT_TRUE(log.Save(false));
    struct stat before { };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::uint64_t syncs = os::testing::syncCount();
    ASSERT_TRUE(log.Save(true));
    EXPECT_EQ(os::testing::syncCount() - syncs, 2u);
    EXPECT_EQ(testkit::readFile(path), kOneEsd);
    EXPECT_EQ(testkit::readFile(path + ".temp"), kOneEsd);
    struct stat after { };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    log.entries()[CHtmlFile::kEsd].lines.push_back({"second"});
    ASSERT_TRUE(log.Save(true));
    EXPECT_NE(testkit::readFile(path).find("second"), std::string::npos);
    EXPECT_EQ(testkit::readFile(path + ".temp"), kOneEsd);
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
