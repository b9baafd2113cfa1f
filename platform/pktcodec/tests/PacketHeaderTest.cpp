// PacketHeaderTest.cpp -- the checksum seal and the receiver's checks of the packet header.
#include <pktcodec/PacketHeader.h>

#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <vector>

using pktcodec::PacketCheck;

namespace {

// Builds small packets in memory, seals them and checks that the receiver's verdict follows from
// the bytes that were changed. Each test starts from packetWithBody, which leaves the sum and link
// words zero, so sealPacket has to run before checkPacket can return Ok. The spare bytes lie past
// the declared body and are not in the count field. Together the tests fix which bytes the sum
// covers and which check comes first.
std::vector<std::byte> packetWithBody(std::size_t body, std::size_t spare = 0)
{
    std::vector<std::byte> p(pktcodec::kHeaderSize + body + spare);
    os::storeLE32(p, pktcodec::hdr::kMagic, pktcodec::kPacketMagic);
    p[pktcodec::hdr::kCmd] = std::byte{0x80};
    os::storeLE16(p, pktcodec::hdr::kCnt, static_cast<std::uint16_t>(body));
    os::storeLE32(p, pktcodec::hdr::kHost, 0xDCBA9876);
    for (std::size_t i = 0; i < body + spare; ++i)
        p[pktcodec::kHeaderSize + i] = static_cast<std::byte>(0x11 * (i + 1));
    return p;
}

} // namespace

TEST(PacketHeader, SealMakesTheWordsSumToZero)
{
    // Header words: magic, 0x00000080 | (4 << 16), 0, (sum), (next), host; body word 0x44332211.
    auto p = packetWithBody(4);
    pktcodec::sealPacket(p);
    // The sum field holds the negated total of the other summed words, modulo 2^32, so that adding
    // all of them gives zero.
    const std::uint32_t expected = 0u - (0x23571124u + 0x00040080u + 0xDCBA9876u + 0x44332211u);
    EXPECT_EQ(os::loadLE32(p, pktcodec::hdr::kSum), expected);
    EXPECT_EQ(pktcodec::packetSum(p), 0u);
    EXPECT_EQ(pktcodec::checkPacket(p), PacketCheck::Ok);
}

TEST(PacketHeader, BodyCoverage)
{
    struct Case {
        const char* name;
        std::size_t body;
        std::size_t changedByte; // body byte changed after sealing
        PacketCheck expected;
    };
    // Only whole 32-bit words of the body count: 2 bytes make none, and 17 bytes make four, which
    // cover bytes 0 to 15.
    const Case cases[] = {
        {"no body: the header alone is summed", 0, 0, PacketCheck::Ok},
        {"two-byte body is not summed", 2, 1, PacketCheck::Ok},
        {"sixteen-byte body is summed to its last byte", 16, 15, PacketCheck::BadChecksum},
        {"seventeenth byte lies outside the words", 17, 16, PacketCheck::Ok},
        {"first body word is summed", 8, 0, PacketCheck::BadChecksum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The spare bytes keep the changed byte inside the buffer when the body is empty.
        auto p = packetWithBody(c.body, 4);
        pktcodec::sealPacket(p);
        p[pktcodec::kHeaderSize + c.changedByte] ^= std::byte{0x5A};
        EXPECT_EQ(pktcodec::checkPacket(p), c.expected);
    }
}

TEST(PacketHeader, LinkWordIsOutsideTheSum)
{
    auto p = packetWithBody(12);
    pktcodec::sealPacket(p);
    os::storeLE32(p, pktcodec::hdr::kNext, 0xFFFFFFFF);
    EXPECT_EQ(pktcodec::checkPacket(p), PacketCheck::Ok);
}

TEST(PacketHeader, ChecksumIsTestedBeforeTheKindTag)
{
    auto p = packetWithBody(8);
    pktcodec::sealPacket(p);
    auto wrongTag = p;
    // The tag is itself a summed word, so changing it alone also breaks the sum.
    os::storeLE32(wrongTag, pktcodec::hdr::kMagic, 0x12345678);
    EXPECT_EQ(pktcodec::checkPacket(wrongTag), PacketCheck::BadChecksum);
    // A wrong tag under a correct sum is the magic failure.
    pktcodec::sealPacket(wrongTag);
    EXPECT_EQ(pktcodec::checkPacket(wrongTag), PacketCheck::BadMagic);
}

TEST(PacketHeader, DeclaredBodyMustBePresent)
{
    auto p = packetWithBody(40);
    pktcodec::sealPacket(p);
    // One byte less than the 64 needed, then one byte less than the header itself; exactly 64
    // passes.
    EXPECT_EQ(pktcodec::checkPacket(std::span(p).first(24 + 39)), PacketCheck::Short);
    EXPECT_EQ(pktcodec::checkPacket(std::span(p).first(23)), PacketCheck::Short);
    EXPECT_EQ(pktcodec::checkPacket(std::span(p).first(24 + 40)), PacketCheck::Ok);
}
