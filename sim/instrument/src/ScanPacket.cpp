// ScanPacket.cpp -- writes strokes into scan-data packets field by field.
#include "siminstrument/ScanPacket.h"

#include <algorithm>
#include <cstring>

namespace siminstrument {

namespace {
// The simulator writes its packets with its own copy of the layout and its own byte assembly, so
// that the packet wrapper and the readers are checked against an independent writer.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v & 0xff);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}
std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Sum of the header words (link word as 0) and the whole payload words.
std::uint32_t packetSum(std::span<const std::uint8_t> b)
{
    std::uint32_t sum = 0;
    for (std::size_t w = 0; w < 6; ++w) {
        if (w == 4)
            continue;
        sum += get32(b, 4 * w);
    }
    const std::size_t payload = get16(b, 6);
    for (std::size_t i = 0; i + 4 <= payload && 24 + i + 4 <= b.size(); i += 4)
        sum += get32(b, 24 + i);
    return sum;
}
} // namespace

std::vector<std::uint8_t> makeScanPacket(const Stroke& stroke)
{
    using namespace packet;
    std::vector<std::uint8_t> b(kMaxSize, 0);
    const std::size_t room = (kMaxDataLength - kSampleHeader) / 2;
    const std::size_t n = std::min(stroke.samples.size(), room);
    const auto length = static_cast<std::uint16_t>(kSampleHeader + 2 * n);

    put16(b, kTypeOffset, kScanDataType);
    put16(b, kLengthOffset, length);
    b[kDirectionOffset] = static_cast<std::uint8_t>(stroke.direction);
    put16(b, kPacketNumberOffset, static_cast<std::uint16_t>(2 * stroke.record + (stroke.direction == 'R')));
    b[kMethodOffset] = 1; // raw detector pixels
    b[kChannelsOffset] = kChannels;
    b[kPacketChannelsOffset] = kChannels;
    for (std::size_t i = 0; i < n; ++i)
        put16(b, kSamplesOffset + 2 * i, stroke.samples[i]);

    const std::size_t total = kDataOffset + length;
    put32(b, 0, kMagic);
    b[4] = 0x80;
    put16(b, 6, static_cast<std::uint16_t>(total - 24));
    put32(b, 12, 0);
    put32(b, 12, ~packetSum(b) + 1);
    return b;
}

CPktcodec makePktcodec(const Stroke& stroke)
{
    CPktcodec packet;
    const std::vector<std::uint8_t> bytes = makeScanPacket(stroke);
    std::memcpy(packet.GetDataPacket(), bytes.data(), std::min(bytes.size(), CPktcodec::GetDataPacketSize()));
    return packet;
}

bool checksumValid(std::span<const std::uint8_t> b)
{
    if (b.size() < 24 || get32(b, 0) != packet::kMagic)
        return false;
    if (24u + get16(b, 6) > b.size())
        return false;
    return packetSum(b) == 0;
}

} // namespace siminstrument
