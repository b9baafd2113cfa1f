// PacketDetailsTest.cpp -- CPacketDetails from valid and hostile scan packets.
#include <sampleio/PacketDetails.h>

#include "ScanPacketMaker.h"

#include <gtest/gtest.h>

namespace {

// Checks how a scan packet's header fields become a channel range, and that inconsistent counts
// are refused. Direction matters when a scan is split over two packets: with four channels, two
// per packet, F covers channels 0 to 1 and R covers 2 to 3. The end is exclusive.
TEST(PacketDetails, ChannelsOfOneAndTwoPacketScans)
{
    struct Case {
        const char* name;
        std::uint8_t channels, packetChannels;
        char direction;
        int first, end;
    } cases[] = {
        {"two channels forward", 2, 2, 'F', 0, 2},
        {"two channels reverse", 2, 2, 'R', 0, 2},
        {"four channels, first half", 4, 2, 'F', 0, 2},
        {"four channels, second half", 4, 2, 'R', 2, 4},
        {"one channel", 1, 1, 'R', 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testpkt::ScanPacket s;
        s.channels = c.channels;
        s.packetChannels = c.packetChannels;
        s.direction = c.direction;
        s.raw.assign(96u * c.packetChannels, 1);
        CPacketDetails d;
        ASSERT_EQ(d.Get(s.make()), 1);
        EXPECT_EQ(d.firstChannel, c.first);
        EXPECT_EQ(d.endChannel, c.end);
        EXPECT_EQ(d.packetChannels, c.packetChannels);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.valuesPerChannel, 96);
    }
}

TEST(PacketDetails, RefusesCountsThatDoNotAddUp)
{
    testpkt::ScanPacket good;
    good.raw.assign(192, 0);
    CPktcodec odd = good.make();
    // Values take two bytes, so 383 bytes hold no whole number of them. In the next case 382 bytes
    // make 191 values, which two channels cannot share evenly.
    testpkt::put16(odd.GetDataPacket(), 30, static_cast<std::uint16_t>(57 + 192 + 383)); // odd
    CPktcodec uneven = good.make();
    testpkt::put16(uneven.GetDataPacket(), 30, static_cast<std::uint16_t>(57 + 192 + 382));
    CPktcodec beyond = good.make();
    testpkt::put16(beyond.GetDataPacket(), 30, 0xFFFE);
    CPktcodec shortData = good.make();
    // 100 bytes is less than the 192 that come before the channel values.
    testpkt::put16(shortData.GetDataPacket(), 30, 57 + 100);
    testpkt::ScanPacket five = good;
    five.channels = 4;
    five.direction = 'R';
    // The second half starts at channel 2, and 2 + 3 = 5 exceeds the scan's 4.
    five.packetChannels = 3; // would end at channel 5
    testpkt::ScanPacket none = good;
    none.packetChannels = 0;

    CPacketDetails d;
    EXPECT_EQ(d.Get(odd), 0);
    EXPECT_EQ(d.Get(uneven), 0);
    EXPECT_EQ(d.Get(beyond), 0);
    EXPECT_EQ(d.Get(shortData), 0);
    EXPECT_EQ(d.Get(five.make()), 0);
    EXPECT_EQ(d.Get(none.make()), 0);
    // The unchanged packet still passes, so the refusals come from the altered fields.
    EXPECT_EQ(d.Get(good.make()), 1);
}

} // namespace
