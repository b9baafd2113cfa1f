// ScanMsgTest.cpp -- the record's constructions and its little-endian wire layout.
#include <scanlink/ScanMsg.h>

#include <os/Regstore.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

// Checks how each SCAN_MSG constructor fills the record, how store and load lay it out in bytes,
// and how the instrument identifier reaches the registry. Text, raw block and ACQU_PARM
// constructions all end up in the same 1008-byte payload, so the tests look at its edges as well
// as its start. Sequence numbers are drawn from a generator that ScanMsgSeed restarts, which is
// why seeding comes just before the messages that are compared.
TEST(ScanMsg, ConstructionsFillIdSequenceStatusAndPayload)
{
    SCAN_MSG empty;
    EXPECT_EQ(empty.id, 0u);
    EXPECT_EQ(empty.status, 0u);

    ScanMsgSeed(12345);
    SCAN_MSG text(25, "STOPRUN");
    EXPECT_EQ(text.id, 25u);
    EXPECT_EQ(text.status, 66u);
    EXPECT_LE(text.sequence, 65535u);
    EXPECT_EQ(text.further, 0u);
    EXPECT_EQ(ScanMsgText(text), "STOPRUN");
    EXPECT_EQ(text.payload[7], 0);

    ScanMsgSeed(12345);
    EXPECT_EQ(SCAN_MSG(25, "x").sequence, text.sequence) << "the sequence follows the seed";

    // 1500 characters leave no room for a terminator in the payload, so ScanMsgText has to stop at
    // 1008 by itself.
    std::string full(1500, 'A');
    SCAN_MSG longText(25, full.c_str());
    EXPECT_EQ(ScanMsgText(longText).size(), 1008u) << "cut at the payload, never read past it";

    std::array<std::uint8_t, 1008> block;
    block.fill(0x5A);
    SCAN_MSG fromBlock(13, block.data());
    EXPECT_EQ(fromBlock.payload[1007], 0x5A);
    // The cast picks the block constructor; a bare nullptr would fit the text constructor equally
    // well.
    SCAN_MSG noBlock(13, static_cast<const std::uint8_t*>(nullptr));
    EXPECT_EQ(noBlock.payload[0], 0);

    ACQU_PARM parm;
    parm.direction = 1;
    // Four different bytes make the order visible: the low byte 0x04 lands at offset 32 and the
    // high byte 0x01 at 35, with the prefix right after at 36.
    parm.change = 0x01020304;
    std::strcpy(parm.prefix, "run7");
    SCAN_MSG dataset(48, parm);
    EXPECT_EQ(dataset.payload[0], 1);
    EXPECT_EQ(dataset.payload[32], 0x04);
    EXPECT_EQ(dataset.payload[35], 0x01);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dataset.payload + 36)), "run7");
}

TEST(ScanMsg, WireLayoutIsLittleEndianAndRoundTrips)
{
    SCAN_MSG msg(69, "abc");
    msg.sequence = 0x0A0B;
    msg.further = 0x11223344;
    // Left uninitialised, so the payload comparison at the end also needs store to write the zeros
    // after "abc".
    std::array<std::byte, kScanMsgSize> wire;
    msg.store(wire);
    EXPECT_EQ(wire[0], std::byte{69});
    EXPECT_EQ(wire[4], std::byte{0x0B});
    EXPECT_EQ(wire[5], std::byte{0x0A});
    EXPECT_EQ(wire[8], std::byte{0x44});
    EXPECT_EQ(wire[12], std::byte{66});
    EXPECT_EQ(wire[16], std::byte{'a'});
    SCAN_MSG back = SCAN_MSG::load(wire);
    EXPECT_EQ(back.id, 69u);
    EXPECT_EQ(back.further, 0x11223344u);
    EXPECT_EQ(std::memcmp(back.payload, msg.payload, kScanMsgPayloadSize), 0);
}

TEST(ScanMsg, InstrumentIdGoesToTheRegistryForTheRunControlProgram)
{
    testkit::TempRoot root;
    ASSERT_TRUE(Pelix_WriteInstrumentID("CV01-00042"));
    char id[260] = {};
    ASSERT_TRUE(_GetRegStr("Corvex", "InstrumentID", id, sizeof id));
    EXPECT_STREQ(id, "CV01-00042");
    // A null identifier is reported as failure.
    EXPECT_FALSE(Pelix_WriteInstrumentID(nullptr));
}
