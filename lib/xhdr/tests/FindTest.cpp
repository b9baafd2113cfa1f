// FindTest.cpp -- searching, pair walking, listing and key positions, on good and hostile headers.
#include "HeaderBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Owns the two arrays that a listing allocates and releases them with free(). The names in them
// point into the header itself, so the header has to outlive this object. An object must remain
// the only owner of its arrays.
struct KeyLists {
    const char** values = nullptr;
    const char** lists = nullptr;
    // Starting at -1 lets a test tell a count of 0 written by the call from one it left alone.
    int nv = -1;
    int nl = -1;
    ~KeyLists()
    {
        std::free(values);
        std::free(lists);
    }
    bool run(const char* path, const std::uint8_t* start, const std::uint8_t* bound)
    {
        return xhdr_enum_list(path, start, &values, &nv, &lists, &nl, bound);
    }
};

// Two top-level pairs result: the list CHEMISTRY, holding CHANNEL1, LASER MODE and NAME, and then
// PLATE ID. EXPECT is used because the fatal ASSERT macros need a function that returns void.
HeaderBuffer sampleHeader()
{
    HeaderBuffer h;
    EXPECT_EQ(h.putString("CHEMISTRY.NAME", "BigDye"), xhdr_put_result::ok);
    EXPECT_EQ(h.putShorts("CHEMISTRY.LASER MODE", {2}), xhdr_put_result::ok);
    EXPECT_EQ(h.putFloats("CHEMISTRY.CHANNEL1.GAIN", {1.5f}), xhdr_put_result::ok);
    EXPECT_EQ(h.putString("PLATE ID", "P-17"), xhdr_put_result::ok);
    // Returning by move or elision keeps the vector's storage, so the end pointer inside stays
    // valid; in a copy it would point into the old buffer.
    return h;
}

} // namespace

TEST(XhdrFind, MatchesGiveThePairLengthMissesTheInsertionPoint)
{
    HeaderBuffer h = sampleHeader();
    xhdr_item item;
    std::uint32_t length = 99;
    // A list value counts by its tag and length bytes only.
    const std::uint8_t* chem = xhdr_find("chemistry", h.start(), &item, &length, -1, h.bound());
    EXPECT_EQ(chem, h.start());
    // The key takes tag, length byte, 9 letters and a zero, 12 bytes; the list adds its tag and
    // one count byte.
    EXPECT_EQ(length, 12u + 2u);
    EXPECT_EQ(item.type, XHDR_LIST);
    // Three pairs make six children, as keys and values are counted separately.
    EXPECT_EQ(item.count, 6u);

    EXPECT_EQ(xhdr_find_length("CHEMISTRY.LASER MODE", h.start(), &item, h.bound()), 13u + 4u);
    EXPECT_EQ(item.type, XHDR_SHORT);

    // "BASE" sorts before "CHEMISTRY": inserted at the start; "ZZ" after everything: the end marker.
    EXPECT_EQ(xhdr_find("BASE", h.start(), nullptr, &length, -1, h.bound()), h.start());
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(xhdr_find("ZZ", h.start(), nullptr, &length, -1, h.bound()), h.end);
    EXPECT_EQ(xhdr_find_length("ZZ", h.start(), nullptr, h.bound()), 0u);
    // A pair limit of 0 answers the list start at once; a limit stops the walk after that many pairs.
    EXPECT_EQ(xhdr_find("ZZ", h.start() + 3, nullptr, &length, 0, h.bound()), h.start() + 3);
    const std::uint8_t* afterChem = xhdr_find("PLATE ID", h.start(), nullptr, nullptr, -1, h.bound());
    // The one pair passed is CHEMISTRY with its whole subtree, so the walk ends at PLATE ID.
    EXPECT_EQ(xhdr_find("ZZ", h.start(), nullptr, &length, 1, h.bound()), afterChem);
    // A null or empty name has no insertion point, so the answer is null, although a listing takes
    // both as the top level.
    EXPECT_EQ(xhdr_find(nullptr, h.start(), nullptr, nullptr, -1, h.bound()), nullptr);
    EXPECT_EQ(xhdr_find("", h.start(), nullptr, nullptr, -1, h.bound()), nullptr);
}

TEST(XhdrFind, ItemStartFindsTheKeyAgainFromItsText)
{
    // The key payload is one byte longer than its text: 254 characters still use one length byte
    // and 255 need two, so the tag lies 2 or 3 bytes before the text.
    for (std::size_t len : {1u, 10u, 254u, 255u, 300u}) {
        SCOPED_TRACE(len);
        HeaderBuffer h(2048);
        std::string key(len, 'K');
        ASSERT_EQ(h.putString("A", "first"), xhdr_put_result::ok);
        ASSERT_EQ(h.putString(key.c_str(), "v"), xhdr_put_result::ok);
        KeyLists keys;
        ASSERT_TRUE(keys.run(nullptr, h.start(), h.bound()));
        ASSERT_EQ(keys.nv, 2);
        const std::uint8_t* tag = xhdr_item_start(keys.values[1]);
        EXPECT_EQ(tag, xhdr_find(key.c_str(), h.start(), nullptr, nullptr, -1, h.bound()));
        xhdr_item item;
        EXPECT_NE(xhdr_find_length(keys.values[1], tag, &item, h.bound()), 0u);
        EXPECT_STREQ(reinterpret_cast<const char*>(item.data), "v");
    }
}

TEST(XhdrFind, NextPairWalksPairsAndStopsAtTheEnd)
{
    HeaderBuffer h;
    ASSERT_EQ(h.putString("A", "1"), xhdr_put_result::ok);
    const std::uint8_t* cursor = h.start();
    const char* key = nullptr;
    xhdr_item value;
    EXPECT_EQ(xhdr_next_pair(&key, cursor, &value, false, h.bound()), 8u);
    EXPECT_EQ(cursor, h.start());
    EXPECT_EQ(xhdr_next_pair(&key, cursor, &value, true, h.bound()), 8u);
    EXPECT_STREQ(key, "A");
    EXPECT_EQ(cursor, h.end);
    // A return of 1 stands for the end marker, and the cursor stays on it even when advancing is
    // asked for. Zero means malformed, and a real pair is longer than 1.
    EXPECT_EQ(xhdr_next_pair(&key, cursor, &value, true, h.bound()), 1u);
    EXPECT_EQ(cursor, h.end);
    // A key that is not text, or a value cut by the bound, is malformed.
    const std::uint8_t notText[] = {0x65, 0x01, 0x00, 0x05, 0x02, 'a', 0, 0xFC};
    const std::uint8_t* p = notText;
    EXPECT_EQ(xhdr_next_pair(&key, p, &value, true, notText + sizeof notText), 0u);
    p = h.start();
    EXPECT_EQ(xhdr_next_pair(&key, p, &value, true, h.start() + 6), 0u);
}

TEST(XhdrFind, EnumListSeparatesValuesAndLists)
{
    HeaderBuffer h = sampleHeader();
    KeyLists top;
    ASSERT_TRUE(top.run(nullptr, h.start(), h.bound()));
    ASSERT_EQ(top.nv, 1);
    ASSERT_EQ(top.nl, 1);
    EXPECT_STREQ(top.values[0], "PLATE ID");
    EXPECT_STREQ(top.lists[0], "CHEMISTRY");

    KeyLists chem;
    ASSERT_TRUE(chem.run("Chemistry", h.start(), h.bound()));
    ASSERT_EQ(chem.nv, 2);
    ASSERT_EQ(chem.nl, 1);
    EXPECT_STREQ(chem.values[0], "LASER MODE");
    EXPECT_STREQ(chem.values[1], "NAME");
    EXPECT_STREQ(chem.lists[0], "CHANNEL1");

    // An absent path fails with a null array and a count of 0, and a scalar fails too. An empty
    // header succeeds with the same null and 0, so the return value has to be checked to tell them
    // apart.
    KeyLists missing, scalar, empty;
    EXPECT_FALSE(missing.run("NOPE", h.start(), h.bound()));
    EXPECT_EQ(missing.values, nullptr);
    EXPECT_EQ(missing.nv, 0);
    EXPECT_FALSE(scalar.run("PLATE ID", h.start(), h.bound()));
    HeaderBuffer e;
    ASSERT_TRUE(empty.run("", e.start(), e.bound()));
    EXPECT_EQ(empty.nv, 0);
    EXPECT_EQ(empty.values, nullptr);
}

TEST(XhdrFind, EnumListGrowsPastOneHundredKeys)
{
    HeaderBuffer h(16384);
    char key[16];
    for (int i = 0; i < 250; ++i) {
        // Zero padding makes text order equal numeric order, so the last name listed is K249.
        std::snprintf(key, sizeof key, "K%03d", i);
        ASSERT_EQ(h.putLongs(key, {i}), xhdr_put_result::ok);
    }
    KeyLists keys;
    ASSERT_TRUE(keys.run(nullptr, h.start(), h.bound()));
    ASSERT_EQ(keys.nv, 250);
    EXPECT_STREQ(keys.values[0], "K000");
    EXPECT_STREQ(keys.values[249], "K249");
}

TEST(XhdrFind, HostileHeadersGiveNoneNeverAReadPastTheBound)
{
    // A list claiming more children than follow, an odd child count, and a list cut by the end.
    const std::vector<std::vector<std::uint8_t>> hostile = {
        concat({keyBytes("L"), {0x01, 0x04}, keyBytes("a"), keyBytes("1"), {0xFC}}),
        concat({keyBytes("L"), {0x01, 0x03}, keyBytes("a"), keyBytes("1"), keyBytes("b"), {0xFC}}),
        concat({keyBytes("L"), {0x03, 0xFF, 0xFF, 0xFF}}),
        concat({{0x65, 0x01, 0x00}, keyBytes("x"), {0xFC}}),
    };
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(i);
        // A copy sized exactly, so the sanitizer sees any read past the end.
        auto* bytes = new std::uint8_t[hostile[i].size()];
        std::memcpy(bytes, hostile[i].data(), hostile[i].size());
        const std::uint8_t* bound = bytes + hostile[i].size();
        KeyLists top, inner;
        // Even the top-level listing meets the damage, as getting past L means walking its
        // children; in the fourth case the very first key is not text.
        EXPECT_FALSE(top.run(nullptr, bytes, bound));
        EXPECT_FALSE(inner.run("L", bytes, bound));
        EXPECT_EQ(xhdr_find_length("L.zz", bytes, nullptr, bound), 0u);
        // A sound header would give an insertion point for this absent name; a malformed one gives
        // null.
        EXPECT_EQ(xhdr_find("ZZ", bytes, nullptr, nullptr, -1, bound), nullptr);
        delete[] bytes;
    }

    // Deep nesting: a hundred thousand lists inside each other, each claiming two children.
    std::vector<std::uint8_t> deep;
    // Each level adds 6 bytes, and the innermost list has no children at all, just the end marker
    // after it. A walk that recursed once per level could run out of stack here.
    for (int i = 0; i < 100000; ++i) {
        auto k = keyBytes("d");
        deep.insert(deep.end(), k.begin(), k.end());
        deep.push_back(0x01);
        deep.push_back(0x02);
    }
    deep.push_back(0xFC);
    KeyLists d;
    EXPECT_FALSE(d.run(nullptr, deep.data(), deep.data() + deep.size()));
    // "e" sorts after "d", so the search has to get past the entire nest.
    EXPECT_EQ(xhdr_find("e", deep.data(), nullptr, nullptr, -1, deep.data() + deep.size()), nullptr);
    // The flat walk finds the marker the writer would append at.
    EXPECT_EQ(xhdr_find_end(deep.data(), deep.data() + deep.size()), deep.data() + deep.size() - 1);
}
