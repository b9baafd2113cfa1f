// Element.cpp -- sizes, encoding and checked decoding of single extended-header elements.
#include "XhdrInternal.h"

#include <os/ByteOrder.h>

#include <array>
#include <bit>
#include <cstring>

namespace xhdr_detail {

// Translates between single header elements in memory and their byte form: a tag byte with the
// type in its upper six bits and the number of length bytes in its lower two, then the length,
// then the payload. xhdr_encoded_size works out the length and refuses what is too long, and
// appendElement then writes it without further checks. In the other direction xhdr_read_item
// validates an element against a bound and hands out a pointer into the buffer, which the typed
// accessors index. A list's length counts child elements, not bytes.
std::uint32_t lengthBytesFor(std::uint32_t length)
{
    if (length <= 0xFF)
        return 1;
    if (length <= 0xFFFF)
        return 2;
    return 3;
}

void appendElement(std::vector<std::uint8_t>& out, std::uint32_t type, std::uint32_t length,
                   const std::uint8_t* payload)
{
    if (type == XHDR_END) {
        out.push_back(XHDR_END_MARKER);
        return;
    }
    // The length must fit in 24 bits, since at most three bytes of it are written. A length of 300
    // (0x012C) gives lb = 2 and the bytes 2C 01 after the tag.
    std::uint32_t lb = lengthBytesFor(length);
    out.push_back(static_cast<std::uint8_t>((type << 2) | lb));
    // The length in its lb low bytes, least significant first.
    std::array<std::byte, 4> le{};
    os::storeLE32(le, 0, length);
    for (std::uint32_t i = 0; i < lb; ++i)
        out.push_back(std::to_integer<std::uint8_t>(le[i]));
    // A list gets no payload here; its children are separate elements placed behind it.
    if (type != XHDR_LIST && length)
        out.insert(out.end(), payload, payload + length);
}

int compareKey(std::string_view name, const char* key, std::uint32_t keyMax)
{
    auto fold = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    };
    std::size_t keyLen = 0;
    while (keyLen < keyMax && key[keyLen] != '\0')
        ++keyLen;
    std::size_t n = name.size() < keyLen ? name.size() : keyLen;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char a = fold(static_cast<unsigned char>(name[i]));
        unsigned char b = fold(static_cast<unsigned char>(key[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    // After an equal prefix the shorter text sorts first: "ab" against a stored "abc" gives -1.
    if (name.size() == keyLen)
        return 0;
    return name.size() < keyLen ? -1 : 1;
}

} // namespace xhdr_detail

bool xhdr_init(std::uint8_t* start, const std::uint8_t* capacityEnd)
{
    if (!start || !capacityEnd || start >= capacityEnd)
        return false;
    *start = XHDR_END_MARKER;
    return true;
}

// XHDR_END gives 0, so callers must handle that type before dividing by the result. Lists and
// XHDR_UNICODE fall under the default of 1.
std::uint32_t xhdr_elem_size(std::uint32_t type)
{
    switch (type) {
    case XHDR_END:
        return 0;
    case XHDR_DOUBLE:
        return 8;
    case XHDR_FLOAT:
    case XHDR_LONG:
        return 4;
    case XHDR_SHORT:
        return 2;
    default:
        return 1;
    }
}

std::size_t xhdr_encoded_size(std::uint32_t type, std::uint32_t count, const void* data,
                              std::uint32_t* length, std::uint32_t* lengthBytes)
{
    std::uint64_t len = 0;
    if (type == XHDR_END) {
        if (length)
            *length = 0;
        if (lengthBytes)
            *lengthBytes = 0;
        return 1;
    }
    if (type == XHDR_ASCII) {
        // Text ignores count, and null data counts as empty text. "abc" gives len 4, one length
        // byte and a total of 6.
        len = (data ? std::strlen(static_cast<const char*>(data)) : 0) + 1;
    } else if (type == XHDR_UNICODE) {
        std::uint64_t units = 0;
        if (data) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            // Read unit by unit through bytes: the caller's text need not be aligned.
            for (;;) {
                char16_t u;
                std::memcpy(&u, bytes + 2 * units, sizeof u);
                // The cap ends the scan of overlong text, which the length check below then
                // rejects.
                if (u == 0 || units > XHDR_MAX_LENGTH)
                    break;
                ++units;
            }
        }
        len = 2 * (units + 1);
    } else {
        // Multiplied in 64 bits so that a huge count cannot wrap round to an acceptable length.
        len = std::uint64_t{xhdr_elem_size(type)} * count;
    }
    if (len > XHDR_MAX_LENGTH)
        return 0;
    auto len32 = static_cast<std::uint32_t>(len);
    std::uint32_t lb = xhdr_detail::lengthBytesFor(len32);
    if (length)
        *length = len32;
    if (lengthBytes)
        *lengthBytes = lb;
    return type == XHDR_LIST ? 1 + lb : 1 + lb + len32;
}

// On failure neither cursor nor item is changed. On success item->data points into the caller's
// buffer, so it lives no longer than that buffer.
bool xhdr_read_item(xhdr_item* item, const std::uint8_t*& cursor, bool advance, const std::uint8_t* bound)
{
    const std::uint8_t* p = cursor;
    if (!p || !bound || p >= bound)
        return false;
    const std::uint32_t type = *p >> 2;
    const std::uint32_t lb = *p & 3;
    if (type == XHDR_END) {
        if (lb != 0)
            return false;
        if (item)
            *item = xhdr_item{XHDR_END, 0, nullptr};
        if (advance)
            cursor = p + 1;
        return true;
    }
    // Tag and length bytes must all lie before the bound.
    if (static_cast<std::size_t>(bound - p) < 1 + std::size_t{lb})
        return false;
    std::array<std::byte, 4> le{};
    std::memcpy(le.data(), p + 1, lb);
    const std::uint32_t length = os::loadLE32(le);
    const std::uint32_t esize = xhdr_elem_size(type);
    if (length != 0 && length % esize != 0)
        return false;
    const std::uint8_t* payload = p + 1 + lb;
    const std::size_t room = static_cast<std::size_t>(bound - payload);
    std::uint32_t count = length / esize;
    if (type == XHDR_ASCII) {
        if (length == 0 || length > room || payload[length - 1] != 0)
            return false;
    } else if (type == XHDR_UNICODE) {
        // An odd length is tolerated: the terminator is looked for at the end of the whole units,
        // so length 5 is checked at bytes 2 and 3, while the cursor still moves by 5.
        std::uint32_t whole = length & ~std::uint32_t{1};
        if (whole < 2 || whole > room || payload[whole - 1] != 0 || payload[whole - 2] != 0)
            return false;
        count = 1;
    } else if (type == XHDR_BOOLEAN && length > 0) {
        // The room is tested here because payload[0] is read before the general length check
        // below.
        if (room < 1 || payload[0] > 1)
            return false;
    }
    if (type != XHDR_LIST && length > room)
        return false;
    if (item)
        *item = xhdr_item{type, count, payload};
    // After a list the cursor stands on its first child, so a caller that wants the next sibling
    // must skip the children itself.
    if (advance)
        cursor = type == XHDR_LIST ? payload : payload + length;
    return true;
}

// Steps back over the tag and length bytes, whose number is derived from the text length. This
// holds only for an element with the shortest length encoding whose payload ends at the text's
// first zero: "abc" has n = 4, so the element starts 2 bytes earlier.
const std::uint8_t* xhdr_item_start(const char* keyText)
{
    if (!keyText)
        return nullptr;
    std::size_t n = std::strlen(keyText) + 1;
    std::size_t back = n <= 0xFF ? 2 : n <= 0xFFFF ? 3 : 4;
    return reinterpret_cast<const std::uint8_t*>(keyText) - back;
}

namespace {

template <class T>
T loadLe(const std::uint8_t* p)
{
    const std::span<const std::byte> b = os::bytesOf(std::span(p, sizeof(T)));
    if constexpr (sizeof(T) == 2)
        return std::bit_cast<T>(os::loadLE16(b));
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<T>(os::loadLE32(b));
    else
        return std::bit_cast<T>(os::loadLE64(b));
}

} // namespace

// The caller keeps index below the item's count. The index is widened before scaling so the offset
// is not computed in 32 bits.
std::int16_t xhdr_short_at(const std::uint8_t* data, std::uint32_t index)
{
    return loadLe<std::int16_t>(data + 2 * std::size_t{index});
}

std::int32_t xhdr_long_at(const std::uint8_t* data, std::uint32_t index)
{
    return loadLe<std::int32_t>(data + 4 * std::size_t{index});
}

float xhdr_float_at(const std::uint8_t* data, std::uint32_t index)
{
    return loadLe<float>(data + 4 * std::size_t{index});
}

double xhdr_double_at(const std::uint8_t* data, std::uint32_t index)
{
    return loadLe<double>(data + 8 * std::size_t{index});
}
