// RawCapInfo.h -- the per-stroke intensity record that the scan task fills and the data-file task corrects.
#pragma once

#include <cstdint>

/// One stroke's intensities, in forward capillary order. The record lives in memory only (it is
/// passed between the scan controller's tasks with the packet it was read from), so its layout is
/// the platform's own.
struct RawCapInfo {
    std::uint32_t reserved[96] = {}; ///< left 0
    std::uint32_t locationWindow = 0; ///< capillary location window handed on to the writer
    std::uint32_t intensity0[96] = {};
    std::uint32_t intensity1[96] = {};
};
