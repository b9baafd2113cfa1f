// ScanFields.h -- the scan header of a scan packet as values, and its encoding and decoding in
// CPktcodec's layout, for code that holds the packet's bytes rather than a CPktcodec: the
// simulated instrument writing packets and the capillary readers reading them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pktcodec {

/// The fields between the instrument packet header and the currents (offsets 24..88).
struct ScanFields {
    std::uint16_t type = 0; ///< 14 for scan data
    std::uint16_t status = 0; ///< instrument status
    std::uint16_t length = 0; ///< bytes that follow offset 32
    /// Node state bytes in byte order: offsets 32..39, then 68.
    std::array<std::uint8_t, 9> nodeStates{};
    std::uint8_t escStatus = 0;
    std::uint16_t fifo = 0;
    std::uint16_t packetNumber = 0;
    std::uint16_t queued = 0; ///< buffers queued at the controller
    std::uint16_t detectError = 0; ///< capillary-detection error
    std::uint16_t templateStatus = 0;
    std::uint8_t direction = 0; ///< 'F' forward, 'R' reverse
    std::uint8_t method = 0; ///< 1 raw detector pixels, 0 one value pair per capillary
    std::uint16_t caps = 0;
    std::uint16_t lines = 0;
    std::uint8_t channels = 0; ///< channels of the scan
    std::uint8_t packetChannels = 0; ///< channels of this packet
    std::uint8_t collectCurrent = 0;

    bool operator==(const ScanFields&) const = default;
};

/// Reads the scan header field by field; a field the bytes do not wholly hold reads as 0.
ScanFields decodeScanFields(std::span<const std::byte> packet);
/// Writes every field of the scan header, field by field in byte order; the bytes between the
/// fields are left as they are, and a field the bytes do not wholly hold is not written.
void encodeScanFields(std::span<std::byte> packet, const ScanFields& fields);

/// Current word i (0..95; the instrument stores capillary c's current at i = 95 - c); 0 when the
/// bytes do not hold it.
std::uint16_t decodeCurrent(std::span<const std::byte> packet, std::size_t i);
/// Sets current i; ignored when the bytes do not hold it.
void encodeCurrent(std::span<std::byte> packet, std::size_t i, std::uint16_t value);

/// Raw value k counted from the start of the channel values (0 when the bytes do not hold it).
std::uint16_t decodeRawValue(std::span<const std::byte> packet, std::size_t k);
/// Sets raw value k; ignored when the bytes do not hold it.
void encodeRawValue(std::span<std::byte> packet, std::size_t k, std::uint16_t value);

} // namespace pktcodec
