// ScsiLayerTest.cpp -- the SCSI layer's result codes, packet checks and seal.
#include <scsidiag/ResultCode.h>
#include <scsidiag/ScsiLayer.h>

#include <gtest/gtest.h>

#include "FakeTarget.h"

using namespace scsidiag;
using namespace scsidiagtest;

namespace {

// Member order matters: layer's port factory hands out ports onto target, so target is declared
// first and outlives layer. The factory ignores the port number, and the constructor opens the
// port so that a test can make requests at once.
struct Layer {
    FakeTarget target;
    ScsiLayer layer{[this](int) { return scsi::makeInProcessPort(target); }};
    Bytes buffer = Bytes(65536);
    Layer() { layer.openPort(); }
    // Queues one reply, then makes the request that fetches it, so each call pairs one prepared
    // packet with one result code.
    std::uint32_t receive(Bytes reply, std::size_t size = kMaxReceive)
    {
        target.replies.push_back(std::move(reply));
        return layer.request(4, Operation::Receive, 20, buffer, size);
    }
};

} // namespace

TEST(ScsiLayer, SizesOutsideTheirRangeMoveNothing)
{
    struct Case {
        Operation operation;
        std::size_t size;
        std::uint32_t expected;
    };
    // 23 is one byte short of the 24-byte packet header. Operation::Other is refused with a bare
    // code, without the operation bits that the Send and Receive results carry.
    const Case cases[] = {{Operation::Send, 23, op::kSend | code::kBadCount},
                          {Operation::Send, 65531, op::kSend | code::kBadCount},
                          {Operation::Receive, 23, op::kReceive | code::kBadCount},
                          {Operation::Receive, 32793, op::kReceive | code::kBadCount},
                          {Operation::Other, 24, code::kBadCmd}};
    for (const Case& c : cases) {
        // A new Layer for each case, so the request count starts at zero.
        Layer l;
        EXPECT_EQ(l.layer.request(4, c.operation, 20, l.buffer, c.size), c.expected) << c.size;
        EXPECT_EQ(l.target.requests, 0);
    }
    Layer l;
    // 24 bytes is a header with no body; here the missing buffer is reported, not the count.
    EXPECT_EQ(l.layer.request(4, Operation::Send, 20, {}, 24), op::kSend | code::kNullBuffer);
}

TEST(ScsiLayer, ReceiveChecksCountThenSumThenMagic)
{
    Layer l;
    EXPECT_EQ(l.receive(packet(6, 0, Bytes(8))), 0u); // status 0 is plain success
    EXPECT_EQ(l.receive(packet(0x80, 0x80, Bytes(8))), op::kReceive | code::kInstrument);

    Bytes both = packet(6, 0, Bytes(8));
    both[0] ^= std::byte{1}; // magic and sum both wrong: the sum is tested first
    EXPECT_EQ(l.receive(both), op::kReceive | code::kBadChecksum);

    Bytes magic = packet(6, 0, Bytes(8));
    os::storeLE32(magic, 0, 0x11111111);
    // Sealing again makes the sum right for the altered magic; otherwise kBadChecksum would come
    // first and hide the magic check.
    pktcodec::sealPacket(magic);
    EXPECT_EQ(l.receive(magic), op::kReceive | code::kBadMagic);

    // A byte count beyond the bytes that came is refused before any summing.
    Bytes large = packet(6, 0, Bytes(8));
    // Claims 65520 body bytes where 8 came. The packet is not sealed again, so kBadCount also
    // shows that the count is tested before the sum.
    os::storeLE16(large, 6, 0xFFF0);
    EXPECT_EQ(l.receive(large), op::kReceive | code::kBadCount);
    EXPECT_EQ(l.layer.received(), 0u);

    Bytes empty;
    l.target.replies.clear();
    EXPECT_EQ(l.layer.request(4, Operation::Receive, 20, l.buffer, kMaxReceive),
              op::kReceive | code::kCommError);
}

TEST(ScsiLayer, TheSumCoversWholeBodyWordsAndNotTheLinkWord)
{
    Layer l;
    // 16 bytes are four whole words; 17 leave one byte over. Byte 24 + 15 ends the fourth word in
    // both.
    for (std::size_t body : {16u, 17u}) {
        Bytes p = packet(6, 0, Bytes(body));
        p[24 + 15] ^= std::byte{0x40}; // inside the last whole word: caught
        EXPECT_EQ(l.receive(p), op::kReceive | code::kBadChecksum) << body;
    }
    Bytes p = packet(6, 0, Bytes(17));
    p[24 + 16] = std::byte{0x55}; // the 17th byte is outside the sum
    os::storeLE32(p, 16, 0xDEADBEEF); // and so is the link word
    EXPECT_EQ(l.receive(p), 0u);
}

TEST(ScsiLayer, SendFillsTheTransportFieldsAndNumbersPackets)
{
    Layer l;
    // The 0x77 fill shows which fields the layer writes: those it sets lose the pattern, the host
    // tag keeps it. Sending 36 of the 40 bytes leaves 36 - 24 = 12 for the count field.
    Bytes p(40, std::byte{0x77});
    p[4] = std::byte{6};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(l.layer.request(4, Operation::Send, 20, p, 36), 0u);
    ASSERT_EQ(l.target.sent.size(), 2u);
    for (std::uint16_t i = 0; i < 2; ++i) {
        const Bytes& s = l.target.sent[i];
        EXPECT_EQ(s.size(), 36u);
        EXPECT_EQ(os::loadLE32(s, 0), pktcodec::kPacketMagic);
        EXPECT_EQ(std::to_integer<int>(s[5]), 0);
        EXPECT_EQ(os::loadLE16(s, 6), 12);
        EXPECT_EQ(os::loadLE16(s, 8), i);
        EXPECT_EQ(os::loadLE16(s, 10), 0);
        EXPECT_EQ(os::loadLE32(s, 16), 0u);
        EXPECT_EQ(os::loadLE32(s, 20), 0x77777777u); // the host tag is the caller's
        EXPECT_EQ(pktcodec::checkPacket(s), pktcodec::PacketCheck::Ok);
    }
}

TEST(ScsiLayer, TextsOfResults)
{
    EXPECT_STREQ(operationText(op::kSend | op::kReceive), "SND_AND_RCV");
    EXPECT_STREQ(operationText(0), "ILLEGAL_CMD?");
    // The operation bits do not change the text: only the code below them selects it.
    EXPECT_STREQ(codeText(op::kReceive | 10), "monitor restart");
    EXPECT_STREQ(codeText(0x44), ": bad cnt");
    EXPECT_STREQ(codeText(0x47), "I: NULL buffer address");
    EXPECT_STREQ(codeText(13), "other");
}

TEST(ScsiLayer, PortsZeroToEight)
{
    std::vector<int> tried;
    ScsiLayer layer([&](int n) -> std::unique_ptr<scsi::Port> {
        tried.push_back(n);
        return nullptr;
    });
    // Port 0 has to be tried before the first nextPort(), hence the do loop. Each null port is
    // passed over until nextPort() returns false after port 8.
    do
        layer.openPort();
    while (layer.nextPort());
    EXPECT_EQ(tried, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ScsiLayer, InquiryMovesSixtyFourBytesWhateverItAsks)
{
    Layer l;
    Bytes data(200);
    ASSERT_EQ(l.layer.inquiry(4, 15, data, 200), 0u);
    EXPECT_EQ(l.target.inquiryAllocation, 200);
    EXPECT_EQ(l.target.inquiryTransfer, 64u);
    // 23 characters and 33 NULs make 56, the 64 bytes moved less the 8 that precede the vendor
    // name in SCSI inquiry data.
    EXPECT_EQ(identification(data), "QVTX    SCAN CONTROLLER" + std::string(33, '\0'));
}
