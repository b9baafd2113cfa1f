// ExtendedHeaderEnd.cpp -- finds the end of an extended header by walking its elements.
#include "ExtendedHeaderEnd.h"

#include <cstdint>

namespace sampleio {

std::optional<std::size_t> ExtendedHeaderEnd(std::span<const std::byte> bytes)
{
    // A payload byte may well be 0xFC, so the marker is found where the element structure puts
    // it, never by looking for the byte value.
    constexpr unsigned kList = 0, kEnd = 63;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const unsigned tag = std::to_integer<unsigned>(bytes[pos]);
        const unsigned type = tag >> 2;
        const unsigned lengthBytes = tag & 3;
        if (type == kEnd)
            return lengthBytes == 0 ? std::optional<std::size_t>(pos + 1) : std::nullopt;
        if (pos + 1 + lengthBytes > bytes.size())
            return std::nullopt;
        std::uint32_t length = 0;
        for (unsigned i = 0; i < lengthBytes; ++i)
            length |= std::to_integer<std::uint32_t>(bytes[pos + 1 + i]) << (8 * i);
        pos += 1 + lengthBytes;
        if (type != kList) {
            // A list's length counts its children, which follow at once; any other element's
            // length is its payload.
            if (length > bytes.size() - pos)
                return std::nullopt;
            pos += length;
        }
    }
    return std::nullopt;
}

} // namespace sampleio
