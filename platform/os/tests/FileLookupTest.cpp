// FileLookupTest.cpp -- names found as Windows would find them, whatever their case.
#include "os/FileLookup.h"

#include <gtest/gtest.h>
#include <testkit/TempRoot.h>

namespace fs = std::filesystem;

// Checks that a path is found on disk when its letters differ in case, in folder names as well as
// in the file name. Each test builds a small tree in a temporary folder and compares the returned
// path with the spelling on disk. An exact match wins over the others, and among several inexact
// ones the choice is fixed.
TEST(FileLookup, FindsExactThenCaseInsensitiveMatches)
{
    testkit::TempRoot root;
    fs::create_directories(root / "Instrument Control/LogFiles");
    testkit::writeFile(root / "Instrument Control/LogFiles/Run.LOG", "x");
    testkit::writeFile(root / "Instrument Control/Exact.txt", "x");

    struct Case {
        const char* rel;
        const char* expected; // nullptr: not found
    } cases[] = {
        {"Instrument Control/Exact.txt", "Instrument Control/Exact.txt"},
        {"instrument control/exact.TXT", "Instrument Control/Exact.txt"},
        {"INSTRUMENT CONTROL/logfiles/run.log", "Instrument Control/LogFiles/Run.LOG"},
        {"instrument control/logfiles", "Instrument Control/LogFiles"},
        {"instrument control/./LOGFILES/../exact.txt", "Instrument Control/./LogFiles/../Exact.txt"},
        {"Instrument Control/missing.txt", nullptr},
        {"nowhere/Run.LOG", nullptr},
        {"Instrument Control/Exact.txt/below", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        auto found = os::findFileNoCase(root.path() / c.rel);
        if (!c.expected) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        // Only the case of names is corrected; "." and ".." stay in the result as they were given.
        EXPECT_EQ(*found, root.path() / c.expected);
    }
    EXPECT_FALSE(os::findFileNoCase("").has_value());
}

TEST(FileLookup, PrefersExactCaseAndIsStableAmongSeveralMatches)
{
    testkit::TempRoot root;
    testkit::writeFile(root / "b.txt", "1");
    testkit::writeFile(root / "B.txt", "2");
    testkit::writeFile(root / "B.TXT", "3");
    EXPECT_EQ(*os::findFileNoCase(root / "b.txt"), root / "b.txt");
    // No file is spelled b.Txt, so all three match equally. Capitals sort before small letters,
    // which puts B.TXT ahead of B.txt and b.txt.
    EXPECT_EQ(*os::findFileNoCase(root / "b.Txt"), root / "B.TXT"); // smallest name among matches
}
