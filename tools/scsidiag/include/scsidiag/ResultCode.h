// ResultCode.h -- the one 32-bit result of every SCSI request: the operation in the high 4 bits,
// a target status or a local code in the low 28.
#pragma once

#include <cstdint>

namespace scsidiag {

namespace op {
constexpr std::uint32_t kOpen = 0x80000000;
constexpr std::uint32_t kInquiry = 0x40000000;
constexpr std::uint32_t kSend = 0x20000000;
constexpr std::uint32_t kReceive = 0x10000000;
constexpr std::uint32_t kMask = 0xF0000000;
} // namespace op

namespace code {
constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kMonitorRestart = 10;
constexpr std::uint32_t kSystemIoError = 11;
constexpr std::uint32_t kCommError = 0x40;
constexpr std::uint32_t kBadMagic = 0x41;
constexpr std::uint32_t kBadCmd = 0x42;
constexpr std::uint32_t kBadChecksum = 0x43;
constexpr std::uint32_t kBadCount = 0x44;
constexpr std::uint32_t kOpenFailed = 0x45;
constexpr std::uint32_t kNotFound = 0x46;
constexpr std::uint32_t kNullBuffer = 0x47;
constexpr std::uint32_t kInstrument = 0x80;
constexpr std::uint32_t kMask = 0x0FFFFFFF;
} // namespace code

/// "OPEN", "INQUIRY", "SEND", "RECEIVE", "SND_AND_RCV" or "ILLEGAL_CMD?" for the operation bits.
const char* operationText(std::uint32_t result);
/// The text of the code in the low 28 bits ("other" for a code without one).
const char* codeText(std::uint32_t result);
/// The text of a packet's command byte ("?" for an unknown one).
const char* commandText(std::uint8_t command);

} // namespace scsidiag
