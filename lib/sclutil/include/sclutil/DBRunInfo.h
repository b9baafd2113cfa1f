// DBRunInfo.h -- the record that names a run for the run-result database (plate and run identifier).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

/// 58 bytes, copied byte for byte into SCL payloads: the plate identifier (18 bytes, NUL-padded)
/// then the run identifier (40 bytes, NUL-padded; one of exactly 40 characters has no NUL).
class DBRunInfo {
public:
    static constexpr std::size_t kPlateIdSize = 18;
    static constexpr std::size_t kRunIdSize = 40;
    static constexpr std::size_t kSize = kPlateIdSize + kRunIdSize;

    /// Empty plate identifier and a generated run identifier: "%s-%s-%s" with this computer's
    /// name (at most 15 characters), the local date and time "YYYY-MM-DD-hh-mm-ss" and a random
    /// 16-bit number in lower-case hexadecimal.
    DBRunInfo();

    /// Changes the last character of the run identifier: "9" stays, anything else becomes "0".
    void AdjustRunID();

    char m_plateId[kPlateIdSize];
    char m_runId[kRunIdSize];

    /// The identifiers as text (without the padding).
    std::string_view plateId() const;
    std::string_view runId() const;
    /// Sets a field, keeping at most its size in bytes.
    void setPlateId(std::string_view id);
    void setRunId(std::string_view id);
    /// The 58 bytes as they travel.
    void write(std::uint8_t* out) const;
};
