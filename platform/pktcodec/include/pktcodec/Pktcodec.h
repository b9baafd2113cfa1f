// Pktcodec.h -- CPktcodec, the wrapper of one scan packet of the instrument, and ZQCapLoc.
//
// Packet layout (little-endian), full buffer GetDataPacketSize() bytes:
//   0..23   instrument packet header (kind tag 0x23571124, command, status, byte count,
//           sequence numbers, checksum, link and host words)
//   24      u16 packet type (14 scan data)        28  u16 instrument status
//   30      u16 length: bytes that follow offset 32
//   32..88  scan header: node states 32..39 and 68, ESC status 55, fifo 58 (u16), packet
//           number 60 (u16), queued buffers 62 (u16), capillary-detection error 64 (u16), template status 66 (u16),
//           direction 74 ('F' forward, 'R' reverse), acquisition method 75 (1 raw pixels,
//           0 one value per capillary), capillaries 76 (u16), lines 78 (u16), channels of the
//           scan 80, channels of this packet 81, current collected 82
//   89..280 96 u16 capillary currents (capillary i at index 95 - i)  = Data()
//   281..   channel values, the packet's channels interleaved        = RawIntensities()
#pragma once

#include <os/ByteOrder.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

/// Capillary centres of one stroke: 192 16-bit indexes into a raw packet's intensities, in
/// forward capillary order; entries 0..95 for the packet's first channel, 96..191 for the others.
struct ZQCapLoc {
    std::uint16_t loc[192] = {};
};

/// The value of CPktcodec::CollectCurrent() when currents were collected.
inline constexpr std::uint8_t Pktcodec_CollectCurrentOn = 1;

/// A writable view of a little-endian 16-bit field inside a packet.
class PktU16Ref {
public:
    explicit PktU16Ref(std::byte* p) : m_p(p) { }
    operator std::uint16_t() const { return os::loadLE16(std::span<const std::byte>(m_p, 2)); }
    PktU16Ref& operator=(std::uint16_t v)
    {
        os::storeLE16(std::span<std::byte>(m_p, 2), 0, v);
        return *this;
    }
    PktU16Ref& operator=(const PktU16Ref& other) { return *this = static_cast<std::uint16_t>(other); }

private:
    std::byte* m_p;
};

class CPktcodec {
public:
    // The one description of the scan packet's layout; every reader of scan packets uses it.
    static constexpr std::uint32_t kMagic = 0x23571124;
    static constexpr std::uint16_t kScanDataType = 14;
    static constexpr std::size_t kPacketSize = 29024;
    static constexpr std::size_t kTypeOffset = 24;
    static constexpr std::size_t kLengthOffset = 30;
    static constexpr std::size_t kScanHeaderOffset = 32;
    static constexpr std::size_t kPacketNumberOffset = 60;
    static constexpr std::size_t kDirectionOffset = 74;
    static constexpr std::size_t kMethodOffset = 75;
    static constexpr std::size_t kCapsOffset = 76;
    static constexpr std::size_t kLinesOffset = 78;
    static constexpr std::size_t kChannelsOffset = 80;
    static constexpr std::size_t kPacketChannelsOffset = 81;
    static constexpr std::size_t kCollectCurrentOffset = 82;
    static constexpr std::size_t kDataOffset = 89;
    static constexpr std::size_t kCurrentCount = 96;
    static constexpr std::size_t kRawOffset = kDataOffset + 2 * kCurrentCount; // 281
    /// Data bytes (counted from kScanHeaderOffset, as the length word counts) before the raw values.
    static constexpr std::size_t kRawHeaderLength = kRawOffset - kScanHeaderOffset; // 249
    /// The largest length word a packet buffer holds.
    static constexpr std::size_t kMaxDataLength = kPacketSize - kScanHeaderOffset; // 28992

    /// An object with its own zeroed buffer of GetDataPacketSize() bytes.
    CPktcodec();
    /// Wraps a caller's buffer of GetDataPacketSize() bytes; the caller keeps it alive.
    explicit CPktcodec(void* packetBuffer);
    /// An independent copy with its own buffer.
    CPktcodec(const CPktcodec& other);
    /// Copies the other packet's bytes into this one's buffer.
    CPktcodec& operator=(const CPktcodec& other);
    ~CPktcodec();

    static std::size_t GetDataPacketSize() { return kPacketSize; }
    /// Bytes to read first from a recorded packet (through the length word).
    static std::size_t GetHeaderSize() { return kScanHeaderOffset; }
    /// Bytes of the packet still to read after GetHeaderSize() bytes, and where they go. The
    /// count is clamped to the buffer.
    std::size_t NumOfRemaining() const;
    std::byte* GetPacketTypePortion() { return m_buf + kScanHeaderOffset; }

    std::byte* GetDataPacket() { return m_buf; }
    const std::byte* GetDataPacket() const { return m_buf; }
    /// Start of the data (the currents); Data() - GetDataPacket() is the stored header length.
    std::byte* Data() { return m_buf + kDataOffset; }
    const std::byte* Data() const { return m_buf + kDataOffset; }
    /// Data bytes after the header as the packet declares them (length word - 57; 0 when the
    /// length word is shorter than the scan header). Not checked against the buffer: see
    /// IsDataCountValid().
    std::size_t NumOfData() const;
    /// True when the declared data fits in the packet buffer.
    bool IsDataCountValid() const;
    /// 16-bit data value k (0 beyond the buffer).
    std::uint16_t DataValue(std::size_t k) const;

    std::byte* RawIntensities() { return m_buf + kRawOffset; }
    const std::byte* RawIntensities() const { return m_buf + kRawOffset; }
    /// Raw intensity k, a 16-bit index from RawIntensities() (0 beyond the buffer).
    std::uint16_t RawIntensity(std::size_t k) const;
    /// Sets raw intensity k; ignored beyond the buffer.
    void SetRawIntensity(std::size_t k, std::uint16_t value);
    /// 16-bit values that fit between RawIntensities() and the end of the buffer.
    static constexpr std::size_t MaxRawValues() { return (kPacketSize - kRawOffset) / 2; }

    PktU16Ref NumOfCaps() { return PktU16Ref(m_buf + kCapsOffset); }
    std::uint16_t NumOfCaps() const { return u16(kCapsOffset); }
    PktU16Ref NumOfLines() { return PktU16Ref(m_buf + kLinesOffset); }
    std::uint16_t NumOfLines() const { return u16(kLinesOffset); }
    /// Channels of the scan (1 to 4) and of this packet.
    std::uint8_t NumOfChannels() const { return byteAt(kChannelsOffset); }
    std::uint8_t GetNumPcktChannels() const { return byteAt(kPacketChannelsOffset); }
    /// 1 forward stroke, 0 reverse stroke.
    int Direction() const { return byteAt(kDirectionOffset) == 'R' ? 0 : 1; }
    /// 0 raw (detector pixels, acquisition method 1), 1 normal (one value per capillary,
    /// method 0); any other method is returned as its own value, which no caller accepts.
    int CollectType() const;
    void SetCollectTypeNormal() { m_buf[kMethodOffset] = std::byte{0}; }
    /// Reverses the order of the capillary values of every channel of the packet in place
    /// (the currents keep their fixed order).
    void InvertCapOrder();
    /// True for a scan data packet (type 14); other packets carry status only.
    bool StarScanStatus() const { return u16(kTypeOffset) == kScanDataType; }
    /// The scan controller's running packet number.
    std::uint16_t GetPacketSerialNum() const { return u16(kPacketNumberOffset); }
    std::uint8_t& CollectCurrent() { return reinterpret_cast<std::uint8_t&>(m_buf[kCollectCurrentOffset]); }
    std::uint8_t CollectCurrent() const { return byteAt(kCollectCurrentOffset); }

private:
    std::uint16_t u16(std::size_t off) const;
    std::uint8_t byteAt(std::size_t off) const { return std::to_integer<std::uint8_t>(m_buf[off]); }

    std::unique_ptr<std::byte[]> m_own;
    std::byte* m_buf = nullptr;
};

/// The two positions of capillary `capillary` in a raw packet's intensities: `first` for the
/// packet's first channel, `second` for its other channels. False for an index outside 0..95.
bool Pktcodec_GetOffsets(const ZQCapLoc* locations, int capillary, std::uint16_t* first,
                         std::uint16_t* second);

/// The build check of the scan controller: true when the caller's wish for the 384-capillary
/// type matches this build (the 96-capillary one).
bool Is_384_Pktcodec_DLL(bool want384);
