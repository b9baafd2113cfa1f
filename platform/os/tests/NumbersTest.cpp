// NumbersTest.cpp -- parsing and formatting stay in the "C" locale whatever the process locale is.
#include "os/Numbers.h"

#include <clocale>
#include <cstdio>
#include <climits>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <testkit/CommaLocale.h>

using testkit::CommaLocale;

TEST(Numbers, ParseLikeTheCLibraryInTheCLocale)
{
    CommaLocale comma;
    if (comma.active()) {
        // The plain C library now reads a comma; ours must not.
        EXPECT_DOUBLE_EQ(std::strtod("2,5", nullptr), 2.5);
    } else {
        std::fprintf(stderr, "no locale with a decimal comma; checking the \"C\" results only\n");
    }
    EXPECT_DOUBLE_EQ(os::atof("3.25"), 3.25);
    EXPECT_DOUBLE_EQ(os::atof("  -1.5e2xyz"), -150.0);
    EXPECT_DOUBLE_EQ(os::atof("abc"), 0.0);
    EXPECT_DOUBLE_EQ(os::atof(nullptr), 0.0);
    EXPECT_EQ(os::atoi(" 42abc"), 42);
    EXPECT_EQ(os::atoi("-17"), -17);
    EXPECT_EQ(os::atoi("x"), 0);
    EXPECT_EQ(os::atol("123456789"), 123456789L);

    const char* text = "2,5";
    char* end = nullptr;
    EXPECT_DOUBLE_EQ(os::strtod(text, &end), 2.0);
    EXPECT_EQ(end, text + 1);
    const char* hex = "0x1Fz";
    EXPECT_EQ(os::strtol(hex, &end, 16), 31);
    EXPECT_EQ(end, hex + 4);
    EXPECT_EQ(os::strtol("077", nullptr, 0), 63);
    EXPECT_EQ(os::strtol("99999999999999999999", nullptr, 10), LONG_MAX);
}

TEST(Numbers, FormatUsesAPointWhateverTheLocale)
{
    CommaLocale comma;
    EXPECT_EQ(os::format("%.2f|%d|%s", 3.14159, 7, "x"), "3.14|7|x");
    EXPECT_EQ(os::format("%g", 0.5), "0.5");
    EXPECT_EQ(os::format("%s", ""), "");
    char buf[6];
    EXPECT_EQ(os::snprintf(buf, sizeof buf, "%.3f", 12.5), 6);
    EXPECT_STREQ(buf, "12.50");
    // The process locale is left as it was.
    if (comma.active()) {
        EXPECT_STREQ(localeconv()->decimal_point, ",");
    }
}
