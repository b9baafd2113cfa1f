// PacketFields.h -- where the text files of a data set find their fields in a scan packet; the
// offsets themselves are pktcodec's one layout.
#pragma once

#include <cstddef>

namespace vfstore {

constexpr int kCapillaries = 96;
/// The found flags follow the 96 value pairs: raw values 192 on, in stroke order (a reverse stroke
/// runs from capillary 96 down).
constexpr std::size_t kFoundFlagsValue = 2 * kCapillaries;

} // namespace vfstore
