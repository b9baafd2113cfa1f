// ScanPacket.h -- the instrument's scan-data response packet, built from a stroke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <pktcodec/Pktcodec.h>

#include "siminstrument/StrokeGenerator.h"

namespace siminstrument {

/// Byte layout of a scan-data response packet (little-endian): a 24-byte packet header, then the
/// answer fields; the samples fill the last (data length - 249) bytes of the data. Written down
/// here a second time, apart from the packet wrapper's, as an independent check of it.
namespace packet {
constexpr std::size_t kMaxSize = 29024; ///< receive buffer of the scan controller
constexpr std::size_t kTypeOffset = 24; ///< u16, 14 for scan data
constexpr std::size_t kLengthOffset = 30; ///< u16, data bytes from offset 32
constexpr std::size_t kDataOffset = 32;
constexpr std::size_t kPacketNumberOffset = 60; ///< u16
constexpr std::size_t kDirectionOffset = 74; ///< 'F' or 'R'
constexpr std::size_t kMethodOffset = 75; ///< 1 raw detector pixels
constexpr std::size_t kChannelsOffset = 80;
constexpr std::size_t kPacketChannelsOffset = 81;
constexpr std::size_t kSamplesOffset = 281;
constexpr std::size_t kSampleHeader = 249; ///< data bytes before the samples
constexpr std::uint16_t kScanDataType = 14;
constexpr std::uint16_t kMaxDataLength = 28992;
constexpr std::uint32_t kMagic = 0x23571124;
} // namespace packet

static_assert(packet::kMaxSize == CPktcodec::kPacketSize);
static_assert(packet::kTypeOffset == CPktcodec::kTypeOffset);
static_assert(packet::kLengthOffset == CPktcodec::kLengthOffset);
static_assert(packet::kDataOffset == CPktcodec::kScanHeaderOffset);
static_assert(packet::kPacketNumberOffset == CPktcodec::kPacketNumberOffset);
static_assert(packet::kDirectionOffset == CPktcodec::kDirectionOffset);
static_assert(packet::kMethodOffset == CPktcodec::kMethodOffset);
static_assert(packet::kChannelsOffset == CPktcodec::kChannelsOffset);
static_assert(packet::kPacketChannelsOffset == CPktcodec::kPacketChannelsOffset);
static_assert(packet::kSamplesOffset == CPktcodec::kRawOffset);
static_assert(packet::kSampleHeader == CPktcodec::kRawHeaderLength);
static_assert(packet::kScanDataType == CPktcodec::kScanDataType);
static_assert(packet::kMaxDataLength == CPktcodec::kMaxDataLength);
static_assert(packet::kMagic == CPktcodec::kMagic);

/// A complete packet of packet::kMaxSize bytes carrying the stroke's samples, with a valid
/// header checksum. Samples beyond what the data length can hold are dropped.
std::vector<std::uint8_t> makeScanPacket(const Stroke& stroke);

/// The same packet in the scan-packet wrapper (raw pixels, two channels).
CPktcodec makePktcodec(const Stroke& stroke);

/// True when the 24-byte header's checksum adds up (the sum over the header words with the link
/// word taken as 0, and over the whole payload words, is 0).
bool checksumValid(std::span<const std::uint8_t> packetBytes);

} // namespace siminstrument
