// FuzzScanPacket.cpp -- feeds arbitrary scan packets to the packet description and to the data
// handler's raw conversion and scan-record assembly.
#include "ScanDataHandler.h"

#include <sampleio/PacketDetails.h>

#include <pktcodec/Pktcodec.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPktcodec packet;
    // Input longer than a packet is cut to the packet size; shorter input overwrites only the
    // front, and the rest keeps what construction left there.
    std::memcpy(packet.GetDataPacket(), data, std::min(size, CPktcodec::GetDataPacketSize()));
    CPacketDetails details;
    details.Get(packet);

    std::vector<bool> inUse(96, true);
    // The input's length picks the one capillary marked unused: 100 bytes clear entry 4.
    inUse[size % 96] = false;
    std::uint32_t values[96];
    // The product is unsigned and wraps modulo 2^32, so i = 2 gives 1013904226.
    for (int i = 0; i < 96; ++i)
        values[i] = static_cast<std::uint32_t>(i * 2654435761u);
    ZQCapLoc locations;
    for (int i = 0; i < 192; ++i)
        locations.loc[i] = static_cast<std::uint16_t>(i * 151 + size);

    CErrorCode error;
    sampleio::ZQScanDataHandler ints(sampleio::ValueKind::Integer, false);
    sampleio::ZQScanDataHandler floats(sampleio::ValueKind::Float, false);
    CPktcodec a = packet, b = packet;
    if (packet.CollectType() == 0) {
        (void)ints.ConvertRaw(a, nullptr, 2, values, values, inUse, error);
        (void)floats.ConvertRaw(b, &locations, static_cast<int>(size % 7), nullptr, nullptr, inUse, error);
    }
    (void)ints.ConvertPacket(a, 0, inUse, error);
    (void)floats.ConvertPacket(b, 1000, inUse, error);
    // For collect type 0, a has already been through ConvertRaw, so a new copy of packet gives
    // ConvertPacket the data without that step.
    CPktcodec c = packet;
    (void)ints.ConvertPacket(c, 0, inUse, error);
    return 0;
}
