// ScanFields.cpp -- the scan header's fields at CPktcodec's offsets.
#include <pktcodec/ScanFields.h>

#include <pktcodec/Pktcodec.h>

#include <os/ByteOrder.h>

namespace pktcodec {

namespace {

// The offsets the wrapper's layout does not name one by one.
constexpr std::size_t kStatusOffset = 28;
constexpr std::size_t kEscStatusOffset = 55;
constexpr std::size_t kFifoOffset = 58;
constexpr std::size_t kQueuedOffset = 62;
constexpr std::size_t kDetectErrorOffset = 64;
constexpr std::size_t kTemplateStatusOffset = 66;
// The ninth node state lies apart from the others, so nodeStates[8] maps to offset 68 and a plain
// run of nine bytes would not do.
constexpr std::size_t kNodeStateOffsets[9] = {32, 33, 34, 35, 36, 37, 38, 39, 68};

std::uint8_t get8(std::span<const std::byte> p, std::size_t at)
{
    return at < p.size() ? std::to_integer<std::uint8_t>(p[at]) : 0;
}
std::uint16_t get16(std::span<const std::byte> p, std::size_t at)
{
    // Both bytes must be present: with 77 bytes, a word at 76 reads as 0 rather than as half a
    // value.
    return at + 2 <= p.size() ? os::loadLE16(p, at) : 0;
}
void put8(std::span<std::byte> p, std::size_t at, std::uint8_t v)
{
    if (at < p.size())
        p[at] = std::byte{v};
}
void put16(std::span<std::byte> p, std::size_t at, std::uint16_t v)
{
    // A word that would cross the end is dropped whole, so its first byte is not changed either.
    if (at + 2 <= p.size())
        os::storeLE16(p, at, v);
}

} // namespace

// Does no validation: a short packet gives zeros from the first missing field on, which look the
// same as stored zeros. Callers that must tell them apart have to check the size themselves.
ScanFields decodeScanFields(std::span<const std::byte> p)
{
    ScanFields f;
    f.type = get16(p, CPktcodec::kTypeOffset);
    f.status = get16(p, kStatusOffset);
    f.length = get16(p, CPktcodec::kLengthOffset);
    for (std::size_t i = 0; i < f.nodeStates.size(); ++i)
        f.nodeStates[i] = get8(p, kNodeStateOffsets[i]);
    f.escStatus = get8(p, kEscStatusOffset);
    f.fifo = get16(p, kFifoOffset);
    f.packetNumber = get16(p, CPktcodec::kPacketNumberOffset);
    f.queued = get16(p, kQueuedOffset);
    f.detectError = get16(p, kDetectErrorOffset);
    f.templateStatus = get16(p, kTemplateStatusOffset);
    f.direction = get8(p, CPktcodec::kDirectionOffset);
    f.method = get8(p, CPktcodec::kMethodOffset);
    f.caps = get16(p, CPktcodec::kCapsOffset);
    f.lines = get16(p, CPktcodec::kLinesOffset);
    f.channels = get8(p, CPktcodec::kChannelsOffset);
    f.packetChannels = get8(p, CPktcodec::kPacketChannelsOffset);
    f.collectCurrent = get8(p, CPktcodec::kCollectCurrentOffset);
    return f;
}

// Stores the values as given; length is not worked out from caps or channels. These bytes lie in
// the packet body that the header checksum covers, so sealPacket has to come after this call. With
// at least 83 bytes present, decodeScanFields gives the same fields back.
void encodeScanFields(std::span<std::byte> p, const ScanFields& f)
{
    put16(p, CPktcodec::kTypeOffset, f.type);
    put16(p, kStatusOffset, f.status);
    put16(p, CPktcodec::kLengthOffset, f.length);
    for (std::size_t i = 0; i < f.nodeStates.size(); ++i)
        put8(p, kNodeStateOffsets[i], f.nodeStates[i]);
    put8(p, kEscStatusOffset, f.escStatus);
    put16(p, kFifoOffset, f.fifo);
    put16(p, CPktcodec::kPacketNumberOffset, f.packetNumber);
    put16(p, kQueuedOffset, f.queued);
    put16(p, kDetectErrorOffset, f.detectError);
    put16(p, kTemplateStatusOffset, f.templateStatus);
    put8(p, CPktcodec::kDirectionOffset, f.direction);
    put8(p, CPktcodec::kMethodOffset, f.method);
    put16(p, CPktcodec::kCapsOffset, f.caps);
    put16(p, CPktcodec::kLinesOffset, f.lines);
    put8(p, CPktcodec::kChannelsOffset, f.channels);
    put8(p, CPktcodec::kPacketChannelsOffset, f.packetChannels);
    put8(p, CPktcodec::kCollectCurrentOffset, f.collectCurrent);
}

std::uint16_t decodeCurrent(std::span<const std::byte> p, std::size_t i)
{
    // The index limit matters even in a full packet: i = 95 ends at byte 280, and i = 96 would
    // read the first raw value at 281.
    return i < CPktcodec::kCurrentCount ? get16(p, CPktcodec::kDataOffset + 2 * i) : 0;
}

void encodeCurrent(std::span<std::byte> p, std::size_t i, std::uint16_t value)
{
    // Without the limit, i = 96 would overwrite raw value 0.
    if (i < CPktcodec::kCurrentCount)
        put16(p, CPktcodec::kDataOffset + 2 * i, value);
}

std::uint16_t decodeRawValue(std::span<const std::byte> p, std::size_t k)
{
    // Two limits apply: the layout's MaxRawValues, even if the span is longer, and the span's own
    // end inside get16. Value 0 therefore needs 283 bytes.
    return k < CPktcodec::MaxRawValues() ? get16(p, CPktcodec::kRawOffset + 2 * k) : 0;
}

void encodeRawValue(std::span<std::byte> p, std::size_t k, std::uint16_t value)
{
    // The same pair of limits guards writing; the last index, 14370, fills bytes 29021 and 29022
    // of a full packet.
    if (k < CPktcodec::MaxRawValues())
        put16(p, CPktcodec::kRawOffset + 2 * k, value);
}

} // namespace pktcodec
