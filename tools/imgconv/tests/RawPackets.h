// RawPackets.h -- scan packets made by hand and raw scan files written from them through the
// sample data file library, for the conversion tests.
#pragma once

#include <sampleio/Sampleio.h>

#include <pktcodec/Pktcodec.h>

#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace imgconv {

// A packet of `packetChannels` channels of `scans` values each; value k of channel c is
// base + 10 c + k, current i is 1000 + i.
inline CPktcodec packet(char direction, int channels, int packetChannels, int scans, int base)
{
    CPktcodec p;
    std::byte* b = p.GetDataPacket();
    const auto span = std::span(b, CPktcodec::GetDataPacketSize());
    os::storeLE16(span, CPktcodec::kTypeOffset, CPktcodec::kScanDataType);
    os::storeLE16(span, CPktcodec::kLengthOffset,
                  static_cast<std::uint16_t>(CPktcodec::kRawHeaderLength + 2 * scans * packetChannels));
    b[CPktcodec::kDirectionOffset] = static_cast<std::byte>(direction);
    b[CPktcodec::kMethodOffset] = std::byte{1};
    b[CPktcodec::kChannelsOffset] = static_cast<std::byte>(channels);
    b[CPktcodec::kPacketChannelsOffset] = static_cast<std::byte>(packetChannels);
    for (std::size_t i = 0; i < CPktcodec::kCurrentCount; ++i)
        os::storeLE16(span, CPktcodec::kDataOffset + 2 * i, static_cast<std::uint16_t>(1000 + i));
    for (int k = 0; k < scans; ++k)
        for (int c = 0; c < packetChannels; ++c)
            p.SetRawIntensity(static_cast<std::size_t>(k * packetChannels + c),
                              static_cast<std::uint16_t>(base + 10 * c + k));
    return p;
}

inline void writeRaw(const std::filesystem::path& path, std::vector<CPktcodec> packets)
{
    Sampleio raw;
    ASSERT_EQ(raw.OpenRawFile(path.string().c_str(), 1), 1) << raw.GetError().ComposeText();
    for (CPktcodec& p : packets)
        ASSERT_EQ(raw.WriteRawData(&p), 1) << raw.GetError().ComposeText();
    raw.Close();
}

} // namespace imgconv
