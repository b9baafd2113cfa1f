// ExtendedHeaderEnd.cpp -- finds the end of an extended header with the codec.
#include "ExtendedHeaderEnd.h"

#include <xhdr/xhdr.h>

#include <cstdint>

namespace sampleio {

std::optional<std::size_t> ExtendedHeaderEnd(std::span<const std::byte> bytes)
{
    // A payload byte may well be 0xFC, so the marker is found where the element structure puts
    // it, never by looking for the byte value.
    if (bytes.empty())
        return std::nullopt;
    const auto* start = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint8_t* end = xhdr_find_end(start, start + bytes.size());
    if (!end)
        return std::nullopt;
    return static_cast<std::size_t>(end - start) + 1;
}

} // namespace sampleio
