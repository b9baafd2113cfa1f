// StringCopiesTest.cpp -- heap copies between narrow and wide text.
#include <comerrs/Comerrs.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>

namespace {

// Takes text through tstrtowcs and wcstotstr, from narrow and from wide sources, then tries empty
// and null input; each non-null result is a separate heap block that the caller releases with
// free.
TEST(StringCopiesTest, CopiesBothWays)
{
    const wchar_t* wide = tstrtowcs("Run 12");
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide, L"Run 12");

    const char* narrow = nullptr;
    wcstotstr(&narrow, wide);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "Run 12");

    const wchar_t* same = nullptr;
    wcstotstr(&same, wide);
    ASSERT_NE(same, nullptr);
    EXPECT_NE(same, wide);
    EXPECT_STREQ(same, L"Run 12");

    const wchar_t* again = tstrtowcs(wide);
    EXPECT_STREQ(again, L"Run 12");

    std::free(const_cast<wchar_t*>(wide));
    std::free(const_cast<char*>(narrow));
    std::free(const_cast<wchar_t*>(same));
    std::free(const_cast<wchar_t*>(again));
}

TEST(StringCopiesTest, EmptyAndNull)
{
    const wchar_t* empty = tstrtowcs("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], L'\0');
    std::free(const_cast<wchar_t*>(empty));

    // The cast selects the narrow form, as a bare nullptr names no character type.
    EXPECT_EQ(tstrtowcs(static_cast<const char*>(nullptr)), nullptr);
    // Starts non-null, so the check shows that a null source overwrites the pointer.
    const char* out = "x";
    wcstotstr(&out, nullptr);
    EXPECT_EQ(out, nullptr);
}

} // namespace
