// MaximumIntensity.h -- ZQMaximumIntensity: the largest channel value per scan and capillary.
#pragma once

#include <sampleio/CapFileInfo.h>
#include <sampleio/ErrorCode.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sampleio {

/// Owns the result buffer of the maximum intensities of a block of run-scan-file records.
class ZQMaximumIntensity {
public:
    /// For each of `scans` records (each `scanLength` bytes, its lines from byte 12) and each of
    /// `capillaries` capillaries: the largest channel value that is not the marker, compared as
    /// unsigned integers or (with `floats`) as floats; the marker when all four are markers or
    /// when `headers` (C records, or null) says the capillary is not in use. Stored scan after
    /// scan. Error 101 when the buffer cannot be allocated.
    [[nodiscard]] bool Compute(const std::byte* records, std::size_t scans, std::size_t scanLength,
                               int capillaries, const ZQCapFileInfo* headers, bool floats,
                               std::uint32_t noValueBits, CErrorCode& error);

    std::uint32_t* Values() { return m_values.data(); }
    std::size_t Size() const { return m_values.size(); }

private:
    std::vector<std::uint32_t> m_values;
};

} // namespace sampleio
