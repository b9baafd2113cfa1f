// ImageHistoryTest.cpp -- an image's change history: where its file lies, how a line splits, and
// what the file holds after saves and reads.
#include "shell/CImageHistory.h"

#include <gtest/gtest.h>
#include <testkit/TempRoot.h>

#include <filesystem>
#include <string>

namespace {

struct PathCase {
    const char* image;
    const char* history;
};

TEST(ImageHistory, HistoryFileBesideImageOrInsideDataSetFolder)
{
    const PathCase cases[] = {
        {"/d/gels/x.gel", "/d/gels/x.log"},
        {"/d/gels/x.tif", "/d/gels/x.log"},
        {"/d/sets/y.ds", "/d/sets/y.DIR/y.log"},
        {"/d/sets/y.DS", "/d/sets/y.DIR/y.log"}, // capitals still find the data set's folder
        {"/d/sets/y.DIR/ch1.gel", "/d/sets/y.DIR/ch1.log"}, // a channel file keeps its own
        {"C:\\data\\z.Ds", "C:\\data\\z.DIR\\z.log"},
        {"/d/a.b/noext", "/d/a.b/noext.log"},
        {"w.gel", "w.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CImageHistory::HistoryFilePath(c.image), c.history) << c.image;
}

struct SplitCase {
    const char* line;
    CImageHistoryEntry entry;
};

TEST(ImageHistory, LinesSplitAtEveryPlus)
{
    const SplitCase cases[] = {
        {"/d/x.gel+Save As++3/7/1998+9:05", {"/d/x.gel", "Save As", "", "3/7/1998", "9:05"}},
        // A "+" in the file name moves the later fields one place and loses the time.
        {"/d/a+b.gel+Copy++3/7/1998+9:05", {"/d/a", "b.gel", "Copy", "", "3/7/1998"}},
        {"/d/x.gel+Copy", {"/d/x.gel", "Copy", "", "", ""}},
        {"+3/7/1998+9:05", {"", "3/7/1998", "9:05", "", ""}},
        {"a+b+c+d+e+f+g", {"a", "b", "c", "d", "e"}}, // the fifth field ends at "+" too
        {"a+b+c+d+", {"a", "b", "c", "d", ""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const CImageHistoryEntry e = CImageHistory::Split(c.line);
        EXPECT_EQ(e.fileName, c.entry.fileName) << c.line;
        EXPECT_EQ(e.operation, c.entry.operation) << c.line;
        EXPECT_EQ(e.parameter, c.entry.parameter) << c.line;
        EXPECT_EQ(e.date, c.entry.date) << c.line;
        EXPECT_EQ(e.time, c.entry.time) << c.line;
    }
}

TEST(ImageHistory, SaveWritesProfileAndLoadReadsItBack)
{
    testkit::TempRoot root;
    const std::string image = (root / "x.gel").string();
    // Longer than the 279 characters an old fixed buffer kept: the date and time must survive.
    const std::string longName = "/d/" + std::string(400, 'n') + ".gel";
    CImageHistory history;
    history.Add("/d/a.gel+Save As++3/7/1998+9:05");
    history.Add(longName + "+Copy++12/31/2026+23:59");
    history.Add("/d/c.gel+Save As++1/1/2027+0:00");
    ASSERT_TRUE(history.Save(image));

    EXPECT_EQ(testkit::readFile(root / "x.log"), "[number_of_changes]\r\n=3\r\n\r\n[changes]\r\n"
                                                 "1=/d/a.gel+Save As++3/7/1998+9:05\r\n"
                                                 "2=" +
                                                     longName +
                                                     "+Copy++12/31/2026+23:59\r\n"
                                                     "3=/d/c.gel+Save As++1/1/2027+0:00\r\n");

    CImageHistory read;
    ASSERT_TRUE(read.Load(image));
    ASSERT_EQ(read.GetSize(), 3);
    EXPECT_EQ(read.GetFileName(1), longName);
    EXPECT_EQ(read.GetOperation(1), "Copy");
    EXPECT_EQ(read.GetParameter(1), "");
    EXPECT_EQ(read.GetDate(1), "12/31/2026");
    EXPECT_EQ(read.GetTime(1), "23:59");
    EXPECT_EQ(read.GetTime(2), "0:00");

    // Three records saved over five leave keys 4 and 5 in the file, but the count says three.
    CImageHistory five;
    for (int i = 1; i <= 5; ++i)
        five.Add("/d/f" + std::to_string(i) + ".gel+Copy++1/2/2003+4:05");
    five.Save(image);
    history.Save(image);
    const std::string text = testkit::readFile(root / "x.log");
    EXPECT_NE(text.find("5=/d/f5.gel"), std::string::npos);
    ASSERT_TRUE(read.Load(image));
    EXPECT_EQ(read.GetSize(), 3);
    EXPECT_EQ(read.GetFileName(2), "/d/c.gel");
}

struct LoadCase {
    const char* name;
    const char* file; // contents of the history file; null: no file
    bool result;
    int size; // entries after Load over a list that held one
};

TEST(ImageHistory, LoadStopsAtMissingRecordsAndKeepsListWithoutHistory)
{
    const LoadCase cases[] = {
        {"no file", nullptr, false, 1},
        {"zero count", "[number_of_changes]\r\n=0\r\n[changes]\r\n1=a+b+c+d+e\r\n", false, 1},
        {"no count", "[changes]\r\n1=a+b+c+d+e\r\n", false, 1},
        {"count 2, key 1 only", "[number_of_changes]\r\n=2\r\n[changes]\r\n1=a+b+c+d+e\r\n", false, 1},
        {"empty record in the middle", "[number_of_changes]\r\n=3\r\n[changes]\r\n1=a\r\n2=\r\n3=c\r\n",
         false, 1},
        {"huge count", "[number_of_changes]\r\n=4294967295\r\n[changes]\r\n1=a\r\n2=b\r\n", false, 2},
        {"whole", "[number_of_changes]\r\n=2\r\n[changes]\r\n2=b\r\n1=a\r\n", true, 2},
    };
    for (const auto& c : cases) {
        testkit::TempRoot root;
        if (c.file)
            testkit::writeFile(root / "x.log", c.file);
        CImageHistory history;
        history.Add("kept+Copy++1/1/2000+1:00");
        EXPECT_EQ(history.Load((root / "x.gel").string()), c.result) << c.name;
        EXPECT_EQ(history.GetSize(), c.size) << c.name;
    }
}

TEST(ImageHistory, DataSetHistoryInsideItsFolderAndEmptyListReadsAsNone)
{
    testkit::TempRoot root;
    std::filesystem::create_directory(root / "y.DIR");
    CImageHistory history;
    history.Add("/d/y.ds+Save As++3/7/1998+9:05");
    history.Save((root / "y.DS").string());
    EXPECT_TRUE(std::filesystem::exists(root / "y.DIR" / "y.log"));
    CImageHistory read;
    EXPECT_TRUE(read.Load((root / "y.ds").string()));
    EXPECT_EQ(read.GetSize(), 1);

    CImageHistory empty;
    empty.Save((root / "y.ds").string());
    EXPECT_FALSE(read.Load((root / "y.ds").string()));
    EXPECT_EQ(read.GetSize(), 1);
}

} // namespace
