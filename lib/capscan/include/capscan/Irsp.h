// Irsp.h -- the instrument response packet as Capscan reads it: the fields of a scan-data stroke.
#pragma once

#include <cstddef>
#include <cstdint>

/// One instrument response packet as received (at most 29024 bytes). Fields are little-endian and
/// read byte by byte: packet type u16 at 24 (14 = scan data), data length u16 at 30 (samples fill
/// its last data length - 249 bytes), stroke direction at 74 ('F' or 'R'), samples from 281 with
/// the two channels of a pixel interleaved.
struct IRSP_TYPE {
    static constexpr std::size_t kSize = 29024;
    std::uint8_t bytes[kSize];
};

namespace capscan {

constexpr std::size_t kTypeOffset = 24;
constexpr std::size_t kLengthOffset = 30;
constexpr std::size_t kDirectionOffset = 74;
constexpr std::size_t kSamplesOffset = 281;
constexpr int kSampleHeader = 249;
constexpr int kMaxDataLength = 28992;
constexpr int kMinSamples = 1920;
constexpr std::uint16_t kScanDataType = 14;

inline std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xff);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint16_t sampleAt(const IRSP_TYPE& pkt, int i)
{
    return get16(pkt.bytes + kSamplesOffset + 2 * i);
}
inline void setSample(IRSP_TYPE& pkt, int i, std::uint16_t v)
{
    put16(pkt.bytes + kSamplesOffset + 2 * i, v);
}

/// The packet check of the locators. stage, when given, counts up as the checks pass: it ends 1
/// for a wrong type, 2 for a bad data length, 3 for too few samples, 4 for a bad direction.
/// Yields the direction (0 forward, 1 reverse) and the sample count.
bool parsePacket(const IRSP_TYPE& pkt, int* direction, int* samples, std::uint16_t* stage = nullptr);

/// The samples of a packet copied out (count samples from offset 281).
void copySamples(const IRSP_TYPE& pkt, int count, std::uint16_t* out);

} // namespace capscan
