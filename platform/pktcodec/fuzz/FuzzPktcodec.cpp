// FuzzPktcodec.cpp -- every field reader of a scan packet on arbitrary bytes, short packets padded.
#include <pktcodec/Pktcodec.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
volatile unsigned g_kept; // keeps the reads from being dropped
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A packet always lives in a buffer of the full packet size; what the wire gave fills its start.
    std::vector<std::byte> buffer(CPktcodec::GetDataPacketSize());
    std::memcpy(buffer.data(), data, std::min(size, buffer.size()));
    CPktcodec packet(buffer.data());

    unsigned sink = 0;
    sink += static_cast<unsigned>(packet.NumOfRemaining());
    const std::size_t declared = packet.NumOfData();
    if (packet.IsDataCountValid())
        for (std::size_t k = 0; k < declared / 2; ++k)
            sink += packet.DataValue(k);
    // Past the end of the data and of the buffer the readers answer 0.
    sink += packet.DataValue(declared) + packet.DataValue(CPktcodec::GetDataPacketSize());
    const std::size_t values = std::size_t{packet.NumOfCaps()} * packet.GetNumPcktChannels();
    for (std::size_t k = 0; k < std::min(values, CPktcodec::MaxRawValues() + 1); ++k)
        sink += packet.RawIntensity(k);
    sink += packet.NumOfLines() + packet.NumOfChannels() + packet.CollectCurrent();
    sink += packet.GetPacketSerialNum() + (packet.StarScanStatus() ? 1 : 0);
    sink += static_cast<unsigned>(packet.Direction() + packet.CollectType());

    CPktcodec copy(packet);
    copy.InvertCapOrder();
    copy.InvertCapOrder();
    // Inverting twice gives the packet back.
    if (std::memcmp(copy.GetDataPacket(), packet.GetDataPacket(), CPktcodec::GetDataPacketSize()) != 0)
        __builtin_trap();
    copy.SetRawIntensity(values, 1);

    ZQCapLoc locations;
    for (std::size_t i = 0; i < 192 && 2 * i + 1 < size; ++i)
        locations.loc[i] = os::loadLE16(os::bytesOf(std::span(data, size)), 2 * i);
    for (int cap = -1; cap <= 96; ++cap) {
        std::uint16_t first = 0, second = 0;
        if (Pktcodec_GetOffsets(&locations, cap, &first, &second))
            sink += packet.RawIntensity(first) + packet.RawIntensity(second);
    }
    g_kept = sink;
    return 0;
}
