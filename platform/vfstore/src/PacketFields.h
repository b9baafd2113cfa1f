// PacketFields.h -- the scan-packet fields the text files of a data set print.
#pragma once

#include <cstddef>

namespace vfstore {

constexpr std::size_t kPacketNumberOffset = 60;
constexpr std::size_t kDetectErrorOffset = 64;
constexpr std::size_t kDirectionOffset = 74;
constexpr std::size_t kTypeOffset = 75;
/// 96 16-bit current counts, capillary i at index 95 - i.
constexpr std::size_t kCurrentsOffset = 89;
/// 96 16-bit found flags in stroke order (a reverse stroke runs from capillary 96 down).
constexpr std::size_t kFoundFlagsOffset = 665;
constexpr int kCapillaries = 96;

} // namespace vfstore
