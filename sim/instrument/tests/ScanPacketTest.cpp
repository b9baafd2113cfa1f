// ScanPacketTest.cpp -- strokes land in scan-data packets at the fields the readers use.
#include "siminstrument/ScanPacket.h"

#include <gtest/gtest.h>
#include <os/ByteOrder.h>

using namespace siminstrument;

// Builds strokes with a StrokeGenerator or by hand, packs them with makeScanPacket or
// makePktcodec, and reads the fields back at fixed offsets or through the CPktcodec accessors.
// Samples are 16-bit little-endian words that start at byte 281.
TEST(ScanPacket, FieldsSamplesAndChecksum)
{
    StrokeConfig c;
    c.setUniformIntensity(1000, 800);
    StrokeGenerator g(c);
    g.next();
    // The second stroke is the one tested, and its packet carries 'R' at byte 74.
    const Stroke r = g.next();
    const std::vector<std::uint8_t> b = makeScanPacket(r);
    ASSERT_EQ(b.size(), CPktcodec::kPacketSize);
    EXPECT_EQ(os::loadLE16(os::bytesOf(b), 24), 14);
    const int length = os::loadLE16(os::bytesOf(b), 30);
    // With 7200 samples this is 249 + 14400 = 14649 bytes.
    EXPECT_EQ(length, 249 + 2 * 7200);
    EXPECT_EQ(b[74], 'R');
    for (std::size_t i = 0; i < r.samples.size(); i += 97)
        EXPECT_EQ(os::loadLE16(os::bytesOf(b), 281 + 2 * i), r.samples[i]) << i;
    EXPECT_TRUE(checksumValid(b));
    std::vector<std::uint8_t> bad = b;
    // Byte 300 lies among the samples, so one flipped bit there must break the checksum.
    bad[300] ^= 1;
    EXPECT_FALSE(checksumValid(bad));
}

TEST(ScanPacket, OverlongStrokeIsCutToTheLargestDataLength)
{
    Stroke s;
    s.samples.assign(20000, 7);
    const std::vector<std::uint8_t> b = makeScanPacket(s);
    // Only whole samples fit: 28743 / 2 gives 14371, so the length is 28991, one below the limit
    // of 28992.
    EXPECT_EQ(os::loadLE16(os::bytesOf(b), 30), 249 + 2 * ((28992 - 249) / 2));
    EXPECT_TRUE(checksumValid(b));
}

TEST(ScanPacket, WrapperSeesTheStroke)
{
    StrokeConfig c;
    c.setUniformIntensity(1000, 800);
    StrokeGenerator g(c);
    // The declarators run left to right, so f is the first stroke and r the second, with
    // directions 1 and 0.
    const Stroke f = g.next(), r = g.next();
    const CPktcodec pf = makePktcodec(f), pr = makePktcodec(r);
    EXPECT_EQ(pf.Direction(), 1);
    EXPECT_EQ(pr.Direction(), 0);
    EXPECT_EQ(pf.CollectType(), 0);
    EXPECT_EQ(pf.GetNumPcktChannels(), 2);
    EXPECT_TRUE(pf.IsDataCountValid());
    for (std::size_t i = 0; i < f.samples.size(); i += 131)
        EXPECT_EQ(pf.RawIntensity(i), f.samples[i]) << i;
}
