// ValueTextTest.cpp -- printing values by type, separators, limits and refusals.
#include "HeaderBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how xhdr_value_to_text turns stored little-endian values into text. The tests go through
// this helper, which returns the text or "<refused>" when the call fails; the Unicode test calls
// the function directly because its output is 16-bit units.
std::string print(std::uint32_t type, std::uint32_t count, const void* data, std::size_t limit = 255)
{
    // Holds limit characters, the terminator and one spare; the '#' fill means the terminator has
    // to come from the call.
    std::vector<char> text(limit + 2, '#');
    if (!xhdr_value_to_text(text.data(), type, count, data, limit))
        return "<refused>";
    return text.data();
}

} // namespace

TEST(XhdrValueText, PrintsEachTypeJoinedBySeparator)
{
    // Low byte first: FE FF is 0xFFFE, which is -2 as a signed 16-bit value.
    const std::uint8_t shorts[] = {0x01, 0x00, 0xFE, 0xFF, 0x03, 0x00};
    EXPECT_EQ(print(XHDR_SHORT, 3, shorts), "1, -2, 3");
    const std::uint8_t longs[] = {0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(print(XHDR_LONG, 1, longs), "-2147483648");
    const std::uint8_t bytes[] = {0, 255, 7};
    EXPECT_EQ(print(XHDR_BYTE, 3, bytes), "0, 255, 7");
    const std::uint8_t bools[] = {1, 0};
    EXPECT_EQ(print(XHDR_BOOLEAN, 2, bools), "1, 0");
    // "%g": 0.1f widened to double prints as 0.1; six significant digits; exponent form.
    const std::uint8_t floats[] = {0xCD, 0xCC, 0xCC, 0x3D, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x24, 0x74, 0x49};
    EXPECT_EQ(print(XHDR_FLOAT, 3, floats), "0.1, 1.5, 1e+06");
    const std::uint8_t doubles[] = {0xBB, 0xBD, 0xD7, 0xD9, 0xDF, 0x7C, 0xDB, 0x3D, // 1e-10
                                    0x6F, 0x12, 0x83, 0xC0, 0xCA, 0x21, 0x09, 0x40}; // 3.1415
    EXPECT_EQ(print(XHDR_DOUBLE, 2, doubles), "1e-10, 3.1415");
    // No values gives an empty text, not a refusal, even with null data.
    EXPECT_EQ(print(XHDR_SHORT, 0, nullptr), "");
    EXPECT_EQ(print(XHDR_ASCII, 4, "text"), "text");
}

TEST(XhdrValueText, UnicodeComesBackAsUtf16Units)
{
    const std::uint8_t stored[] = {'A', 0, 0xE9, 0, 0x3A, 0x26, 0, 0}; // "Aé☺"
    char16_t out[8] = {};
    // The limit counts bytes without the terminator: three units need 6, so 5 is refused below.
    // The count of 1 does not cut the text short.
    ASSERT_TRUE(xhdr_value_to_text(reinterpret_cast<char*>(out), XHDR_UNICODE, 1, stored, 6));
    EXPECT_EQ(std::u16string(out), u"A\u00e9\u263a");
    EXPECT_FALSE(xhdr_value_to_text(reinterpret_cast<char*>(out), XHDR_UNICODE, 1, stored, 5));
}

TEST(XhdrValueText, RefusesListsEndMarkerOtherTypesAndOverlongText)
{
    const std::uint8_t data[] = {1, 2, 3, 4};
    EXPECT_EQ(print(XHDR_LIST, 2, data), "<refused>");
    EXPECT_EQ(print(XHDR_END, 0, nullptr), "<refused>");
    EXPECT_EQ(print(5, 4, data), "<refused>");
    EXPECT_EQ(print(XHDR_ASCII, 6, "abcdef", 5), "<refused>");
    // The count of 6 includes the NUL, which does not use up the limit of 5.
    EXPECT_EQ(print(XHDR_ASCII, 6, "abcde", 5), "abcde");
    const std::uint8_t shorts[] = {0x01, 0x00, 0xFE, 0xFF, 0x03, 0x00};
    // Separators count towards the limit: "1, -2, 3" is 8 characters, so 7 refuses the whole text.
    EXPECT_EQ(print(XHDR_SHORT, 3, shorts, 7), "<refused>");
    EXPECT_EQ(print(XHDR_SHORT, 3, shorts, 8), "1, -2, 3");
}
