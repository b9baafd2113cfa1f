// ScanPacket.cpp -- writes strokes into scan-data packets field by field.
#include "siminstrument/ScanPacket.h"

#include <os/ByteOrder.h>
#include <pktcodec/PacketHeader.h>
#include <pktcodec/ScanFields.h>

#include <algorithm>
#include <cstring>

namespace siminstrument {

// Turns a generated stroke into a sealed raw scan-data packet, wraps such a packet in a CPktcodec,
// or checks a finished one. Fields and samples are written first, then the header, and sealPacket
// comes last so that the sums match the finished bytes. Samples beyond MaxRawValues are dropped,
// and unused space stays zero.
std::vector<std::uint8_t> makeScanPacket(const Stroke& stroke)
{
    std::vector<std::uint8_t> bytes(CPktcodec::kPacketSize, 0);
    const std::span<std::byte> b = os::writableBytesOf(bytes);
    const std::size_t room = CPktcodec::MaxRawValues();
    const std::size_t n = std::min(stroke.samples.size(), room);

    pktcodec::ScanFields fields;
    fields.type = CPktcodec::kScanDataType;
    fields.length = static_cast<std::uint16_t>(CPktcodec::kRawHeaderLength + 2 * n);
    // Two packet numbers per record: record 3 gives 6 forward and 7 in reverse. The cast wraps at
    // 65536.
    fields.packetNumber = static_cast<std::uint16_t>(2 * stroke.record + (stroke.direction == 'R'));
    fields.direction = static_cast<std::uint8_t>(stroke.direction);
    fields.method = 1; // raw detector pixels
    fields.channels = kChannels;
    fields.packetChannels = kChannels;
    pktcodec::encodeScanFields(b, fields);
    for (std::size_t i = 0; i < n; ++i)
        pktcodec::encodeRawValue(b, i, stroke.samples[i]);

    const std::size_t total = CPktcodec::kScanHeaderOffset + fields.length;
    os::storeLE32(b, pktcodec::hdr::kMagic, pktcodec::kPacketMagic);
    b[pktcodec::hdr::kCmd] = std::byte{0x80};
    // The count leaves out the header and stops after the last value used, although the returned
    // buffer has the full packet size.
    os::storeLE16(b, pktcodec::hdr::kCnt, static_cast<std::uint16_t>(total - pktcodec::kHeaderSize));
    pktcodec::sealPacket(b);
    return bytes;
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
    return pktcodec::checkPacket(os::bytesOf(b)) == pktcodec::PacketCheck::Ok;
}

} // namespace siminstrument
