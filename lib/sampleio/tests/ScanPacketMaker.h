// ScanPacketMaker.h -- builds scan packets as the instrument sends them, for tests.
#pragma once

#include <pktcodec/Pktcodec.h>

#include <cstdint>
#include <vector>

namespace testpkt {

inline void put16(std::byte* p, std::size_t off, std::uint16_t v)
{
    os::storeLE16(std::span<std::byte>(p + off, 2), 0, v);
}

struct ScanPacket {
    std::uint16_t caps = 96;
    std::uint16_t lines = 1;
    std::uint8_t channels = 2; // of the scan
    std::uint8_t packetChannels = 2; // in this packet
    char direction = 'F';
    std::uint8_t method = 0; // 0 one value per capillary, 1 raw pixels
    std::uint8_t current = 1; // currents collected
    std::vector<std::uint16_t> currents; // by data index (capillary i at caps - 1 - i)
    std::vector<std::uint16_t> raw; // raw intensities, channels interleaved

    CPktcodec make() const
    {
        CPktcodec pkt;
        std::byte* p = pkt.GetDataPacket();
        put16(p, 0, 0x1124);
        put16(p, 2, 0x2357);
        put16(p, 24, CPktcodec::kScanDataType);
        put16(p, 30, static_cast<std::uint16_t>(57 + 192 + 2 * raw.size()));
        p[74] = static_cast<std::byte>(direction);
        p[75] = static_cast<std::byte>(method);
        put16(p, 76, caps);
        put16(p, 78, lines);
        p[80] = static_cast<std::byte>(channels);
        p[81] = static_cast<std::byte>(packetChannels);
        p[82] = static_cast<std::byte>(current);
        for (std::size_t k = 0; k < currents.size() && k < 96; ++k)
            put16(p, 89 + 2 * k, currents[k]);
        for (std::size_t k = 0; k < raw.size(); ++k)
            pkt.SetRawIntensity(k, raw[k]);
        return pkt;
    }
};

} // namespace testpkt
