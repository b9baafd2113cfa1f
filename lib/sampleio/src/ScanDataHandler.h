// ScanDataHandler.h -- ZQScanDataHandler: turns scan packets into scan records and lines.
#pragma once

#include <sampleio/ErrorCode.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CPktcodec;
struct ZQCapLoc;

namespace sampleio {

/// The kind of values in the scan lines a handler writes.
enum class ValueKind { Integer, Float };

/// One of the four data handlers of a run (32-bit integer or float values, 96- or 384-capillary
/// instrument). Owns its work buffers, which only grow: buffer 0 splits a packet into a current
/// and four channel arrays, buffer 1 holds the scan records of the packet being assembled.
class ZQScanDataHandler {
public:
    static constexpr std::size_t kValueSize = 4;
    static constexpr std::size_t kLineSize = 20;
    static constexpr std::size_t kScanHeaderSize = 12;
    static constexpr std::uint32_t kIntegerNoValue = 0xFFFFF000u;
    static constexpr std::uint32_t kFloatNoValueBits = 0x4F7FFFF0u;

    ZQScanDataHandler(ValueKind kind, bool for384);

    ValueKind Kind() const { return m_kind; }
    [[nodiscard]] bool For384() const { return m_for384; }
    /// 1 for the integer handlers, 0 for the float handlers (the header field "Raw").
    int RawFlag() const { return m_kind == ValueKind::Integer ? 1 : 0; }
    /// Bits of the no-value marker of this handler's value kind.
    std::uint32_t NoValueBits() const
    {
        return m_kind == ValueKind::Integer ? kIntegerNoValue : kFloatNoValueBits;
    }
    static std::size_t ScanLength(int capillaries)
    {
        return kScanHeaderSize + kLineSize * static_cast<std::size_t>(capillaries);
    }
    /// A 4-byte source value as 16 bits: the low 16 bits of an integer, a float truncated.
    std::uint16_t CopyValue(const std::byte* source) const;
    /// The bits of a scan-line value holding the 16-bit value v.
    std::uint32_t ValueBits(std::uint16_t v) const;

    /// Turns a raw packet (detector pixels) into a normal one in place. With locations, each used
    /// capillary's value is the mean of the raw intensities around its location (half width w);
    /// without them, the values come from `firstValues` (the packet's first channel) and
    /// `otherValues` (its other channels), one 4-byte value per capillary. `inUse` has one flag
    /// per capillary of the run. Errors 113 (values missing), 115 (packet counts), 101.
    [[nodiscard]] bool ConvertRaw(CPktcodec& packet, const ZQCapLoc* locations, int halfWidth,
                                  const void* firstValues, const void* otherValues,
                                  const std::vector<bool>& inUse, CErrorCode& error);

    /// Turns a normal packet into scan records in buffer 1 (lines numbered from lineBase + 1).
    /// A forward packet starts a scan; any other completes the one the previous packet began.
    /// Errors 115 (packet counts), 112 (a completing packet with no scan begun to match), 101.
    [[nodiscard]] bool ConvertPacket(CPktcodec& packet, std::uint32_t lineBase,
                                     const std::vector<bool>& inUse, CErrorCode& error);
    /// The scan records assembled by ConvertPacket: lines x ScanLength(C) bytes.
    std::span<const std::byte> ScanRecords() const;
    int ScanLines() const { return m_scanLines; }

    /// Interleaves a current and four channel arrays of 4-byte values into `lines` scan lines.
    static void Interleave(const std::byte* const arrays[5], std::byte* out, std::size_t lines);

    /// Releases the work buffers.
    void FreeBuffers();

private:
    [[nodiscard]] bool request(std::vector<std::byte>& buffer, std::size_t bytes, CErrorCode& error);

    ValueKind m_kind;
    bool m_for384;
    std::vector<std::byte> m_buffers[4];
    std::size_t m_scanBytes = 0;
    int m_scanLines = 0;
    int m_scanCaps = 0;
    bool m_scanOpen = false;
};

} // namespace sampleio
