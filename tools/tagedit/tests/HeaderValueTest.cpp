// HeaderValueTest.cpp -- typed header values read from text and written as text, one table per type.
#include <tagedit/HeaderValue.h>

#include <xhdr/xhdr.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Drives CHeaderValue through its conversions: text to typed elements, elements back to text,
// codec items and automation values. Most tests walk a table, fill a value with FromText, and
// check it with the getter for its type or with ToText. The helpers bridge narrow literals and the
// UTF-16 text the class works in. Here each char is widened by itself with no decoding, so the
// input has to be ASCII.
std::u16string u(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// Characters from 0x80 up become '?', so this suits ASCII results; the tests of accented text
// compare the UTF-16 strings directly.
std::string a(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// One row of the integer table. Expected elements are kept as 64-bit numbers so that one field can
// hold the range of each integer type, such as 255 for a Byte and -2147483648 for a Long.
struct ParseCase {
    const char* name;
    std::uint32_t type;
    const char* text;
    bool ok;
    std::uint32_t failedIndex; // when !ok
    std::vector<std::int64_t> values; // when ok: the elements
};

// Picks the getter that matches the stored type and widens the result for comparison. Booleans are
// read as bytes. Other types fall through to GetLong, so this is meant for integer and Boolean
// values, not floating point or strings.
std::int64_t element(const CHeaderValue& v, std::uint32_t i)
{
    switch (v.GetType()) {
    case XHDR_BYTE:
    case XHDR_BOOLEAN:
        return v.GetByte(i);
    case XHDR_SHORT:
        return v.GetShort(i);
    default:
        return v.GetLong(i);
    }
}

TEST(HeaderValueTest, IntegersAndBooleansFromText)
{
    // Numbers follow C prefixes: "010" is octal 8 and "0x10" is 16. The failing index counts from
    // zero. An empty element between commas is reported itself, so "1,,3" fails at 1, while a
    // trailing comma counts against the element before it, so "1,2," also fails at 1. For Booleans
    // a nonzero number such as 2.5 is true, but "inf" is refused although a Double accepts it.
    const ParseCase cases[] = {
        {"three shorts", XHDR_SHORT, "1,2,3", true, 0, {1, 2, 3}},
        {"octal short", XHDR_SHORT, "010", true, 0, {8}},
        {"hex short", XHDR_SHORT, "0x10,-0x10", true, 0, {16, -16}},
        {"short range", XHDR_SHORT, "1,32768", false, 1, {}},
        {"short lowest", XHDR_SHORT, "-32768", true, 0, {-32768}},
        {"double comma", XHDR_LONG, "1,,3", false, 1, {}},
        {"trailing comma", XHDR_LONG, "1,2,", false, 1, {}},
        {"empty text", XHDR_LONG, "", false, 0, {}},
        {"lone comma", XHDR_LONG, ",", false, 0, {}},
        {"long range", XHDR_LONG, "2147483647,-2147483648", true, 0, {2147483647, -2147483648LL}},
        {"long overflow", XHDR_LONG, "2147483648", false, 0, {}},
        {"trailing blank", XHDR_LONG, "12 ", true, 0, {12}},
        {"leading blank", XHDR_LONG, " 12", true, 0, {12}},
        {"trailing letter", XHDR_LONG, "12a", false, 0, {}},
        {"bare prefix", XHDR_LONG, "0x", false, 0, {}},
        {"byte 256", XHDR_BYTE, "256", false, 0, {}},
        {"byte -1", XHDR_BYTE, "-1", false, 0, {}},
        {"byte 0xFF", XHDR_BYTE, "0xFF", true, 0, {255}},
        {"second fails", XHDR_BYTE, "7,x,9", false, 1, {}},
        {"boolean words", XHDR_BOOLEAN, "true,FALSE,1,0", true, 0, {1, 0, 1, 0}},
        {"boolean number", XHDR_BOOLEAN, " 2.5 ", true, 0, {1}},
        {"boolean yes", XHDR_BOOLEAN, "yes", false, 0, {}},
        {"boolean word of a double", XHDR_BOOLEAN, "inf", false, 0, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHeaderValue v;
        const CHeaderValue::ParseResult r = v.FromText(u(c.text), c.type);
        EXPECT_EQ(r.ok, c.ok);
        // Checked before the failure branch because the value takes the requested type even when
        // the text is refused.
        EXPECT_EQ(v.GetType(), c.type);
        if (!c.ok) {
            EXPECT_EQ(r.failedIndex, c.failedIndex);
            continue;
        }
        // A fatal check, since the loop below indexes the expected values by the parsed count.
        ASSERT_EQ(v.GetCount(), c.values.size());
        for (std::uint32_t i = 0; i < v.GetCount(); ++i)
            EXPECT_EQ(element(v, i), c.values[i]) << "element " << i;
    }
}

TEST(HeaderValueTest, FloatingPointFromText)
{
    // The same text can pass as a Double and fail as a Float: 1e39 exceeds the largest float,
    // about 3.4e38, and 1e-39 lies under the smallest normal one, about 1.2e-38. Zero is still
    // accepted. A Double takes a spelled-out "inf" yet refuses 1e999, which overflows. Rows
    // expected to fail leave `value` unused.
    struct Case {
        const char* text;
        std::uint32_t type;
        bool ok;
        double value;
    } const cases[] = {
        {"1e39", XHDR_FLOAT, false, 0},
        {"1e39", XHDR_DOUBLE, true, 1e39},
        {"0", XHDR_FLOAT, true, 0},
        {"-0.5", XHDR_FLOAT, true, -0.5},
        {"1e-39", XHDR_FLOAT, false, 0}, // below the smallest normal float
        {"3.4028234663852886e38", XHDR_FLOAT, true, 3.4028234663852886e38},
        {"1e-39", XHDR_DOUBLE, true, 1e-39},
        {"1e999", XHDR_DOUBLE, false, 0},
        {"1e-999", XHDR_DOUBLE, false, 0},
        {"inf", XHDR_DOUBLE, true, HUGE_VAL},
        {"-Infinity", XHDR_DOUBLE, true, -HUGE_VAL},
        {"0x1p3", XHDR_DOUBLE, true, 8},
        {"inf", XHDR_FLOAT, false, 0}, // beyond the largest float
        {"nan", XHDR_FLOAT, false, 0},
        {"2.5x", XHDR_DOUBLE, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.type == XHDR_FLOAT ? " as Float" : " as Double"));
        CHeaderValue v;
        EXPECT_EQ(v.FromText(u(c.text), c.type).ok, c.ok);
        if (c.ok) {
            // The expected number is rounded to float and widened again, just as the parsed one
            // is, so exact equality holds even for decimals a float cannot represent.
            EXPECT_EQ(c.type == XHDR_FLOAT ? double(v.GetFloat(0)) : v.GetDouble(0),
                      c.type == XHDR_FLOAT ? double(float(c.value)) : c.value);
        }
    }
    // Not a number is a Double the conversion gives, written back as such.
    CHeaderValue notANumber;
    // Kept out of the table because NaN never equals itself, so an equality check would fail.
    ASSERT_TRUE(notANumber.FromText(u" NaN ", XHDR_DOUBLE).ok);
    EXPECT_TRUE(std::isnan(notANumber.GetDouble(0)));
    EXPECT_EQ(a(notANumber.ToText(10)), "nan");
}

TEST(HeaderValueTest, TextInEveryBase)
{
    CHeaderValue shorts;
    ASSERT_TRUE(shorts.FromText(u"1,2,3", XHDR_SHORT).ok);
    EXPECT_EQ(a(shorts.ToText(16)), "0x1,0x2,0x3");

    CHeaderValue minusTwo;
    ASSERT_TRUE(minusTwo.FromText(u"-2", XHDR_SHORT).ok);
    EXPECT_EQ(a(minusTwo.ToText(10)), "-2");
    // Outside base 10 a negative number shows its two's complement bits at the width of its type:
    // for a Short, 65536 - 2 = 65534, which is 0xfffe or octal 177776 behind the leading 0.
    EXPECT_EQ(a(minusTwo.ToText(16)), "0xfffe");
    EXPECT_EQ(a(minusTwo.ToText(8)), "0177776");

    CHeaderValue longs;
    ASSERT_TRUE(longs.FromText(u"-1,0,255", XHDR_LONG).ok);
    EXPECT_EQ(a(longs.ToText(16)), "0xffffffff,0x0,0xff");
    // The octal prefix is put before zero as well, hence "00".
    EXPECT_EQ(a(longs.ToText(8)), "037777777777,00,0377");
    EXPECT_EQ(a(longs.ToText(7)), "-1,0,255"); // any other base is decimal

    CHeaderValue booleans(XHDR_BOOLEAN, 2);
    booleans.SetByte(0, 1);
    booleans.SetByte(1, 0);
    for (int base : {8, 10, 16})
        EXPECT_EQ(a(booleans.ToText(base)), "True,False");

    CHeaderValue floats;
    ASSERT_TRUE(floats.FromText(u"0.1,1234567,1e-5", XHDR_FLOAT).ok);
    // The base has no effect on floats, which are written with six significant digits: 1234567
    // becomes 1.23457e+06.
    EXPECT_EQ(a(floats.ToText(16)), "0.1,1.23457e+06,1e-05");
}

TEST(HeaderValueTest, StringsAndTheEndMarker)
{
    const CHeaderValue none;
    EXPECT_EQ(none.GetType(), XHDR_END);
    EXPECT_EQ(none.GetEncodedSize(), 0u);
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_TRUE(none.ToText().empty());
    // Three elements without text still get their separators, which leaves two commas.
    EXPECT_EQ(a(CHeaderValue(XHDR_END, 3).ToText()), ",,");

    CHeaderValue ascii;
    ASSERT_TRUE(ascii.FromText(u"caf\u00e9 \u20ac", XHDR_ASCII).ok);
    EXPECT_EQ(ascii.Narrow(), "caf\xe9 ?"); // one byte per character; beyond Latin-1 is '?'
    // Six characters of one byte each, plus the terminating zero.
    EXPECT_EQ(ascii.GetEncodedSize(), 7u);
    EXPECT_EQ(ascii.ToText(), u"caf\u00e9 ?");

    CHeaderValue wide;
    ASSERT_TRUE(wide.FromText(u"\u20ac\U0001F600", XHDR_UNICODE).ok);
    // The euro sign takes one UTF-16 unit and the emoji a surrogate pair, so three units of two
    // bytes plus a two-byte terminator make 8.
    EXPECT_EQ(wide.GetEncodedSize(), 2u * 3 + 2);
    EXPECT_EQ(wide.ToText(), u"\u20ac\U0001F600");
}

TEST(HeaderValueTest, ItemsOfTheCodecRoundTrip)
{
    // Each value written by the codec and read back through SetFromItem is the same value.
    std::vector<CHeaderValue> values;
    values.emplace_back(std::string_view("ACGT"));
    values.emplace_back(std::u16string_view(u"\u00e9t\u00e9"));
    for (const auto& [type, text] :
         std::vector<std::pair<std::uint32_t, const char16_t*>>{{XHDR_BOOLEAN, u"1,0,1"},
                                                                {XHDR_BYTE, u"0,255"},
                                                                {XHDR_SHORT, u"-2,300"},
                                                                {XHDR_LONG, u"-70000,1"},
                                                                {XHDR_FLOAT, u"0.25,-3"},
                                                                {XHDR_DOUBLE, u"1e300"}}) {
        CHeaderValue v;
        ASSERT_TRUE(v.FromText(text, type).ok);
        values.push_back(v);
    }
    for (const CHeaderValue& v : values) {
        SCOPED_TRACE(v.GetType());
        std::vector<std::uint8_t> buffer(256);
        std::uint8_t* end = buffer.data();
        ASSERT_TRUE(xhdr_init(buffer.data(), buffer.data() + buffer.size()));
        // String types go to the codec as a single item, whatever their length; the other types
        // pass their number of elements.
        const std::uint32_t count = v.GetType() <= XHDR_UNICODE ? 1 : v.GetCount();
        ASSERT_EQ(xhdr_put_checked("K", buffer.data(), buffer.data() + buffer.size(), v.GetType(), count,
                                   v.GetData(), end),
                  xhdr_put_result::ok);
        xhdr_item item;
        ASSERT_NE(xhdr_find_length("K", buffer.data(), &item, end + 1), 0u);
        CHeaderValue back;
        back.SetFromItem(item);
        EXPECT_EQ(back, v);
        EXPECT_EQ(back.ToText(), v.ToText());
    }
}

} // namespace

namespace {

TEST(HeaderValueTest, ElementsAsAutomationValues)
{
    // The spreadsheet export hands each element over as an automation value of the element's type.
    const auto parsed = [](std::uint32_t type, const char16_t* text) {
        CHeaderValue v;
        // A non-fatal check, because the fatal macros return without a value and cannot be used in
        // a lambda that returns one.
        EXPECT_TRUE(v.FromText(text, type).ok);
        return v;
    };
    // Expected text is UTF-8, so the Latin-1 byte 0xe9 comes back as the two bytes C3 A9. Index 3
    // still yields the whole string, but in the Long list "1,2,3", whose indexes end at 2, it
    // yields VT_EMPTY.
    const struct {
        CHeaderValue value;
        std::uint32_t element;
        VARTYPE vt;
        const char* text;
    } cases[] = {
        {CHeaderValue(std::string_view("caf\xe9")), 0, VT_BSTR, "caf\xC3\xA9"},
        {CHeaderValue(std::string_view("caf\xe9")), 3, VT_BSTR, "caf\xC3\xA9"}, // one element, always whole
        {CHeaderValue(std::u16string_view(u"\u20ac\U0001F600")), 0, VT_BSTR, "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {parsed(XHDR_BOOLEAN, u"1,0"), 0, VT_BOOL, "True"},
        {parsed(XHDR_BOOLEAN, u"1,0"), 1, VT_BOOL, "False"},
        {parsed(XHDR_BYTE, u"255"), 0, VT_UI1, "255"},
        {parsed(XHDR_SHORT, u"-2,300"), 1, VT_I2, "300"},
        {parsed(XHDR_LONG, u"-70000"), 0, VT_I4, "-70000"},
        {parsed(XHDR_FLOAT, u"0.25"), 0, VT_R4, "0.25"},
        {parsed(XHDR_DOUBLE, u"1e300"), 0, VT_R8, "1e+300"},
        {parsed(XHDR_LONG, u"1,2,3"), 3, VT_EMPTY, ""}, // beyond the count
        {CHeaderValue(), 0, VT_EMPTY, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const com::Variant v = c.value.ToVariant(c.element);
        // The text alone would not tell the types apart: 255 reads the same from a VT_UI1 as from
        // a VT_I4.
        EXPECT_EQ(v.vt, c.vt);
        EXPECT_EQ(com::variantText(v), c.text);
    }
}

} // namespace
