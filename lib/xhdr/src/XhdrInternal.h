// XhdrInternal.h -- helpers shared by the codec's source files (not exported).
#pragma once

#include <xhdr/xhdr.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace xhdr_detail {

/// Number of length bytes the writer uses for a length.
std::uint32_t lengthBytesFor(std::uint32_t length);

/// Appends the element (tag, length bytes, payload in little-endian) to `out`. `payload` holds
/// `length` bytes already in stored order (nothing for a list).
void appendElement(std::vector<std::uint8_t>& out, std::uint32_t type, std::uint32_t length,
                   const std::uint8_t* payload);

/// Skips `children` elements of a list (pairs of an ASCII key and a value, nested lists included)
/// from `cursor`; false on malformed data. Iterative, so hostile nesting cannot exhaust the stack.
bool skipChildren(const std::uint8_t*& cursor, std::uint32_t children, const std::uint8_t* bound);

/// Compares a name with a stored key text (up to its first zero, at most `keyMax` bytes): ASCII
/// letters folded to lower case, then unsigned bytes. Negative when the name sorts first.
int compareKey(std::string_view name, const char* key, std::uint32_t keyMax);

} // namespace xhdr_detail
