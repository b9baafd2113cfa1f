// Tests of the named debug files: appending or starting anew, and lines logged while closed.
#include <vfstore/ZQDebug.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

TEST(ZQDebug, NamedFilesKeepLinesLoggedWhileClosedAndAppendOrStartAnew)
{
    testkit::TempRoot root;
    for (int append : {1, 0}) {
        ZQDebug file("Named.txt", append);
        std::filesystem::remove(file.Path());
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(file.Log("progress\n"), 1); // closed: kept for the next opening
            EXPECT_EQ(file.Open(), 1);
            EXPECT_EQ(file.Log("report\n"), 1);
            file.Close();
        }
        EXPECT_EQ(testkit::readFile(file.Path()),
                  append ? "progress\nreport\nprogress\nreport\n" : "progress\nreport\n")
            << append;
    }
    ZQDebug numbered(7);
    EXPECT_EQ(numbered.Log("dropped\n"), 0);
}
