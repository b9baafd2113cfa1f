// ScanFieldsTest.cpp -- a stroke written through the scan-header encoder reads back unchanged, and
// lands where CPktcodec reads it.
#include <pktcodec/Pktcodec.h>
#include <pktcodec/ScanFields.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes a scan header and its values with the encoders, then reads the same bytes back through
// the decoders and through CPktcodec, so that the two views of the layout have to agree.
// reverseStroke supplies word values such as 0x0203, whose unequal bytes reveal a swap. The
// buffers are filled with a nonzero byte beforehand, which shows what the encoders leave alone.
// The second test cuts the span short to check the bounds of both directions.
pktcodec::ScanFields reverseStroke()
{
    pktcodec::ScanFields f;
    f.type = CPktcodec::kScanDataType;
    f.status = 0x0203;
    f.length = 0x1234;
    f.nodeStates = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    f.escStatus = 0x55;
    f.fifo = 0x0506;
    f.packetNumber = 0x0708;
    f.queued = 0x090a;
    f.detectError = 0x0b0c;
    f.templateStatus = 0x0d0e;
    f.direction = 'R';
    f.method = 1;
    f.caps = 96;
    f.lines = 3;
    f.channels = 4;
    f.packetChannels = 2;
    f.collectCurrent = Pktcodec_CollectCurrentOn;
    return f;
}

TEST(ScanFields, StrokeRoundTripsAndCPktcodecReadsIt)
{
    constexpr std::byte kFill{0xa5};
    std::vector<std::byte> buf(CPktcodec::kPacketSize, kFill);
    const pktcodec::ScanFields fields = reverseStroke();
    pktcodec::encodeScanFields(buf, fields);
    for (std::size_t i = 0; i < CPktcodec::kCurrentCount; ++i)
        pktcodec::encodeCurrent(buf, i, static_cast<std::uint16_t>(1000 + i));
    // The values run from 40000 to 41197, above 32767, so a read as signed 16-bit would come back
    // negative.
    for (std::size_t k = 0; k < 400; ++k)
        pktcodec::encodeRawValue(buf, k, static_cast<std::uint16_t>(40000 + 3 * k));

    EXPECT_EQ(pktcodec::decodeScanFields(buf), fields);
    for (std::size_t i = 0; i < CPktcodec::kCurrentCount; ++i)
        EXPECT_EQ(pktcodec::decodeCurrent(buf, i), 1000 + i) << i;
    for (std::size_t k = 0; k < 400; ++k)
        EXPECT_EQ(pktcodec::decodeRawValue(buf, k), 40000 + 3 * k) << k;

    const CPktcodec scan(buf.data());
    // Direction and collect type are translated, not copied: the letter 'R' and method 1 both read
    // as 0.
    EXPECT_EQ(scan.Direction(), 0);
    EXPECT_EQ(scan.CollectType(), 0);
    EXPECT_EQ(scan.NumOfCaps(), 96);
    EXPECT_EQ(scan.NumOfLines(), 3);
    EXPECT_EQ(scan.NumOfChannels(), 4);
    EXPECT_EQ(scan.GetNumPcktChannels(), 2);
    EXPECT_EQ(scan.CollectCurrent(), Pktcodec_CollectCurrentOn);
    // The length word counts the 57 header bytes after it too, so 4660 leaves 4603 bytes of data.
    EXPECT_EQ(scan.NumOfData(), 0x1234u - 57);
    EXPECT_EQ(scan.DataValue(95), 1095);
    EXPECT_EQ(scan.RawIntensity(399), 40000 + 3 * 399);
    // The fields the wrapper does not name, at the instrument's byte positions.
    EXPECT_EQ(buf[28], std::byte{0x03});
    // The node states are not contiguous: the first eight fill bytes 32 to 39 and the ninth sits
    // at 68.
    EXPECT_EQ(buf[32], std::byte{11});
    EXPECT_EQ(buf[39], std::byte{18});
    EXPECT_EQ(buf[68], std::byte{19});
    EXPECT_EQ(buf[55], std::byte{0x55});
    // Words are stored low byte first, so 0x0506 puts 0x06 at its lower address.
    EXPECT_EQ(buf[58], std::byte{0x06});
    EXPECT_EQ(buf[62], std::byte{0x0a});
    EXPECT_EQ(buf[64], std::byte{0x0c});
    EXPECT_EQ(buf[66], std::byte{0x0e});
    // Bytes between the fields keep what was there.
    for (std::size_t at : {26, 27, 40, 54, 56, 57, 69, 73, 83, 88})
        EXPECT_EQ(buf[at], kFill) << at;
}

TEST(ScanFields, ShortBytesReadAsZeroAndAreNotWrittenPast)
{
    std::vector<std::byte> buf(CPktcodec::kPacketSize, std::byte{0xff});
    const std::span<std::byte> head(buf.data(), 60); // through the fifo word, half the packet number
    pktcodec::encodeScanFields(head, reverseStroke());
    pktcodec::encodeRawValue(head, 0, 7);
    pktcodec::encodeCurrent(head, 0, 7);
    // These positions lie past the 60-byte span but inside the real buffer, so a write that
    // ignored the span's end would replace the 0xff here.
    EXPECT_EQ(buf[60], std::byte{0xff});
    EXPECT_EQ(buf[61], std::byte{0xff});
    EXPECT_EQ(buf[CPktcodec::kDataOffset], std::byte{0xff});
    EXPECT_EQ(buf[CPktcodec::kRawOffset], std::byte{0xff});

    // With 61 bytes the packet number has only its first byte, which is 0xff. A result of 0
    // instead of 255 shows that a word cut in half is not pieced together.
    const pktcodec::ScanFields got = pktcodec::decodeScanFields(std::span<const std::byte>(buf.data(), 61));
    EXPECT_EQ(got.fifo, 0x0506);
    EXPECT_EQ(got.packetNumber, 0); // one byte of it present
    EXPECT_EQ(got.direction, 0);
    EXPECT_EQ(got.nodeStates[8], 0);
    EXPECT_EQ(pktcodec::decodeRawValue(head, 0), 0);
    // The buffer is full length here and the index is one past the last, so the zero comes from
    // the index check.
    EXPECT_EQ(pktcodec::decodeRawValue(buf, CPktcodec::MaxRawValues()), 0);
    EXPECT_EQ(pktcodec::decodeCurrent(buf, CPktcodec::kCurrentCount), 0);
}

} // namespace
