// PacketDetails.h -- CPacketDetails, the channels of one scan packet.
#pragma once

#include <cstdint>

class CPktcodec;

/// Which channels a scan packet carries and how many values each has.
struct CPacketDetails {
    std::uint16_t valuesPerChannel = 0; ///< 16-bit values of one channel in the packet
    std::uint8_t firstChannel = 0; ///< index of the packet's first channel (0 to 3)
    std::uint8_t endChannel = 0; ///< firstChannel + packetChannels
    std::uint8_t packetChannels = 0; ///< channels carried by this packet
    std::uint8_t channels = 0; ///< channels of the scan (1 to 4)

    /// Fills the record from the packet. 0 when the packet's data do not divide into whole
    /// channels, when its declared data do not fit in the packet, or when its channel counts
    /// are not 1 to 4 with the packet's channels ending at or before channel 4.
    int Get(const CPktcodec& packet);
};
