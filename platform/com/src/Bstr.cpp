// Bstr.cpp -- BSTR allocation (a 32-bit byte length before the characters) and conversions from
// and to UTF-8 and one-byte text.
#include <com/Bstr.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {
// The length word sits in a header as large as the strictest alignment, so the characters that
// follow are aligned for any use.
constexpr std::size_t kHeader = alignof(std::max_align_t);
} // namespace

// Lays the block out as header, len units and a terminating zero, and returns the address just
// past the header, so the result must be released with SysFreeString and not with free. A null
// text gives len zero units, which toBstr uses to get a buffer that it fills itself.
BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t len)
{
    // Leaves room for the terminator: len + 1 units still fit in 32 bits of bytes, so the
    // multiplication for the length word cannot wrap.
    if (len > (std::numeric_limits<std::uint32_t>::max() / sizeof(OLECHAR)) - 1)
        return nullptr;
    auto* block =
        static_cast<unsigned char*>(std::malloc(kHeader + (std::size_t(len) + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    std::uint32_t bytes = len * static_cast<std::uint32_t>(sizeof(OLECHAR));
    // The length goes into the last four bytes of the header, right before the characters, where
    // SysStringLen reads it. It does not count the terminator.
    std::memcpy(block + kHeader - sizeof bytes, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kHeader);
    if (text)
        std::memcpy(chars, text, std::size_t(len) * sizeof(OLECHAR));
    else
        std::memset(chars, 0, std::size_t(len) * sizeof(OLECHAR));
    chars[len] = 0;
    return chars;
}

// Stops at the first zero unit; text with embedded zeros has to go through SysAllocStringLen with
// its length.
BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<std::uint32_t>(std::wcslen(text)));
}

void SysFreeString(BSTR text)
{
    // Steps back over the header to the address malloc returned.
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - kHeader);
}

// Reads the stored length instead of searching for a zero, so embedded zeros are counted.
std::uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return bytes / static_cast<std::uint32_t>(sizeof(OLECHAR));
}

namespace com {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[*i]; invalid or overlong sequences and surrogates give
// U+FFFD for their first byte.
char32_t nextUtf8(std::string_view text, std::size_t* i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(*i);
    std::size_t length = 0;
    char32_t c = 0, minimum = 0;
    if (lead < 0x80) {
        ++*i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++*i;
        return kReplacement;
    }
    // A sequence cut off by the end of the text consumes one byte only; its remaining bytes are
    // then decoded on their own.
    if (*i + length > text.size()) {
        ++*i;
        return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(*i + k) & 0xC0) != 0x80) {
            ++*i;
            return kReplacement;
        }
        c = (c << 6) | (byte(*i + k) & 0x3F);
    }
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is refused; the 80 is then met
    // as a lead byte and gives a second U+FFFD.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++*i;
        return kReplacement;
    }
    *i += length;
    return c;
}

// Relies on c being a valid code point, as nextUnit returns. U+00E9 takes the two-byte form: 0xC0
// | 3 and 0x80 | 0x29, thus C3 A9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The character at text[*i] of a BSTR of len units.
char32_t nextUnit(const OLECHAR* text, std::uint32_t len, std::uint32_t* i)
{
    const auto unit = static_cast<std::uint32_t>(text[(*i)++]);
    // D83D DE00 is joined to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Testing *i against len
    // keeps a high surrogate at the end from reading past the text.
    if (unit >= 0xD800 && unit <= 0xDBFF && *i < len) {
        const auto low = static_cast<std::uint32_t>(text[*i]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++*i;
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0x10FFFF)
        return kReplacement;
    return unit;
}

} // namespace

// Decodes everything first, because the number of units must be known before the string is
// allocated. Null means too long or no memory; empty input gives an empty BSTR.
BSTR toBstr(std::string_view utf8)
{
    std::u32string chars;
    chars.reserve(utf8.size());
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        chars.push_back(nextUtf8(utf8, &i));
        units += chars.back() > 0xFFFF ? 2 : 1;
    }
    if (units > std::numeric_limits<std::uint32_t>::max() / sizeof(OLECHAR) - 1)
        return nullptr;
    BSTR out = SysAllocStringLen(nullptr, static_cast<std::uint32_t>(units));
    if (!out)
        return nullptr;
    std::size_t k = 0;
    for (char32_t c : chars) {
        if (c > 0xFFFF) {
            out[k++] = static_cast<OLECHAR>(0xD800 + ((c - 0x10000) >> 10));
            out[k++] = static_cast<OLECHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[k++] = static_cast<OLECHAR>(c);
        }
    }
    return out;
}

// Despite the plain pointer type, text must be null or a real BSTR, since its length is read from
// in front of the characters.
std::string fromBstr(const OLECHAR* text)
{
    std::string out;
    if (!text)
        return out;
    const std::uint32_t len = SysStringLen(const_cast<BSTR>(text));
    out.reserve(len);
    for (std::uint32_t i = 0; i < len;)
        appendUtf8(out, nextUnit(text, len, &i));
    return out;
}

// Leaves *out untouched on failure, as the bytes are gathered in a local string first. Null text
// succeeds with an empty result.
bool oneByteFromBstr(const OLECHAR* text, std::string* out, std::string* error)
{
    std::string bytes;
    const std::uint32_t len = text ? SysStringLen(const_cast<BSTR>(text)) : 0;
    bytes.reserve(len);
    // position counts characters while i counts units, so a surrogate pair advances the reported
    // position by one.
    for (std::uint32_t i = 0, position = 0; i < len; ++position) {
        const char32_t c = nextUnit(text, len, &i);
        if (c > 0xFF) {
            if (error) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                std::string shown;
                appendUtf8(shown, c);
                *error = "The character " + shown + " (" + code + ") at position " +
                         std::to_string(position) +
                         " has no one-byte code (only U+0000 to U+00FF can be stored)";
            }
            return false;
        }
        bytes.push_back(static_cast<char>(c));
    }
    *out = std::move(bytes);
    return true;
}

} // namespace com
