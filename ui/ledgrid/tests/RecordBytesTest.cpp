// RecordBytesTest.cpp -- records written as byte blocks and read back; hostile blocks refused.
#include "TestBox.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ledgridtest;

namespace {

// Turns catalog records into byte blocks and back, checking the exact layout, the reading side and
// what gets refused. Blocks are made in two calls: the first passes a null buffer to learn the
// size, the second fills a buffer of that size. The shared starting point is a box holding one
// record, "abc" with 1234 and "x", whose bytes then go to a second, initially empty box. The last
// test does the same with a sub-box that has no record.
struct OneIntOneString {
    BoxFixture fx;
    OneIntOneString()
    {
        fx.start();
        fx.add("abc", 1234, "x");
    }
};

} // namespace

TEST(RecordBytes, HeaderBlockLayout)
{
    OneIntOneString rec;
    int size = 0;
    ASSERT_TRUE(rec.fx.box->SerializeRecord(0, nullptr, 0, FALSE, &size, FALSE, TRUE));
    // 28 is the seven header words, 16 the int's four words, 4 the name "abc" with its terminator,
    // and 14 three words plus "x" with its terminator: 62 in all.
    EXPECT_EQ(size, 28 + 16 + 4 + 14);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    ASSERT_TRUE(rec.fx.box->SerializeRecord(0, bytes.data(), size, FALSE, &size, FALSE, TRUE));
    // Little-endian words: length, N, M, uncommitted, not in database, position, fully loaded;
    // then reserved, set, default, value of the int; the name; reserved, set, default and text.
    const unsigned char expected[] = {62, 0, 0, 0, 1, 0, 0, 0, 1,    0,    0, 0, 1,   0,   0,   0,
                                      1,  0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0,   0,   0,   0,
                                      1,  0, 0, 0, 0, 0, 0, 0, 0xd2, 0x04, 0, 0, 'a', 'b', 'c', 0,
                                      0,  0, 0, 0, 1, 0, 0, 0, 0,    0,    0, 0, 'x', 0};
    ASSERT_EQ(sizeof expected, 62u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, sizeof expected));

    // The writer keeps to the buffer it is given.
    std::vector<unsigned char> small(61, 0xEE);
    // One byte short is enough to fail. The needed size still comes back, so a caller can enlarge
    // the buffer and retry, and the 0xEE fill shows that the first byte was not written.
    EXPECT_FALSE(rec.fx.box->SerializeRecord(0, small.data(), 61, FALSE, &size, FALSE, TRUE));
    EXPECT_EQ(size, 62);
    EXPECT_EQ(small[0], 0xEE);
    EXPECT_FALSE(rec.fx.box->SerializeRecord(-1, nullptr, 0, FALSE, &size, FALSE, TRUE));

    // The short block: no header, its first word the length.
    rec.fx.box->SelectRecord(0);
    rec.fx.dlg.button(kEdit).click();
    int shortSize = 0;
    // Unlike SerializeRecord, this size query returns FALSE for a null buffer although it does set
    // the size, so callers must not take that FALSE to mean that no size is known.
    EXPECT_FALSE(rec.fx.box->SerializeNewRecord(nullptr, 0, &shortSize));
    EXPECT_EQ(shortSize, 16 + 14);
    std::vector<unsigned char> shortBlock(static_cast<std::size_t>(shortSize));
    EXPECT_TRUE(rec.fx.box->SerializeNewRecord(shortBlock.data(), shortSize, &shortSize));
    EXPECT_EQ(shortBlock[0], 30);
}

TEST(RecordBytes, ReadBackAddsTheRecord)
{
    OneIntOneString source;
    int size = 0;
    source.fx.box->SerializeRecord(0, nullptr, 0, FALSE, &size, FALSE, TRUE);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    source.fx.box->SerializeRecord(0, bytes.data(), size, FALSE, &size, FALSE, TRUE);

    BoxFixture target;
    target.start();
    ASSERT_TRUE(target.box->DeSerializeNewRecord(bytes.data(), size, FALSE, TRUE, TRUE));
    EXPECT_EQ(target.shown(), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(target.box->GetNumNewItems(), 1);
    EXPECT_TRUE(target.box->GetRecord(0)->SameValues(*source.fx.box->GetRecord(0)));
    EXPECT_TRUE(target.box->GetRecord(0)->m_bNotInDatabase);

    // Every cut of the block is refused and adds nothing.
    for (int cut = 0; cut < size; ++cut) {
        SCOPED_TRACE(cut);
        // The block's own length word says 62, so a cut of 4 to 61 bytes contradicts it, and a cut
        // of 0 to 3 cannot even hold that word.
        EXPECT_FALSE(target.box->DeSerializeNewRecord(bytes.data(), cut, FALSE, TRUE, TRUE));
    }
    EXPECT_EQ(target.box->GetTotNumItems(), 1);
}

TEST(RecordBytes, HostileBlocksAreRefused)
{
    OneIntOneString source;
    int size = 0;
    source.fx.box->SerializeRecord(0, nullptr, 0, FALSE, &size, FALSE, TRUE);
    std::vector<unsigned char> good(static_cast<std::size_t>(size));
    source.fx.box->SerializeRecord(0, good.data(), size, FALSE, &size, FALSE, TRUE);

    struct Case {
        const char* what;
        std::size_t at;
        unsigned char byte;
    };
    // Each case changes one byte of the 62-byte block. Byte 7 is the top byte of the int count,
    // making it 0x40000001; times 16 bytes per int that wraps to 16 in 32 bits, so a size check
    // must not multiply carelessly. The strings start at 28 + 16 + 4 = 48, so a length of 50
    // leaves them 2 of their 14 bytes. Byte 61 is the final terminator.
    const Case cases[] = {
        {"length past the buffer", 0, 63},     {"length below the header", 0, 20},
        {"int count of another layout", 4, 2}, {"string count of another layout", 8, 9},
        {"huge int count", 7, 0x40},           {"length cutting the string values", 0, 50},
        {"text without its end", 61, 'y'},
    };
    BoxFixture target;
    target.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bad = good;
        bad[c.at] = c.byte;
        EXPECT_FALSE(target.box->DeSerializeNewRecord(bad.data(), int(bad.size()), FALSE, FALSE, FALSE));
    }
    EXPECT_EQ(target.box->GetTotNumItems(), 0);
}

TEST(RecordBytes, SubBoxRegionWithMissingRecordHoldsZeroWord)
{
    BoxFixture fx;
    FakeDialog subDlg;
    subDlg.list(500);
    TestBox sub(&subDlg, 0, 201, true, true, 500);
    std::string chem;
    sub.declare = [&](TestBox& b) { b.AddStrVariable(&chem, 110, 10); };
    sub.Initialize();
    fx.box->declare = [&](TestBox& b) {
        b.AddIntVariable(&b.count, 101, 1);
        b.AddSubBox(3, &sub);
    };
    fx.start();
    ASSERT_TRUE(fx.add("P", 5));
    int size = 0;
    ASSERT_TRUE(fx.box->SerializeRecord(0, nullptr, 0, TRUE, &size, FALSE, TRUE));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    ASSERT_TRUE(fx.box->SerializeRecord(0, bytes.data(), size, TRUE, &size, FALSE, TRUE));
    // With the sub-box flag TRUE the block opens with the sub-box region, so a zero word stands
    // where the header's length would otherwise be.
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);

    BoxFixture target;
    FakeDialog subDlg2;
    subDlg2.list(500);
    TestBox sub2(&subDlg2, 0, 201, true, true, 500);
    sub2.declare = sub.declare;
    sub2.Initialize();
    target.box->declare = [&](TestBox& b) {
        b.AddIntVariable(&b.count, 101, 1);
        b.AddSubBox(3, &sub2);
    };
    target.start();
    // The sub-box flag must match the one used for writing. The zero word is accepted as "no
    // sub-record": the outer record is added and the sub-box stays empty.
    ASSERT_TRUE(target.box->DeSerializeNewRecord(bytes.data(), size, TRUE, TRUE, FALSE));
    EXPECT_EQ(target.box->GetTotNumItems(), 1);
    EXPECT_EQ(sub2.GetTotNumItems(), 0);
}
