// FuzzPacketHeader.cpp -- the receiver's header check on arbitrary bytes; a packet that passes
// must still pass after its link word changes and after being sealed again.
#include <pktcodec/PacketHeader.h>

#include <os/ByteOrder.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::byte> p(size);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = static_cast<std::byte>(data[i]);
    const pktcodec::PacketCheck check = pktcodec::checkPacket(p);
    if (check == pktcodec::PacketCheck::Ok) {
        os::storeLE32(p, pktcodec::hdr::kNext, os::loadLE32(p, pktcodec::hdr::kNext) + 1);
        if (pktcodec::checkPacket(p) != pktcodec::PacketCheck::Ok)
            std::abort();
    }
    if (check != pktcodec::PacketCheck::Short) {
        pktcodec::sealPacket(p);
        if (pktcodec::packetSum(p) != 0)
            std::abort();
    }
    return 0;
}
