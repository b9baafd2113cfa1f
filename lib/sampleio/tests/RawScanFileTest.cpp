// RawScanFileTest.cpp -- raw scan files written back to back or padded, read packet by packet.
#include "RawScanFile.h"

#include "ScanPacketMaker.h"

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using sampleio::ZQRawScanFile;

testpkt::ScanPacket packetNumber(std::uint16_t n, char direction = 'F')
{
    testpkt::ScanPacket s;
    s.direction = direction;
    s.currents.assign(96, 0);
    s.raw.resize(192);
    for (std::size_t k = 0; k < s.raw.size(); ++k)
        s.raw[k] = static_cast<std::uint16_t>(n * 1000 + k);
    for (std::size_t k = 0; k < 96; ++k)
        s.currents[k] = static_cast<std::uint16_t>(n * 100 + k);
    return s;
}

const std::size_t kPacketBytes = 89 + 192 + 2 * 192;

TEST(RawScanFile, WrittenPacketsReadBackOneByOne)
{
    testkit::TempRoot root;
    const auto path = root / "run.raw";
    ZQRawScanFile out;
    CErrorCode error;
    ASSERT_TRUE(out.Open(path, 1, error));
    for (std::uint16_t n = 1; n <= 3; ++n)
        ASSERT_TRUE(out.WritePacket(packetNumber(n).make(), error));
    std::vector<std::byte> trailer(632, std::byte{0});
    std::memcpy(trailer.data() + 450, "ESD1", 4);
    ASSERT_TRUE(out.Close(trailer, error));
    EXPECT_EQ(std::filesystem::file_size(path), 3 * kPacketBytes + 632);

    ZQRawScanFile in;
    ASSERT_TRUE(in.Open(path, 0, error)) << error.ComposeText();
    EXPECT_TRUE(in.BackToBack());
    for (std::uint16_t n = 1; n <= 3; ++n) {
        CPktcodec pkt;
        bool eof = true;
        ASSERT_TRUE(in.ReadPacket(pkt, eof, n != 2, error));
        ASSERT_FALSE(eof);
        EXPECT_EQ(in.ReadPosition(), n * kPacketBytes);
        EXPECT_EQ(pkt.NumOfCaps(), 96);
        // With the read data flag 0 the data are skipped, not read.
        EXPECT_EQ(pkt.RawIntensity(5), n == 2 ? 0 : n * 1000 + 5);
    }
    // The library's own 632-byte header after the packets is not read as packets.
    CPktcodec pkt;
    bool eof = false;
    ASSERT_TRUE(in.ReadPacket(pkt, eof, true, error));
    EXPECT_TRUE(eof);
    EXPECT_EQ(in.PacketCount(), 3u);
}

TEST(RawScanFile, PaddedPacketsAreToldApartAndSkipped)
{
    testkit::TempRoot root;
    const auto path = root / "padded.raw";
    std::string bytes;
    for (std::uint16_t n = 1; n <= 3; ++n) {
        CPktcodec pkt = packetNumber(n, n % 2 ? 'F' : 'R').make();
        // Packets of another origin differ in their status words and fill the whole buffer.
        pkt.GetDataPacket()[60] = static_cast<std::byte>(n);
        bytes.append(reinterpret_cast<const char*>(pkt.GetDataPacket()), CPktcodec::GetDataPacketSize());
    }
    // Make the second packet's header differ from the first in most bytes as read back to back.
    testkit::writeFile(path, bytes);
    ZQRawScanFile in;
    CErrorCode error;
    ASSERT_TRUE(in.Open(path, 0, error));
    EXPECT_FALSE(in.BackToBack());
    for (std::uint16_t n = 1; n <= 3; ++n) {
        CPktcodec pkt;
        bool eof = true;
        ASSERT_TRUE(in.ReadPacket(pkt, eof, true, error));
        ASSERT_FALSE(eof);
        EXPECT_EQ(in.ReadPosition(), n * CPktcodec::GetDataPacketSize());
        EXPECT_EQ(pkt.RawIntensity(0), n * 1000);
    }
    CPktcodec pkt;
    bool eof = false;
    ASSERT_TRUE(in.ReadPacket(pkt, eof, true, error));
    EXPECT_TRUE(eof);
    EXPECT_EQ(in.PacketCount(), 3u);
}

TEST(RawScanFile, ShortFilesEndQuietlyAndHostileCountsAreRefused)
{
    testkit::TempRoot root;
    CErrorCode error;
    ZQRawScanFile f;
    EXPECT_FALSE(f.Open(root / "x.raw", 2, error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(108));

    // Fewer than H bytes: end of file, no packet counted.
    testkit::writeFile(root / "short.raw", std::string(50, '\1'));
    ZQRawScanFile s;
    ASSERT_TRUE(s.Open(root / "short.raw", 0, error));
    CPktcodec pkt;
    bool eof = false;
    ASSERT_TRUE(s.ReadPacket(pkt, eof, true, error));
    EXPECT_TRUE(eof);
    EXPECT_EQ(s.PacketCount(), 0u);

    // A packet cut off in its data: end of file too.
    CPktcodec good = packetNumber(1).make();
    testkit::writeFile(root / "cut.raw",
                       std::string(reinterpret_cast<const char*>(good.GetDataPacket()), 200));
    ZQRawScanFile c;
    ASSERT_TRUE(c.Open(root / "cut.raw", 0, error));
    ASSERT_TRUE(c.ReadPacket(pkt, eof, true, error));
    EXPECT_TRUE(eof);
    EXPECT_EQ(c.PacketCount(), 0u);

    // A data count beyond the packet is error 115, nothing read into the packet.
    CPktcodec bad = packetNumber(1).make();
    testpkt::put16(bad.GetDataPacket(), 30, 0xFFFF);
    std::string bytes(reinterpret_cast<const char*>(bad.GetDataPacket()), CPktcodec::GetDataPacketSize());
    bytes += std::string(70000, '\0');
    testkit::writeFile(root / "bad.raw", bytes);
    ZQRawScanFile b;
    CErrorCode badError;
    EXPECT_FALSE(b.Open(root / "bad.raw", 0, badError));
    EXPECT_EQ(badError.GetMessage(), CErrorCode::GetString(115));

    // Writing such a packet is refused as well.
    ZQRawScanFile w;
    ASSERT_TRUE(w.Open(root / "w.raw", 1, error));
    CErrorCode writeError;
    EXPECT_FALSE(w.WritePacket(bad, writeError));
    EXPECT_EQ(writeError.GetMessage(), CErrorCode::GetString(115));
}

TEST(RawScanFile, SplitGivesCurrentsAndChannelArrays)
{
    testpkt::ScanPacket s = packetNumber(2, 'R');
    s.channels = 4; // the second half of a four-channel scan
    sampleio::RawSplit split;
    CErrorCode error;
    ASSERT_TRUE(sampleio::SplitRawPacket(s.make(), 96, split, error));
    EXPECT_EQ(split.valuesPerChannel, 96);
    EXPECT_EQ(split.firstChannel, 2);
    EXPECT_EQ(split.packetChannels, 2);
    EXPECT_EQ(split.channels, 4);
    EXPECT_EQ(split.current[0], 200);
    EXPECT_EQ(split.current[95], 295);
    EXPECT_EQ(split.channel[2][0], 2000);
    EXPECT_EQ(split.channel[3][0], 2001);
    EXPECT_EQ(split.channel[2][10], 2020);
    EXPECT_EQ(split.channel[0][0], 0);

    // A packet of fewer values than capillaries fills only what its arrays hold.
    testpkt::ScanPacket tiny;
    tiny.raw.assign(2, 9);
    ASSERT_TRUE(sampleio::SplitRawPacket(tiny.make(), 96, split, error));
    EXPECT_EQ(split.valuesPerChannel, 1);
    EXPECT_EQ(split.storage.size(), 10u);

    testpkt::ScanPacket odd;
    odd.raw.assign(3, 9);
    EXPECT_FALSE(sampleio::SplitRawPacket(odd.make(), 96, split, error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(115));
}

} // namespace
