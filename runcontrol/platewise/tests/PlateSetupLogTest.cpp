// PlateSetupLogTest.cpp -- the plate set-up log's lines and indents, and where it is written.
#include "PlateTestKit.h"

#include <platewise/PlateSetupLog.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(PlateSetupLog, IndentedLinesEndInCarriageReturnAndLineFeed)
{
    platetest::CatalogRoot cat;
    EXPECT_EQ(CPlateSetupLog::GetLogFilePath(), "C:\\Corvex\\LogFiles\\PlateSetup.log");
    const fs::path file = cat.root / "drive_c/Corvex/LogFiles/PlateSetup.log";
    CPlateSetupLog log;
    // Without the folder nothing opens and writes are dropped quietly.
    log.WriteLine("lost");
    EXPECT_FALSE(log.IsOpen());
    fs::create_directories(file.parent_path());
    // Nor does a write create a missing log: only a new one is created.
    log.WriteLine("lost");
    EXPECT_FALSE(fs::exists(file));

    log.OpenLog(TRUE);
    ASSERT_TRUE(log.IsOpen());
    EXPECT_TRUE(log.IsNewLog());
    log.WriteLineIndent("a");
    log.WriteLine("b");
    log.Unindent();
    log.WriteLine("c");
    log.Close();
    EXPECT_EQ(testkit::readFile(file), "a\r\n\tb\r\nc\r\n");

    // A closed log reopens for the next line and appends; a new log starts empty, unindented.
    log.WriteLineIndent("d");
    log.Close();
    EXPECT_EQ(testkit::readFile(file), "a\r\n\tb\r\nc\r\nd\r\n");
    log.OpenLog(TRUE);
    log.WriteLine("e");
    log.Close();
    EXPECT_EQ(testkit::readFile(file), "e\r\n");
}
