// ExtendedHeaderEnd.h -- finds the end of an extended header by walking its elements.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace sampleio {

/// Position just after the top-level end marker (0xFC) of the extended header in `bytes`, found
/// by the codec's walk over the elements; nullopt when an element before it
/// is cut off by the end of the bytes or no end marker comes.
std::optional<std::size_t> ExtendedHeaderEnd(std::span<const std::byte> bytes);

} // namespace sampleio
