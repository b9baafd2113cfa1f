// HostRecord.h -- the fields of the host status record the monitor reads, and their decoding.
#pragma once

#include <hoststate/ZQStatus.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvel {

/// Byte offsets in the 884-byte host status record.
namespace host {
inline constexpr std::size_t kInstrumentText = 0; ///< 60 bytes, zero-terminated
inline constexpr std::size_t kInstrumentTextSize = 60;
inline constexpr std::size_t kHostText = 60; ///< 128 bytes, zero-terminated
inline constexpr std::size_t kHostTextSize = 128;
inline constexpr std::size_t kStartupWord = 328;
inline constexpr std::size_t kAutofocusRunning = 340;
inline constexpr std::size_t kHostState = 612;
inline constexpr std::size_t kScanState = 616;
inline constexpr std::size_t kTitle = 620;
inline constexpr std::size_t kTitleSize = 24; ///< up to the node status bytes
inline constexpr std::size_t kNodeStatus = 644;
inline constexpr std::size_t kPmt1 = 659;
inline constexpr std::size_t kPmt2 = 660;
inline constexpr std::size_t kHighVoltage = 731; ///< big-endian
inline constexpr std::size_t kCathode = 779;
inline constexpr std::size_t kAnode = 780;
inline constexpr std::size_t kDoors = 781;
inline constexpr std::size_t kLowPressure = 784;
inline constexpr std::size_t kLaser = 785;
inline constexpr std::size_t kHighPressure = 788;
inline constexpr std::size_t kIndexPosition = 790;
inline constexpr std::size_t kOven = 836;
inline constexpr std::size_t kTemperature = 840; ///< big-endian, 0.01 degree C
inline constexpr std::size_t kTimeText = 868;
inline constexpr std::size_t kTimeTextSize = 16; ///< to the end of the record

inline constexpr std::uint32_t kStateDown = 4;
inline constexpr std::uint32_t kStateAcquiring = 2;
inline constexpr std::uint32_t kScanBusy59 = 59;
inline constexpr std::uint32_t kScanBusy60 = 60;
inline constexpr std::uint32_t kScanScanning = 62;
} // namespace host

/// The picture of a scan controller that is down: all zero but host state 4, scan state 59 and
/// the word at 328 set to 9. Both the link and the main frame start from it.
HOST_STATUS HostStartupPicture();

std::uint32_t HostWord(const HOST_STATUS& record, std::size_t offset);
void SetHostWord(HOST_STATUS& record, std::size_t offset, std::uint32_t value);
/// A 16-bit field that the instrument sends big-endian.
std::uint16_t HostBigEndian16(const HOST_STATUS& record, std::size_t offset);
/// A text field: up to its first zero byte and never past `size` bytes.
std::string HostText(const HOST_STATUS& record, std::size_t offset, std::size_t size);

inline std::uint32_t HostState(const HOST_STATUS& r)
{
    return HostWord(r, host::kHostState);
}
inline std::uint32_t ScanState(const HOST_STATUS& r)
{
    return HostWord(r, host::kScanState);
}
/// Scan states 59 and 60: the scan controller takes no commands.
inline bool ScanBusy(const HOST_STATUS& r)
{
    return ScanState(r) == host::kScanBusy59 || ScanState(r) == host::kScanBusy60;
}
/// Bits 2-3 of the anode byte read 01.
inline bool ClampLocked(const HOST_STATUS& r)
{
    return (r.bytes[host::kAnode] & 0x0C) == 0x04;
}
/// The title is set and its third character is '1'.
inline bool IndexPositionNeeded(const HOST_STATUS& r)
{
    return r.bytes[host::kTitle] != 0 && r.bytes[host::kTitle + 2] == '1';
}

} // namespace morvel
