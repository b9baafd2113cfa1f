// FolderScanTest.cpp -- path splitting and the listings that decide which samples run, in order.
#include <batchcall/FolderScan.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

using namespace batchcall;

namespace {

// Checks how a path is cut into folder and name, then runs the folder listings over real trees.
// The fixture gives each test a root of its own, where dir() creates a folder and returns its full
// path and file() writes a small file. A test builds its tree first and then scans it. Expected
// lists are compared whole, so a change in order fails as surely as a missing name.
TEST(SplitPathTest, SplitsAtTheLaterSeparator)
{
    struct Case {
        const char* path;
        const char* name;
        const char* rest;
    };
    // The last separator of either kind decides: c:\out/p1\x leaves c:\out/p1. A drive colon is no
    // separator, and a trailing slash gives an empty name.
    const Case cases[] = {
        {"c:\\data\\plate1\\s.rsd", "s.rsd", "c:\\data\\plate1"},
        {"s.rsd", "s.rsd", ""},
        {"c:s.rsd", "c:s.rsd", ""},
        {"a/b", "b", "a"},
        {"c:\\out/p1\\x", "x", "c:\\out/p1"},
        {"/run/p1/", "", "/run/p1"},
        {"a*.esd", "a*.esd", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        // SplitPath shortens its argument to the folder part while returning the name, so this
        // call must come before path is compared.
        EXPECT_EQ(SplitPath(path), c.name) << c.path;
        EXPECT_EQ(path, c.rest) << c.path;
    }
    EXPECT_TRUE(IsAbsolutePath("/run"));
    EXPECT_TRUE(IsAbsolutePath("d:\\x"));
    EXPECT_FALSE(IsAbsolutePath("plates/p1"));
}

class FolderScanTest : public ::testing::Test {
protected:
    testkit::TempRoot root;
    std::string dir(const std::string& rel)
    {
        std::filesystem::create_directories(root / rel);
        return (root / rel).string();
    }
    void file(const std::string& rel, const std::string& bytes = "x")
    {
        testkit::writeFile(root / rel, bytes);
    }
};

TEST_F(FolderScanTest, ListsEsdThenRsdInNameOrderFoldersIncluded)
{
    const std::string plate = dir("p1");
    file("p1/c.esd");
    file("p1/b.rsd");
    file("p1/B.esd");
    file("p1/a.txt");
    dir("p1/x.esd");
    // The link points back at its own parent, so a walk that followed it would meet p1 again
    // inside itself.
    std::filesystem::create_symlink(root / "p1", root / "p1/link.esd");
    // The patterns are taken in turn and each one's matches are sorted, so b.rsd comes after
    // x.esd. Capitals sort first, which puts B.esd before c.esd.
    const FolderScan scan(plate, std::vector<PatternRecord>{{"*.esd", 0, {}, 0}, {"*.rsd", 0, {}, 0}}, false);
    EXPECT_EQ(scan.files(), (std::vector<std::string>{plate + "/B.esd", plate + "/c.esd", plate + "/link.esd",
                                                      plate + "/x.esd", plate + "/b.rsd"}));
    // Subfolders once each, and a link is never taken for one.
    EXPECT_EQ(scan.subfolders(), (std::vector<std::string>{plate + "/x.esd"}));
}

TEST_F(FolderScanTest, AWildcardFolderIsWalkedBreadthFirst)
{
    dir("runs/r2/p3");
    dir("runs/r1/p2/deep");
    dir("runs/r1/p1");
    dir("other");
    file("runs/r1/p1/s.rsd");
    const std::string runs = (root / "runs").string();
    // The wildcard picks r1 and r2, their children follow, and deep comes last, being one level
    // further down.
    const FolderScan scan(runs + "/r*", std::vector<std::string>{"*.rsd"}, false);
    EXPECT_EQ(scan.subfolders(),
              (std::vector<std::string>{runs + "/r1", runs + "/r2", runs + "/r1/p1", runs + "/r1/p2",
                                        runs + "/r2/p3", runs + "/r1/p2/deep"}));
    EXPECT_EQ(scan.files(), (std::vector<std::string>{runs + "/r1/p1/s.rsd"}));
}

TEST_F(FolderScanTest, ContentTestMatchesByExtensionOrSignature)
{
    const std::string plate = dir("p");
    file("p/X.ESD");
    file("p/noext", "ABIF....");
    file("p/other", "nope");
    std::vector<std::string> found;
    // The pattern alone would miss noext; its first four bytes get it listed.
    PatternRecord record{plate + "/*.esd", 1, {'A', 'B', 'I', 'F'}, 0};
    EXPECT_TRUE(ListMatchingFiles(record, found, false));
    std::string lowered = plate + "/x.esd";
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(found.size(), 2u);
    // X.ESD comes back with its whole path in lower case, folders included.
    EXPECT_EQ(found[1], lowered);
    EXPECT_NE(found[0].find("noext"), std::string::npos);
}

} // namespace
