// PutTest.cpp -- writing at key paths: byte layout, order, nesting, replacement, refusals and room.
#include "HeaderBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Gives only the tag and count of a list; the children follow as separate parts. The count covers
// keys and values, so one pair is 2.
std::vector<std::uint8_t> listOf(std::uint8_t children)
{
    return {0x01, children};
}
std::vector<std::uint8_t> stringValue(const std::string& s)
{
    return keyBytes(s);
}

} // namespace

TEST(XhdrPut, KeysAreStoredInCaseInsensitiveOrder)
{
    // Writing B first forces the second put to insert in front of it instead of appending.
    HeaderBuffer h;
    ASSERT_EQ(h.putString("B", "2"), xhdr_put_result::ok);
    ASSERT_EQ(h.putString("A", "1"), xhdr_put_result::ok);
    EXPECT_EQ(h.bytes(), concat({keyBytes("A"), stringValue("1"), keyBytes("B"), stringValue("2"), {0xFC}}));

    xhdr_item item;
    ASSERT_EQ(xhdr_find_length("a", h.start(), &item, h.bound()), 8u);
    EXPECT_EQ(item.type, XHDR_ASCII);
    EXPECT_STREQ(reinterpret_cast<const char*>(item.data), "1");

    // Letters fold to lower case before the unsigned compare, so "_" (0x5F) sorts before letters
    // and "Z" after "a".
    HeaderBuffer o;
    // Raw byte order would give M, Z, _x, a; folded order gives _x, a, M, Z, and the stored names
    // keep their case.
    for (const char* k : {"Z", "a", "_x", "M"})
        ASSERT_EQ(o.putLongs(k, {1}), xhdr_put_result::ok);
    const char** values = nullptr;
    const char** lists = nullptr;
    int nv = 0, nl = 0;
    ASSERT_TRUE(xhdr_enum_list(nullptr, o.start(), &values, &nv, &lists, &nl, o.bound()));
    ASSERT_EQ(nv, 4);
    EXPECT_STREQ(values[0], "_x");
    EXPECT_STREQ(values[1], "a");
    EXPECT_STREQ(values[2], "M");
    EXPECT_STREQ(values[3], "Z");
    EXPECT_EQ(nl, 0);
    std::free(values);
    std::free(lists);
}

TEST(XhdrPut, DottedPathCreatesNestedLists)
{
    HeaderBuffer h;
    // One put creates both missing lists on the way, each with one pair.
    ASSERT_EQ(h.putShorts("X.Y.Z", {7}), xhdr_put_result::ok);
    EXPECT_EQ(h.bytes(), concat({keyBytes("X"),
                                 listOf(2),
                                 keyBytes("Y"),
                                 listOf(2),
                                 keyBytes("Z"),
                                 {0xA9, 0x02, 0x07, 0x00},
                                 {0xFC}}));

    // A second value under Y raises Y's count only; a new top-level key goes after X's subtree.
    ASSERT_EQ(h.putString("x.y.A", "v"), xhdr_put_result::ok);
    // This Y is a top-level key, distinct from X.Y. X keeps its count of 2 because only direct
    // children are counted, while X.Y goes from 2 to 4.
    ASSERT_EQ(h.putLongs("Y", {-1}), xhdr_put_result::ok);
    EXPECT_EQ(h.bytes(), concat({keyBytes("X"),
                                 listOf(2),
                                 keyBytes("Y"),
                                 listOf(4),
                                 keyBytes("A"),
                                 stringValue("v"),
                                 keyBytes("Z"),
                                 {0xA9, 0x02, 0x07, 0x00},
                                 keyBytes("Y"),
                                 {0xB1, 0x04, 0xFF, 0xFF, 0xFF, 0xFF},
                                 {0xFC}}));
    xhdr_item item;
    ASSERT_NE(xhdr_find_length("X.Y.Z", h.start(), &item, h.bound()), 0u);
    EXPECT_EQ(item.type, XHDR_SHORT);
    EXPECT_EQ(xhdr_short_at(item.data, 0), 7);
    EXPECT_EQ(xhdr_find_end(h.start(), h.capacityEnd()), h.end);
}

TEST(XhdrPut, ReplacingMovesTheTailAndTheEndPosition)
{
    HeaderBuffer h;
    ASSERT_EQ(h.putString("A", "short"), xhdr_put_result::ok);
    ASSERT_EQ(h.putString("B", "tail"), xhdr_put_result::ok);
    const std::uint8_t* oldEnd = h.end;
    ASSERT_EQ(h.putString("a", "much longer text"), xhdr_put_result::ok);
    // The text grows from 5 to 16 characters and both lengths fit one length byte, so the tail
    // moves by 11.
    EXPECT_EQ(h.end, oldEnd + 11);
    // The stored key takes the letter case of the last write.
    EXPECT_EQ(
        h.bytes(),
        concat({keyBytes("a"), stringValue("much longer text"), keyBytes("B"), stringValue("tail"), {0xFC}}));
    ASSERT_EQ(h.putString("A", "s"), xhdr_put_result::ok);
    EXPECT_EQ(h.bytes(),
              concat({keyBytes("A"), stringValue("s"), keyBytes("B"), stringValue("tail"), {0xFC}}));
    // The bytes the header gave up are zero, not a stale copy of its tail.
    EXPECT_EQ(h.end[1], 0);
    // The result is the size of the written pair: 4 bytes for the key and 4 for "T".
    EXPECT_EQ(xhdr_put("B", h.start(), h.capacityEnd(), XHDR_ASCII, 0, "T", h.end, -1), 8);
}

TEST(XhdrPut, TypeClashWritesNothingAndIsReportedApart)
{
    HeaderBuffer h;
    ASSERT_EQ(h.putString("CHEMISTRY", "none"), xhdr_put_result::ok);
    ASSERT_EQ(h.putString("NAME", "n"), xhdr_put_result::ok);
    // Comparing the whole header afterwards shows that none of the three refused writes left a
    // trace.
    const auto before = h.bytes();

    EXPECT_EQ(h.putFloats("NAME", {1.0f}), xhdr_put_result::type_clash);
    EXPECT_EQ(h.putString("CHEMISTRY.LASER MODE", "1"), xhdr_put_result::type_clash);
    const float f = 1.0f;
    // The plain put reports a clash as 0, apart from the -1 it gives for other refusals such as
    // lack of room.
    EXPECT_EQ(xhdr_put("NAME", h.start(), h.capacityEnd(), XHDR_FLOAT, 1, &f, h.end, -1), 0);
    EXPECT_EQ(h.bytes(), before);

    // A path step through a string is no value at all.
    EXPECT_EQ(xhdr_find("CHEMISTRY.LASER MODE", h.start(), nullptr, nullptr, -1, h.bound()), nullptr);
    EXPECT_EQ(xhdr_find_length("CHEMISTRY.LASER MODE", h.start(), nullptr, h.bound()), 0u);
}

TEST(XhdrPut, ListValuesAreWrittenEmptyAndExistingListsKept)
{
    HeaderBuffer h;
    ASSERT_EQ(h.putString("L.a", "1"), xhdr_put_result::ok);
    const auto before = h.bytes();
    // The count of 40 is ignored, and the existing list keeps its children. The size of 6 is the
    // key's 4 bytes plus tag and count byte, without the children.
    EXPECT_EQ(xhdr_put("L", h.start(), h.capacityEnd(), XHDR_LIST, 40, nullptr, h.end, -1), 6);
    EXPECT_EQ(h.bytes(), before);
    // A scalar may become an empty list.
    ASSERT_EQ(h.putString("S", "x"), xhdr_put_result::ok);
    // The old text is dropped and the list starts with no children whatever count is passed; the
    // single value listed below depends on that.
    EXPECT_EQ(xhdr_put("S", h.start(), h.capacityEnd(), XHDR_LIST, 9, nullptr, h.end, -1), 6);
    EXPECT_EQ(h.putString("S.b", "2"), xhdr_put_result::ok);
    const char **values = nullptr, **lists = nullptr;
    int nv = 0, nl = 0;
    ASSERT_TRUE(xhdr_enum_list("s", h.start(), &values, &nv, &lists, &nl, h.bound()));
    ASSERT_EQ(nv, 1);
    EXPECT_STREQ(values[0], "b");
    std::free(values);
    std::free(lists);
}

TEST(XhdrPut, OneHundredTwentyEighthPairWidensTheCountField)
{
    HeaderBuffer h(8192);
    char key[16];
    // 127 pairs are 254 children, the highest even number that one count byte can hold.
    for (int i = 0; i < 127; ++i) {
        std::snprintf(key, sizeof key, "L.k%03d", i);
        ASSERT_EQ(h.putShorts(key, {static_cast<std::int16_t>(i)}), xhdr_put_result::ok) << i;
    }
    ASSERT_EQ(h.putString("M", "after"), xhdr_put_result::ok);
    // Bytes 0 to 3 are the key L, byte 4 is the list's tag and byte 5 its count.
    EXPECT_EQ(h.start()[4], 0x01);
    EXPECT_EQ(h.start()[5], 254);
    ASSERT_EQ(h.putShorts("L.k127", {127}), xhdr_put_result::ok);
    // L's value is now tag 0x02 with the count 256 in two bytes.
    EXPECT_EQ(h.start()[4], 0x02);
    // 256 is stored low byte first, as 00 01.
    EXPECT_EQ(h.start()[5], 0x00);
    EXPECT_EQ(h.start()[6], 0x01);

    EXPECT_EQ(xhdr_find_end(h.start(), h.capacityEnd()), h.end);
    const char **values = nullptr, **lists = nullptr;
    int nv = 0, nl = 0;
    ASSERT_TRUE(xhdr_enum_list("L", h.start(), &values, &nv, &lists, &nl, h.bound()));
    EXPECT_EQ(nv, 128);
    EXPECT_EQ(nl, 0);
    EXPECT_STREQ(values[127], "k127");
    std::free(values);
    std::free(lists);
    xhdr_item item;
    // The lookup of M has to pass all 128 pairs of L, so it works only if the widened count is
    // right and the tail has moved with it.
    ASSERT_NE(xhdr_find_length("m", h.start(), &item, h.bound()), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(item.data), "after");
    ASSERT_NE(xhdr_find_length("L.k127", h.start(), &item, h.bound()), 0u);
    EXPECT_EQ(xhdr_short_at(item.data, 0), 127);
}

TEST(XhdrPut, NoRoomLeavesTheHeaderUnchangedAndRetryAfterGrowingWorks)
{
    // Fill a list to 127 pairs in a buffer that has room for the 128th pair but not for the
    // wider count field as well: the write must not leave the pair in without its count.
    HeaderBuffer big(8192);
    char key[16];
    for (int i = 0; i < 127; ++i) {
        std::snprintf(key, sizeof key, "L.k%03d", i);
        ASSERT_EQ(big.putShorts(key, {1}), xhdr_put_result::ok);
    }
    // Works out as 6 bytes for L's key, tag and count, 127 pairs of 11 and the marker: 1404.
    const std::size_t used = big.bytes().size();
    const std::size_t pair = 7 + 4; // key "k127" and one short
    // Eleven spare bytes are one short, since the write needs 12: the pair and the wider count.
    std::vector<std::uint8_t> buf(used + pair, 0);
    std::memcpy(buf.data(), big.start(), used);
    std::uint8_t* end = buf.data() + used - 1;
    // The copy includes the spare bytes, so a write beyond the marker would show as well.
    const std::vector<std::uint8_t> before(buf.begin(), buf.end());
    const std::int16_t v = 1;
    EXPECT_EQ(xhdr_put_shorts("L.k127", &v, 1, buf.data(), buf.data() + buf.size(), end),
              xhdr_put_result::no_room);
    EXPECT_EQ(xhdr_put("L.k127", buf.data(), buf.data() + buf.size(), XHDR_SHORT, 1, &v, end, -1), -1);
    EXPECT_EQ(end, buf.data() + used - 1);
    EXPECT_EQ(std::vector<std::uint8_t>(buf.begin(), buf.end()), before);

    // One more byte is just enough. Resizing may move the storage, so `end` is worked out again
    // from the new address.
    buf.resize(buf.size() + 1);
    end = buf.data() + used - 1;
    EXPECT_EQ(xhdr_put_shorts("L.k127", &v, 1, buf.data(), buf.data() + buf.size(), end),
              xhdr_put_result::ok);
    EXPECT_EQ(end, buf.data() + buf.size() - 1);

    // Top level: the end marker must stay before the capacity end.
    std::uint8_t small[10];
    std::uint8_t* e = small;
    ASSERT_TRUE(xhdr_init(small, small + sizeof small));
    // The pair takes 4 + 5 = 9 bytes and the marker one more, so a capacity of 9 is refused and
    // one of 10 is filled exactly.
    EXPECT_EQ(xhdr_put_string("K", "ab", small, small + 9, e), xhdr_put_result::no_room);
    EXPECT_EQ(e, small);
    EXPECT_EQ(xhdr_put_string("K", "ab", small, small + 10, e), xhdr_put_result::ok);
    EXPECT_EQ(e, small + 9);
}

TEST(XhdrPut, RefusesBadEndPositionsPathsAndTypes)
{
    HeaderBuffer h;
    ASSERT_EQ(h.putString("A", "1"), xhdr_put_result::ok);
    // This is the byte before the marker, so it does not agree with where the header really ends.
    std::uint8_t* wrong = h.end - 1;
    EXPECT_EQ(xhdr_put_string("B", "2", h.start(), h.capacityEnd(), wrong), xhdr_put_result::invalid);
    EXPECT_EQ(xhdr_put("B", h.start(), h.capacityEnd(), XHDR_ASCII, 0, "2", wrong, -1), -1);
    // Each of these has an empty name somewhere: at the start, at the end or between two dots.
    for (const char* path : {"", ".", "A.", ".A", "A..B"})
        EXPECT_EQ(h.putString(path, "x"), xhdr_put_result::invalid) << path;
    // The end marker is no value; stored after a key it would end the header early for readers.
    EXPECT_EQ(xhdr_put("E", h.start(), h.capacityEnd(), XHDR_END, 0, nullptr, h.end, -1), -1);
    EXPECT_EQ(h.putString("A", nullptr), xhdr_put_result::invalid);
    // One byte more than the limit. The buffer could not hold it either, so getting `invalid`
    // shows that the length is judged before the room.
    const std::vector<std::uint8_t> huge(XHDR_MAX_LENGTH + 1);
    EXPECT_EQ(xhdr_put_bytes("H", huge.data(), static_cast<std::uint32_t>(huge.size()), h.start(),
                             h.capacityEnd(), h.end),
              xhdr_put_result::invalid);
}

TEST(XhdrPut, SingleNameIntoAListFromItsFirstChild)
{
    HeaderBuffer h;
    ASSERT_EQ(h.putString("L.b", "2"), xhdr_put_result::ok);
    xhdr_item list;
    ASSERT_NE(xhdr_find_length("L", h.start(), &list, h.bound()), 0u);
    // The start is L's first child, so L's count byte lies before the range handed over. A
    // replacement leaves the number of children alone, which is why this call suits a name that
    // already exists. The cast only removes const from bytes that the buffer itself holds as
    // writable.
    auto* first = const_cast<std::uint8_t*>(list.data);
    // Replacing inside the list with its pair count as the limit keeps the list's count right.
    EXPECT_GT(xhdr_put("B", first, h.capacityEnd(), XHDR_ASCII, 0, "3", h.end, 1), 0);
    ASSERT_NE(xhdr_find_length("L.b", h.start(), &list, h.bound()), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(list.data), "3");
}

// All values go into one header first and are read back afterwards, so later writes have to leave
// earlier ones intact. The text types pass a count of 0 because their terminator gives the length.
TEST(XhdrPut, EveryTypeRoundTripsThroughPutFindAndPrint)
{
    const double doubles[] = {2.5, -1e-7};
    const float floats[] = {0.5f};
    const std::int16_t shorts[] = {-32768, 32767};
    const std::int32_t longs[] = {-5};
    const std::uint8_t bytes[] = {0, 200};
    const std::uint8_t bools[] = {1, 0, 1};
    const std::uint8_t opaque[] = {9, 8, 7};
    const char16_t wide[] = u"w\u00e9";
    struct Case {
        const char* key;
        std::uint32_t type;
        std::uint32_t count;
        const void* data;
        std::vector<std::uint8_t> stored; // payload as it must lie in the header
        const char* printed; // null: the printer refuses the type
    };
    // Integers are stored in two's complement, low byte first: -5 becomes FB FF FF FF and -32768
    // becomes 00 80.
    const Case cases[] = {
        {"ascii", XHDR_ASCII, 0, "hi", {'h', 'i', 0}, "hi"},
        {"bool", XHDR_BOOLEAN, 3, bools, {1, 0, 1}, "1, 0, 1"},
        {"byte", XHDR_BYTE, 2, bytes, {0, 200}, "0, 200"},
        {"double",
         XHDR_DOUBLE,
         2,
         doubles,
         // struct.pack("<dd", 2.5, -1e-7)
         {0, 0, 0, 0, 0, 0, 0x04, 0x40, 0x48, 0xAF, 0xBC, 0x9A, 0xF2, 0xD7, 0x7A, 0xBE},
         "2.5, -1e-07"},
        {"float", XHDR_FLOAT, 1, floats, {0, 0, 0, 0x3F}, "0.5"},
        {"long", XHDR_LONG, 1, longs, {0xFB, 0xFF, 0xFF, 0xFF}, "-5"},
        {"opaque", 13, 3, opaque, {9, 8, 7}, nullptr},
        {"short", XHDR_SHORT, 2, shorts, {0x00, 0x80, 0xFF, 0x7F}, "-32768, 32767"},
        {"wide", XHDR_UNICODE, 0, wide, {'w', 0, 0xE9, 0, 0, 0}, nullptr},
    };
    HeaderBuffer h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_GT(xhdr_put(c.key, h.start(), h.capacityEnd(), c.type, c.count, c.data, h.end, -1), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        xhdr_item item;
        ASSERT_NE(xhdr_find_length(c.key, h.start(), &item, h.bound()), 0u);
        EXPECT_EQ(item.type, c.type);
        EXPECT_EQ(std::vector<std::uint8_t>(item.data, item.data + c.stored.size()), c.stored);
        char text[64];
        // For "wide" the null only skips this comparison; its text is checked below as 16-bit
        // units.
        if (c.printed) {
            ASSERT_TRUE(xhdr_value_to_text(text, item.type, item.count, item.data, sizeof text - 1));
            EXPECT_STREQ(text, c.printed);
        }
    }
    char16_t out[8];
    xhdr_item w;
    ASSERT_NE(xhdr_find_length("wide", h.start(), &w, h.bound()), 0u);
    // Unicode comes out as 16-bit units through the char pointer, and the limit of 12 stays within
    // the array's 16 bytes.
    ASSERT_TRUE(xhdr_value_to_text(reinterpret_cast<char*>(out), w.type, w.count, w.data, 12));
    EXPECT_EQ(std::u16string(out), u"w\u00e9");
    char text[8];
    xhdr_item o;
    ASSERT_NE(xhdr_find_length("opaque", h.start(), &o, h.bound()), 0u);
    // An opaque type can be stored and found again, but it has no text form.
    EXPECT_FALSE(xhdr_value_to_text(text, o.type, o.count, o.data, 7));
}
