// PacketHeader.cpp -- the checksum rule of the instrument packet header.
#include <pktcodec/PacketHeader.h>

#include <os/ByteOrder.h>

namespace pktcodec {

std::uint32_t packetSum(std::span<const std::byte> packet)
{
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < kHeaderSize; at += 4) {
        if (at != hdr::kNext)
            sum += os::loadLE32(packet, at);
    }
    const std::size_t body = os::loadLE16(packet, hdr::kCnt);
    const std::size_t present = packet.size() - kHeaderSize;
    for (std::size_t at = 0; at + 4 <= body && at + 4 <= present; at += 4)
        sum += os::loadLE32(packet, kHeaderSize + at);
    return sum;
}

void sealPacket(std::span<std::byte> packet)
{
    os::storeLE32(packet, hdr::kSum, 0);
    os::storeLE32(packet, hdr::kSum, 0u - packetSum(packet));
}

PacketCheck checkPacket(std::span<const std::byte> packet)
{
    if (packet.size() < kHeaderSize || packet.size() - kHeaderSize < os::loadLE16(packet, hdr::kCnt))
        return PacketCheck::Short;
    if (packetSum(packet) != 0)
        return PacketCheck::BadChecksum;
    if (os::loadLE32(packet, hdr::kMagic) != kPacketMagic)
        return PacketCheck::BadMagic;
    return PacketCheck::Ok;
}

} // namespace pktcodec
