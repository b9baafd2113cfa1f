// PktcodecTest.cpp -- the scan packet layout as CPktcodec reads and changes it.
#include <pktcodec/Pktcodec.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks CPktcodec against packets whose bytes are set by hand at literal offsets, so that a wrong
// offset inside the class cannot cancel itself out. put16 stores a little-endian word through a
// bare pointer and takes for granted that kPacketSize bytes lie behind it. Some tests wrap a
// buffer of their own, which the object then reads and writes in place; others let the object
// supply the packet and reach it through GetDataPacket.
void put16(std::byte* p, std::size_t off, std::uint16_t v)
{
    os::storeLE16(std::span<std::byte>(p, CPktcodec::kPacketSize), off, v);
}

TEST(Pktcodec, FieldsSitWhereTheInstrumentPutsThem)
{
    std::vector<std::byte> buf(CPktcodec::GetDataPacketSize());
    std::byte* p = buf.data();
    // The count covers what follows byte 32: 57 header bytes up to offset 89, 96 currents of two
    // bytes, then 2 * 96 intensities of two bytes. That is 633, of which NumOfData leaves 576.
    put16(p, 30, 57 + 192 + 4 * 96); // currents and two channels of 96 capillaries
    p[74] = std::byte{'R'};
    p[75] = std::byte{1};
    put16(p, 76, 96);
    put16(p, 78, 3);
    p[80] = std::byte{4};
    p[81] = std::byte{2};
    p[82] = std::byte{1};
    // Index 95 is the last current: 89 + 190 = 279, and the intensities begin right after it at
    // 281.
    put16(p, 89 + 2 * 95, 1234); // current of capillary 0
    put16(p, 281, 777);
    put16(p, 60, 0xBEEF);

    CPktcodec pkt(p);
    EXPECT_EQ(pkt.GetDataPacket(), p);
    EXPECT_EQ(pkt.Data() - pkt.GetDataPacket(), 89);
    EXPECT_EQ(pkt.RawIntensities() - pkt.GetDataPacket(), 281);
    EXPECT_EQ(pkt.NumOfData(), 192u + 4 * 96);
    EXPECT_TRUE(pkt.IsDataCountValid());
    EXPECT_EQ(pkt.NumOfRemaining(), 57u + 192 + 4 * 96);
    EXPECT_EQ(CPktcodec::GetHeaderSize() + pkt.NumOfRemaining(), 89 + pkt.NumOfData());
    EXPECT_EQ(pkt.DataValue(95), 1234);
    EXPECT_EQ(pkt.RawIntensity(0), 777);
    EXPECT_EQ(pkt.NumOfCaps(), 96);
    EXPECT_EQ(pkt.NumOfLines(), 3);
    EXPECT_EQ(pkt.NumOfChannels(), 4);
    EXPECT_EQ(pkt.GetNumPcktChannels(), 2);
    EXPECT_EQ(pkt.Direction(), 0);
    EXPECT_EQ(pkt.CollectType(), 0); // method 1, raw pixels
    EXPECT_EQ(pkt.CollectCurrent(), Pktcodec_CollectCurrentOn);
    EXPECT_EQ(pkt.GetPacketSerialNum(), 0xBEEF);
    EXPECT_FALSE(pkt.StarScanStatus()); // type word 0: a status packet
    // The object looks at the wrapped buffer on each call, so the new type word is seen without
    // building another object.
    put16(p, 24, 14);
    EXPECT_TRUE(pkt.StarScanStatus());

    pkt.NumOfLines() = 1;
    pkt.SetCollectTypeNormal();
    EXPECT_EQ(pkt.CollectType(), 1);
    EXPECT_EQ(std::to_integer<int>(p[78]), 1); // written through to the wrapped buffer
    // The direction comes from the letter in the packet: 'R' read as 0 above, 'F' reads as 1.
    p[74] = std::byte{'F'};
    EXPECT_EQ(pkt.Direction(), 1);
}

TEST(Pktcodec, ScanStatusSerialNumberAndCapillaryError)
{
    struct Case {
        std::uint16_t type, serial, capillaryError;
        int scanning;
    };
    // 0x0E00 is 14 with its bytes swapped, so the last case fails if the type word is read in the
    // wrong order. Serial 0xFFFF must come back unsigned.
    for (Case c : {Case{14, 1, 0, 1}, Case{14, 0xFFFF, 3, 1}, Case{10, 7, 0, 0}, Case{0, 0, 0, 0},
                   Case{0x0E00, 0, 0, 0}}) {
        SCOPED_TRACE(c.type);
        std::vector<std::byte> buf(CPktcodec::GetDataPacketSize());
        put16(buf.data(), 24, c.type);
        put16(buf.data(), 60, c.serial);
        put16(buf.data(), 64, c.capillaryError);
        CPktcodec pkt(buf.data());
        EXPECT_EQ(pkt.StarScanStatus(), c.scanning);
        EXPECT_EQ(pkt.GetPacketSerialNum(), c.serial);
        EXPECT_EQ(pkt.CapillariesNotFound(), c.capillaryError != 0);
    }
}

TEST(Pktcodec, DataCountBeyondTheBufferIsInvalid)
{
    CPktcodec pkt;
    put16(pkt.GetDataPacket(), 30, 0xFFFF);
    EXPECT_FALSE(pkt.IsDataCountValid());
    // An oversized count is cut down to the bytes that really follow offset 32, so a loop over it
    // stays inside the packet.
    EXPECT_EQ(pkt.NumOfRemaining(), CPktcodec::GetDataPacketSize() - 32);
    // Taking 57 from 10 in unsigned arithmetic would wrap to a huge count; the result has to stop
    // at zero.
    put16(pkt.GetDataPacket(), 30, 10); // shorter than the scan header
    EXPECT_EQ(pkt.NumOfData(), 0u);
    // MaxRawValues() is the first index out of range.
    EXPECT_EQ(pkt.RawIntensity(CPktcodec::MaxRawValues()), 0);
    pkt.SetRawIntensity(CPktcodec::MaxRawValues(), 5); // ignored, no write past the buffer
}

TEST(Pktcodec, InvertCapOrderReversesEachChannelAndKeepsCurrents)
{
    CPktcodec pkt;
    pkt.NumOfCaps() = 5;
    pkt.GetDataPacket()[81] = std::byte{2};
    // The two channels are interleaved, so capillary k has its values at 2k and 2k + 1. With five
    // capillaries index 0 ends up with 104 and index 8 with 100, while the middle one, 102 at
    // index 4, stays where it is.
    for (std::size_t k = 0; k < 5; ++k) {
        pkt.SetRawIntensity(2 * k, static_cast<std::uint16_t>(100 + k));
        pkt.SetRawIntensity(2 * k + 1, static_cast<std::uint16_t>(200 + k));
    }
    put16(pkt.GetDataPacket(), 89, 42);
    pkt.InvertCapOrder();
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(pkt.RawIntensity(2 * k), 104 - k);
        EXPECT_EQ(pkt.RawIntensity(2 * k + 1), 204 - k);
    }
    EXPECT_EQ(pkt.DataValue(0), 42);
}

TEST(Pktcodec, CopyIsIndependent)
{
    CPktcodec a;
    a.NumOfCaps() = 96;
    // The copy needs a packet of its own; with a shared one the 5 written through b would show up
    // in a.
    CPktcodec b(a);
    b.NumOfCaps() = 5;
    EXPECT_EQ(a.NumOfCaps(), 96);
    EXPECT_NE(a.GetDataPacket(), b.GetDataPacket());
    a = b;
    EXPECT_EQ(a.NumOfCaps(), 5);
}

TEST(Pktcodec, OffsetsAndBuildCheck)
{
    ZQCapLoc loc;
    // The second offset sits 96 entries after the first, so index 3 takes loc[3] and loc[99].
    loc.loc[3] = 40;
    loc.loc[99] = 41;
    std::uint16_t first = 0, second = 0;
    EXPECT_TRUE(Pktcodec_GetOffsets(&loc, 3, &first, &second));
    EXPECT_EQ(first, 40);
    EXPECT_EQ(second, 41);
    EXPECT_FALSE(Pktcodec_GetOffsets(&loc, 96, &first, &second));
    EXPECT_FALSE(Pktcodec_GetOffsets(nullptr, 0, &first, &second));
    EXPECT_TRUE(Is_384_Pktcodec_DLL(false));
    EXPECT_FALSE(Is_384_Pktcodec_DLL(true));
}

} // namespace
