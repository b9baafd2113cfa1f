// RegstoreTest.cpp -- the outside registry library's calls as the programs use them.
#include "os/Regstore.h"

#include "os/Registry.h"
#include "os/Root.h"

#include <cstring>
#include <gtest/gtest.h>
#include <testkit/TempRoot.h>

// Checks the C-style calls against values stored through os::Registry, so both sides must agree on
// the same hive. Key names are taken below HKLM\SOFTWARE\Vantorel, and each call answers nonzero
// for success and 0 for failure. A failed read leaves the caller's buffer or number as it was.
// File lookups turn a Windows path into one below drive_c in the test's root.
TEST(Regstore, GetRegStrReadsUnderTheSuiteRootAndTruncates)
{
    testkit::TempRoot root;
    ASSERT_TRUE(
        os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex\\Instrument Control", "MaxTmpr", "47"));
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "SclPath", "C:\\Scl"));

    char buf[260] = {};
    EXPECT_NE(_GetRegStr("Corvex\\Instrument Control", "MaxTmpr", buf, 100), 0);
    EXPECT_STREQ(buf, "47");
    EXPECT_NE(_GetRegStr("corvex", "sclpath", buf), 0);
    EXPECT_STREQ(buf, "C:\\Scl");

    char small[4];
    // Filled with non-zero bytes, so a missing NUL would show.
    std::memset(small, 'x', sizeof small);
    EXPECT_NE(_GetRegStr("Corvex", "SclPath", small, sizeof small), 0);
    EXPECT_STREQ(small, "C:\\"); // at most size-1 characters and the NUL

    char untouched[8] = "keep";
    EXPECT_EQ(_GetRegStr("Corvex", "Missing", untouched, sizeof untouched), 0);
    EXPECT_STREQ(untouched, "keep");
    // With size 0 there is no room even for the NUL, so the call fails instead of truncating.
    EXPECT_EQ(_GetRegStr("Corvex", "SclPath", untouched, 0), 0);
    EXPECT_EQ(_GetRegStr(nullptr, "SclPath", untouched, sizeof untouched), 0);
}

TEST(Regstore, DwordsAndKeys)
{
    testkit::TempRoot root;
    EXPECT_NE(_SetRegKey("Corvex\\Base Calling"), 0);
    EXPECT_TRUE(os::Registry::keyExists("HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling"));
    EXPECT_EQ(_SetRegKey("Corvex\\\\Bad"), 0);

    ASSERT_TRUE(os::Registry::setDword("HKLM\\SOFTWARE\\Vantorel\\Corvex", "Port", 7));
    std::uint32_t v = 99;
    EXPECT_NE(_GetRegDWORD("Corvex", "PORT", &v), 0);
    EXPECT_EQ(v, 7u);
    v = 99;
    EXPECT_EQ(_GetRegDWORD("Corvex", "Missing", &v), 0);
    EXPECT_EQ(v, 99u);
    // Text that looks like a number is not converted.
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "Text", "7"));
    EXPECT_EQ(_GetRegDWORD("Corvex", "Text", &v), 0);
}

TEST(Regstore, FileFoundMapsWindowsPathsAndIgnoresCase)
{
    testkit::TempRoot root;
    std::filesystem::create_directories(root / "drive_c/Corvex/Scl");
    testkit::writeFile(root / "drive_c/Corvex/Scl/Run.scl", "x");
    EXPECT_NE(_FileFound("C:\\Corvex\\Scl\\Run.scl"), 0);
    // Folders and file name are each matched without regard to case, even where the file system
    // itself tells case apart.
    EXPECT_NE(_FileFound("c:\\CORVEX\\scl\\run.SCL"), 0);
    EXPECT_EQ(_FileFound("C:\\Corvex\\Scl\\Other.scl"), 0);
    EXPECT_EQ(_FileFound("C:\\Corvex\\Scl"), 0); // a folder is not a file
    EXPECT_EQ(_FileFound(""), 0);
    EXPECT_EQ(_FileFound(nullptr), 0);
    // A native path is accepted as it stands, without drive mapping.
    EXPECT_NE(_FileFound((root / "drive_c/Corvex/Scl/Run.scl").c_str()), 0);
}
