// PacketHeader.cpp -- the checksum rule of the instrument packet header.
#include <pktcodec/PacketHeader.h>

#include <os/ByteOrder.h>

#include <algorithm>

namespace pktcodec {

std::uint32_t packetSum(std::span<const std::byte> packet)
{
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < kHeaderSize; at += 4) {
        if (at != hdr::kNext)
            sum += os::loadLE32(packet, at);
    }
    const std::size_t body = os::loadLE16(packet, hdr::kCnt);
    const std::size_t present = packet.size() > kHeaderSize ? packet.size() - kHeaderSize : 0;
    // Bodies run to 32 KB and every packet sent or received is summed: the words are put together
    // here from the bytes in their order rather than through a bounds-checked load each.
    const std::size_t words = std::min(body, present) / 4;
    const std::byte* p = packet.data() + kHeaderSize;
    for (std::size_t w = 0; w < words; ++w, p += 4)
        sum += static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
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
