// TextCaseTest.cpp -- ASCII-only case folding, independent of the locale.
#include "os/TextCase.h"

#include <string>
#include <gtest/gtest.h>

// Checks that case conversion and caseless comparison touch A to Z only, leaving bytes above 127
// as they are.
TEST(TextCase, FoldsAsciiLettersOnly)
{
    EXPECT_EQ(os::upperAscii("run01_a-z\xE9"), "RUN01_A-Z\xE9");
    EXPECT_EQ(os::lowerAscii("PLATE ID \xC9"), "plate id \xC9");
    // These characters border the letter ranges: '@' (64) and '[' (91) enclose A to Z, and '`'
    // (96) comes just before 'a'.
    EXPECT_EQ(os::upperAscii('@'), '@');
    EXPECT_EQ(os::upperAscii('['), '[');
    EXPECT_EQ(os::lowerAscii('`'), '`');
}

TEST(TextCase, ComparesWithoutCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool less;
    };
    // Equal pairs must never be less. The last pair is unequal yet not less, so 0xE9 sorts after
    // 0xC9.
    const Case cases[] = {
        {"Run001", "RUN001", true, false},
        {"", "", true, false},
        {"abc", "ABD", false, true},
        {"AB", "abc", false, true},
        {"abc", "AB", false, false},
        {"_x", "Ax", false, true}, // letters fold down, so '_' (95) sorts before them
        {"\xE9", "\xC9", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(os::equalNoCase(c.a, c.b), c.equal);
        EXPECT_EQ(os::lessNoCase(c.a, c.b), c.less);
    }
}
