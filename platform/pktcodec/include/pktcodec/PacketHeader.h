// PacketHeader.h -- the 24-byte header every packet between the host and the instrument's scan
// controller starts with: its fields, the seal a sender puts on it and the check a receiver makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pktcodec {

/// Field offsets of the header (little-endian).
namespace hdr {
constexpr std::size_t kMagic = 0; ///< u32 kind tag
constexpr std::size_t kCmd = 4; ///< u8 packet kind (0x80 instrument, 6 file i/o, ...)
constexpr std::size_t kStat = 5; ///< u8 status
constexpr std::size_t kCnt = 6; ///< u16 body bytes after the header
constexpr std::size_t kSeqs = 8; ///< u16 sender's sequence number
constexpr std::size_t kSeqr = 10; ///< u16 received sequence number
constexpr std::size_t kSum = 12; ///< u32 checksum
constexpr std::size_t kNext = 16; ///< u32 link word, outside the checksum
constexpr std::size_t kHost = 20; ///< u32 host tag, returned in answers
} // namespace hdr

constexpr std::size_t kHeaderSize = 24;
constexpr std::uint32_t kPacketMagic = 0x23571124;

/// The wrapping 32-bit sum of the header's six words (the link word counted as 0) and of the
/// first xcnt / 4 body words. Body words beyond `packet` are not summed, so the caller must
/// know the packet is whole (checkPacket does). `packet` holds at least kHeaderSize bytes.
std::uint32_t packetSum(std::span<const std::byte> packet);

/// Stores in xsum the negation of the sum taken with xsum = 0, so the sealed packet sums to 0.
/// Only xsum changes; the caller has set xcnt. `packet` holds at least kHeaderSize bytes.
void sealPacket(std::span<std::byte> packet);

enum class PacketCheck {
    Ok,
    Short, ///< fewer than 24 + xcnt bytes present (or fewer than 24)
    BadChecksum, ///< the words do not sum to 0
    BadMagic, ///< the sum is right but the kind tag is not
};

/// Checks a received packet of `packet.size()` bytes: that the header and the xcnt body bytes it
/// declares are all present, then the checksum, then the kind tag (the checksum is tested before
/// the tag, so a packet wrong in both reports BadChecksum).
PacketCheck checkPacket(std::span<const std::byte> packet);

} // namespace pktcodec
