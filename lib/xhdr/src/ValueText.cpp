// ValueText.cpp -- printing element values as text, the same in every locale.
#include "XhdrInternal.h"

#include <os/ByteOrder.h>

#include <charconv>
#include <cstring>
#include <string>

namespace {

// Appends `piece`; false when the text would pass the limit.
bool append(std::string& text, std::string_view piece, std::size_t limit)
{
    // The limit leaves out the terminator, and a refused piece leaves the text as it was.
    if (text.size() + piece.size() > limit)
        return false;
    text += piece;
    return true;
}

std::string printNumber(std::uint32_t type, const std::uint8_t* data, std::uint32_t i)
{
    // Ample for each case: integers need at most 11 characters and six-digit floating values about
    // 13, so the conversion has room.
    char buf[64];
    std::to_chars_result r{};
    switch (type) {
    case XHDR_BOOLEAN:
    case XHDR_BYTE:
        r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(data[i]));
        break;
    case XHDR_SHORT:
        r = std::to_chars(buf, buf + sizeof buf, static_cast<int>(xhdr_short_at(data, i)));
        break;
    case XHDR_LONG:
        r = std::to_chars(buf, buf + sizeof buf, xhdr_long_at(data, i));
        break;
    case XHDR_FLOAT:
        // "%g": six significant digits, shortest of fixed and exponent forms.
        r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(xhdr_float_at(data, i)),
                          std::chars_format::general, 6);
        break;
    default: // XHDR_DOUBLE
        r = std::to_chars(buf, buf + sizeof buf, xhdr_double_at(data, i), std::chars_format::general, 6);
        break;
    }
    return std::string(buf, r.ptr);
}

} // namespace

// textLimit counts bytes without the terminator, so the buffer needs one byte more, or two more
// for XHDR_UNICODE. The buffer is written only after the whole text is known to fit.
bool xhdr_value_to_text(char* text, std::uint32_t type, std::uint32_t count, const void* data,
                        std::size_t textLimit)
{
    if (!text)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    switch (type) {
    case XHDR_ASCII: {
        if (!bytes)
            return false;
        // The count is not used for text; the data must be terminated, which xhdr_read_item checks
        // for the items it decodes.
        std::size_t n = std::strlen(reinterpret_cast<const char*>(bytes));
        if (n > textLimit)
            return false;
        std::memcpy(text, bytes, n + 1);
        return true;
    }
    case XHDR_UNICODE: {
        if (!bytes)
            return false;
        std::size_t units = 0;
        while (bytes[2 * units] != 0 || bytes[2 * units + 1] != 0)
            ++units;
        if (2 * units > textLimit)
            return false;
        // Runs through i == units so that the terminator is copied too. The output is UTF-16 units
        // in host order, not narrow text.
        for (std::size_t i = 0; i <= units; ++i) {
            const auto u = static_cast<char16_t>(os::loadLE16(os::bytesOf(std::span(bytes + 2 * i, 2))));
            std::memcpy(text + 2 * i, &u, sizeof u);
        }
        return true;
    }
    case XHDR_BOOLEAN:
    case XHDR_BYTE:
    case XHDR_SHORT:
    case XHDR_LONG:
    case XHDR_FLOAT:
    case XHDR_DOUBLE: {
        if (count && !bytes)
            return false;
        std::string out;
        for (std::uint32_t i = 0; i < count; ++i) {
            // The shorts 1 and -2 give "1, -2", which fits a textLimit of 5 and writes 6 bytes.
            if (i && !append(out, ", ", textLimit))
                return false;
            if (!append(out, printNumber(type, bytes, i), textLimit))
                return false;
        }
        // With a count of 0 this writes just the terminator.
        std::memcpy(text, out.c_str(), out.size() + 1);
        return true;
    }
    // Lists and the end marker have no text form.
    default:
        return false;
    }
}
