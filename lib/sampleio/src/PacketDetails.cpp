// PacketDetails.cpp -- describing the channels of one scan packet.
#include <sampleio/PacketDetails.h>

#include <pktcodec/Pktcodec.h>

int CPacketDetails::Get(const CPktcodec& packet)
{
    *this = CPacketDetails{};
    channels = packet.NumOfChannels();
    packetChannels = packet.GetNumPcktChannels();
    // A four-channel scan arrives as two packets of two channels, one per stroke.
    firstChannel = (channels == 4 && packet.Direction() == 0) ? 2 : 0;
    endChannel = static_cast<std::uint8_t>(firstChannel + packetChannels);

    // The counts index arrays of four channels downstream: a packet claiming more is refused
    // here rather than trusted.
    if (channels < 1 || channels > 4 || packetChannels < 1 || endChannel > 4)
        return 0;
    if (!packet.IsDataCountValid())
        return 0;
    const std::size_t dataBytes = packet.NumOfData();
    const std::size_t currentBytes = CPktcodec::kRawOffset - CPktcodec::kDataOffset;
    if (dataBytes % 2 != 0 || dataBytes < currentBytes)
        return 0;
    const std::size_t values = (dataBytes - currentBytes) / 2;
    if (values % packetChannels != 0)
        return 0;
    valuesPerChannel = static_cast<std::uint16_t>(values / packetChannels);
    return 1;
}
