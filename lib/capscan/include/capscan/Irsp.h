// Irsp.h -- the instrument response packet as Capscan reads it: the fields of a scan-data stroke.
#pragma once

#include <os/ByteOrder.h>
#include <pktcodec/Pktcodec.h>
#include <pktcodec/ScanFields.h>

#include <cstddef>
#include <cstdint>
#include <span>

/// One instrument response packet as received, in the scan packet's layout (pktcodec/Pktcodec.h):
/// packet type at 24 (14 = scan data), data length at 30 (samples fill its last data length - 249
/// bytes), stroke direction at 74 ('F' or 'R'), samples from 281 with the two channels of a pixel
/// interleaved; all little-endian.
struct IRSP_TYPE {
    static constexpr std::size_t kSize = CPktcodec::kPacketSize;
    std::uint8_t bytes[kSize];
};

namespace capscan {

constexpr std::size_t kTypeOffset = CPktcodec::kTypeOffset;
constexpr std::size_t kLengthOffset = CPktcodec::kLengthOffset;
constexpr std::size_t kDirectionOffset = CPktcodec::kDirectionOffset;
constexpr std::size_t kSamplesOffset = CPktcodec::kRawOffset;
constexpr int kSampleHeader = static_cast<int>(CPktcodec::kRawHeaderLength);
constexpr int kMaxDataLength = static_cast<int>(CPktcodec::kMaxDataLength);
/// Fewer samples than one stroke across the whole detector cannot be located.
constexpr int kMinSamples = 1920;
constexpr std::uint16_t kScanDataType = CPktcodec::kScanDataType;

inline void put16(std::uint8_t* p, std::uint16_t v)
{
    os::storeLE16(os::writableBytesOf(std::span(p, 2)), 0, v);
}
/// Sample i of the packet (0 beyond it).
inline std::uint16_t sampleAt(const IRSP_TYPE& pkt, int i)
{
    return pktcodec::decodeRawValue(os::bytesOf(pkt.bytes), static_cast<std::size_t>(i));
}
/// Sets sample i; ignored beyond the packet.
inline void setSample(IRSP_TYPE& pkt, int i, std::uint16_t v)
{
    pktcodec::encodeRawValue(os::writableBytesOf(pkt.bytes), static_cast<std::size_t>(i), v);
}

/// The packet check of the locators. stage, when given, counts up as the checks pass: it ends 1
/// for a wrong type, 2 for a bad data length, 3 for too few samples, 4 for a bad direction.
/// Yields the direction (0 forward, 1 reverse) and the sample count.
bool parsePacket(const IRSP_TYPE& pkt, int* direction, int* samples, std::uint16_t* stage = nullptr);
/// The same check on a scan header the caller has already decoded from the packet, so that a
/// stroke's header is read from its bytes once on its way through the scan task.
bool checkScanFields(const pktcodec::ScanFields& fields, int* direction, int* samples,
                     std::uint16_t* stage = nullptr);

/// The samples of a packet copied out (count samples from offset 281).
void copySamples(const IRSP_TYPE& pkt, int count, std::uint16_t* out);

} // namespace capscan
