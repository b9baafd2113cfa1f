// ElementTest.cpp -- element sizes, the end marker and the checks of the element reader.
#include "HeaderBuffer.h"

#include <gtest/gtest.h>

#include <string>

// Pins down the single elements a header is built from: their encoded sizes, the one-byte end
// marker and the checks made while reading. An element is a tag whose two low bits give the number
// of length bytes, then those bytes, then the payload; a list stores its child count where other
// types store a payload length. The reader moves a cursor from element to element, up to a bound
// it must not pass.
TEST(XhdrElement, InitWritesEndMarkerAndFindEndReturnsStart)
{
    std::uint8_t one = 0;
    ASSERT_TRUE(xhdr_init(&one, &one + 1));
    EXPECT_EQ(one, 0xFC);
    EXPECT_EQ(xhdr_find_end(&one, &one + 1), &one);
    // Start and bound are equal here, so not even the marker fits and init has to fail.
    EXPECT_FALSE(xhdr_init(&one, &one));
    // An end marker is the whole of an empty header; a bound before it finds nothing.
    EXPECT_EQ(xhdr_find_end(&one, &one), nullptr);
}

// The total is tag, length bytes and payload: 3 shorts give 1 + 1 + 6 = 8, and 16384 floats give 1
// + 3 + 65536 = 65540. The refused case near the end has 0x400000 longs, which is 0x1000000 bytes,
// one more than three length bytes can express.
TEST(XhdrElement, LengthBytesFollowTheLength)
{
    struct Case {
        std::uint32_t type;
        std::uint32_t count;
        std::size_t total;
        // For a list this is the child count, so 300 children make a total of 3: the tag and two
        // length bytes.
        std::uint32_t length;
        std::uint32_t lengthBytes;
    };
    for (Case c :
         {Case{XHDR_BYTE, 255, 257, 255, 1}, Case{XHDR_BYTE, 256, 259, 256, 2}, Case{XHDR_BYTE, 0, 2, 0, 1},
          Case{XHDR_SHORT, 3, 8, 6, 1}, Case{XHDR_DOUBLE, 40, 323, 320, 2},
          Case{XHDR_FLOAT, 16384, 65540, 65536, 3}, Case{XHDR_LIST, 300, 3, 300, 2},
          Case{XHDR_LIST, 0, 2, 0, 1}, Case{XHDR_END, 5, 1, 0, 0}, Case{7, 4, 6, 4, 1}}) {
        SCOPED_TRACE(c.type);
        // Starting at 99 shows that the call stores both outputs itself, including the zeros
        // expected for the end marker.
        std::uint32_t length = 99, lb = 99;
        std::vector<std::uint8_t> data(c.count * 8 + 1);
        EXPECT_EQ(xhdr_encoded_size(c.type, c.count, data.data(), &length, &lb), c.total);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(lb, c.lengthBytes);
    }
    // A key of 254 characters is a 255-byte payload with one length byte; one more needs two.
    std::string key(254, 'k');
    std::uint32_t length = 0, lb = 0;
    // The count passed is 0, as the length of a text comes from its terminator.
    EXPECT_EQ(xhdr_encoded_size(XHDR_ASCII, 0, key.c_str(), &length, &lb), 257u);
    EXPECT_EQ(length, 255u);
    EXPECT_EQ(lb, 1u);
    key += 'k';
    EXPECT_EQ(xhdr_encoded_size(XHDR_ASCII, 0, key.c_str(), &length, &lb), 259u);
    EXPECT_EQ(lb, 2u);
    const char16_t wide[] = u"Ab";
    EXPECT_EQ(xhdr_encoded_size(XHDR_UNICODE, 0, wide, &length, &lb), 8u);
    EXPECT_EQ(length, 6u);
    // Payloads beyond three length bytes cannot be encoded.
    EXPECT_EQ(xhdr_encoded_size(XHDR_LONG, 0x400000, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(xhdr_elem_size(XHDR_END), 0u);
    EXPECT_EQ(xhdr_elem_size(XHDR_LIST), 1u);
    EXPECT_EQ(xhdr_elem_size(13), 1u);
}

TEST(XhdrElement, ReaderRefusesMalformedElements)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Each entry breaks one rule: 0x06 announces two length bytes but only one follows, and 0x65
    // 0x04 promises four payload bytes with three present.
    const std::vector<Case> cases = {
        {"end marker with length bits", {0xFD, 0x00}},
        {"ascii without its zero byte", {0x05, 0x02, 'a', 'b'}},
        {"ascii of length 0", {0x05, 0x00}},
        {"boolean byte of 2", {0x21, 0x01, 0x02}},
        {"float length not a multiple of 4", {0x91, 0x03, 1, 2, 3}},
        {"length bytes cut off", {0x06, 0x05}},
        {"payload past the bound", {0x65, 0x04, 1, 2, 3}},
        {"unicode without zero unit", {0x09, 0x04, 'a', 0, 'b', 0}},
        {"unicode shorter than one unit", {0x09, 0x01, 0}},
        {"empty input", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint8_t* cursor = c.bytes.data();
        const std::uint8_t* before = cursor;
        xhdr_item item;
        // Advancing is requested, yet a refused element must leave the cursor where it was.
        EXPECT_FALSE(xhdr_read_item(&item, cursor, true, c.bytes.data() + c.bytes.size()));
        EXPECT_EQ(cursor, before);
    }
}

TEST(XhdrElement, ReaderDecodesEveryKindAndAdvances)
{
    // A list of 2 children, then its key/value pair, then a short array, unicode, an opaque type.
    const std::vector<std::uint8_t> bytes = {0x01, 0x02, // list, 2 children
                                             0x05, 0x02, 'k',  0, // key "k"
                                             0xA9, 0x04, 0x01, 0x00, 0xFE, 0xFF, // shorts 1, -2
                                             0x09, 0x05, 'a',  0,    0,    0,
                                             0x77, // unicode "a" (odd length: the last byte is not a unit)
                                             0x15, 0x02, 7,    8, // type 5, opaque bytes
                                             0xFC};
    const std::uint8_t* cursor = bytes.data();
    const std::uint8_t* bound = bytes.data() + bytes.size();
    xhdr_item item;
    ASSERT_TRUE(xhdr_read_item(&item, cursor, true, bound));
    EXPECT_EQ(item.type, XHDR_LIST);
    EXPECT_EQ(item.count, 2u);
    EXPECT_EQ(item.data, bytes.data() + 2);
    EXPECT_EQ(cursor, bytes.data() + 2); // onto the first child
    ASSERT_TRUE(xhdr_read_item(&item, cursor, true, bound));
    EXPECT_EQ(item.type, XHDR_ASCII);
    EXPECT_EQ(item.count, 2u);
    ASSERT_TRUE(xhdr_read_item(&item, cursor, true, bound));
    EXPECT_EQ(item.type, XHDR_SHORT);
    ASSERT_EQ(item.count, 2u);
    EXPECT_EQ(xhdr_short_at(item.data, 0), 1);
    EXPECT_EQ(xhdr_short_at(item.data, 1), -2);
    ASSERT_TRUE(xhdr_read_item(&item, cursor, true, bound));
    EXPECT_EQ(item.type, XHDR_UNICODE);
    // Five payload bytes hold two whole units, 'a' and zero. The zero unit is not counted, whereas
    // the ASCII count above includes its zero byte.
    EXPECT_EQ(item.count, 1u);
    ASSERT_TRUE(xhdr_read_item(&item, cursor, false, bound));
    EXPECT_EQ(item.type, 5u);
    EXPECT_EQ(item.count, 2u);
    EXPECT_EQ(*cursor, 0x15); // no advance
    EXPECT_EQ(xhdr_find_end(bytes.data(), bound), bound - 1);
}

// The index counts values, not bytes. Bytes 78 56 34 12 read as 0x12345678, and four 0xFF bytes as
// -1.
TEST(XhdrElement, LittleEndianValueAccess)
{
    const std::uint8_t floats[] = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x20, 0xC1}; // 1.5f, -10.0f
    EXPECT_EQ(xhdr_float_at(floats, 0), 1.5f);
    EXPECT_EQ(xhdr_float_at(floats, 1), -10.0f);
    const std::uint8_t longs[] = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(xhdr_long_at(longs, 0), 0x12345678);
    EXPECT_EQ(xhdr_long_at(longs, 1), -1);
    const std::uint8_t dbl[] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}; // 1.5
    EXPECT_EQ(xhdr_double_at(dbl, 0), 1.5);
}
