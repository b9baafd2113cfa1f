// LineSplitter.h -- ZQLineSplitter: scan lines split into a current array and four channel arrays.
#pragma once

#include <sampleio/ErrorCode.h>

#include <os/ByteOrder.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sampleio {

/// Owns the split buffer of a reader: five arrays of the same length, the capillary current and
/// channels 1 to 4, holding the 4-byte values of the lines (integer or float bits as stored).
/// The pointers stay valid until the next Split.
class ZQLineSplitter {
public:
    ZQLineSplitter();

    /// Splits `count` lines of 20 bytes, line k starting at source + k x stride. A current equal
    /// to the no-value marker becomes 0; channel values keep the marker. Error 101 when the
    /// buffer cannot be allocated.
    bool Split(const std::byte* source, std::size_t stride, std::size_t count, std::uint32_t noValueBits,
               CErrorCode& error);

    std::uint32_t* Current() { return m_arrays[0]; }
    /// The four channel arrays, channel 1 first.
    std::uint32_t** Channels() { return &m_arrays[1]; }
    std::size_t Count() const { return m_count; }

    /// Leading channel arrays, from channel 1, whose first value is not the marker: 0 to 4.
    /// A null array stops the count as a marker does.
    static int CountChannels(const std::uint32_t* const channels[4], std::uint32_t noValueBits);

private:
    std::vector<std::uint32_t> m_buffer;
    std::uint32_t* m_arrays[5] = {};
    std::size_t m_count = 0;
};

/// The little-endian 32-bit value at p.
inline std::uint32_t LoadLe32(const std::byte* p)
{
    return os::loadLE32(std::span<const std::byte>(p, 4));
}

} // namespace sampleio
