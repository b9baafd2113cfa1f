// ObjectArchive.cpp -- numbers and strings of object files (the class and object records are in ObjectRecords.cpp).
#include "drawobj/ObjectArchive.h"

#include <array>
#include <bit>
#include <cstring>

namespace drawobj {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr std::array<char32_t, 32> kHigh{0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, since callers pass no value above 0x2122. For example, 0x20AC becomes E2
// 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

ObjectFileError::ObjectFileError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " (at byte " + std::to_string(offset) + ")"), m_offset(offset)
{ }

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // An undefined byte becomes the control character of the same value, so 0x81 is written as
        // C2 81. utf8ToCp1252 maps it back, which lets such bytes survive a round trip.
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            appendUtf8(out, kHigh[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

std::string utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t c = 0;
        std::size_t len = 0;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        }
        // A stray continuation byte, or a first byte of 0xF8 and above, leaves len at 0 and fails
        // here, as does a sequence cut off by the end of the text.
        bool valid = len != 0 && i + len <= text.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            valid = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        if (!valid) {
            out.push_back('?');
            // Only one byte is skipped, so decoding can resume at the very next one. A trailing E2
            // 82 therefore gives two question marks.
            ++i;
            continue;
        }
        i += len;
        // A well-formed character outside the code page becomes a single question mark, however
        // many bytes it had.
        char mapped = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            mapped = static_cast<char>(c);
        } else if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] == 0) {
            mapped = static_cast<char>(c);
        } else {
            for (std::size_t k = 0; k < kHigh.size(); ++k)
                if (kHigh[k] == c && c != 0)
                    mapped = static_cast<char>(0x80 + k);
        }
        out.push_back(mapped);
    }
    return out;
}

// ---- writing

void ObjectWriter::u16(std::uint16_t v)
{
    // The low byte goes first, and by shifting, so the file does not depend on the byte order of
    // the machine.
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void ObjectWriter::u32(std::uint32_t v)
{
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
}

void ObjectWriter::f64(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
}

void ObjectWriter::string(std::string_view utf8)
{
    // The length counts converted bytes, not UTF-8 ones, so the conversion has to come first.
    const std::string bytes = utf8ToCp1252(utf8);
    const std::size_t n = bytes.size();
    // A length of 10 is written as 0A and 300 as FF 2C 01. The 32-bit form starts at 0xFFFE
    // already, because the reader takes that 16-bit value as the mark of a wide-character string.
    if (n < 0xFF) {
        u8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        u8(0xFF);
        u16(static_cast<std::uint16_t>(n));
    } else {
        u8(0xFF);
        u16(0xFFFF);
        u32(static_cast<std::uint32_t>(n));
    }
    raw(bytes);
}

void ObjectWriter::count(std::uint32_t n)
{
    // 0xFFFF announces a 32-bit count, so 65535 itself also needs the long form.
    if (n < 0xFFFF) {
        u16(static_cast<std::uint16_t>(n));
    } else {
        u16(0xFFFF);
        u32(n);
    }
}

// ---- reading

void ObjectReader::fail(const std::string& what) const
{
    throw ObjectFileError(what, m_pos);
}

// Called before m_pos moves, so the error gives the offset at which the unreadable field or string
// data starts.
void ObjectReader::need(std::uint64_t n, const char* what) const
{
    if (n > remaining())
        fail(std::string("the file ends inside ") + what);
}

std::uint8_t ObjectReader::u8()
{
    need(1, "a number");
    return static_cast<std::uint8_t>(m_bytes[m_pos++]);
}

std::uint16_t ObjectReader::u16()
{
    need(2, "a number");
    const auto v = static_cast<std::uint16_t>(static_cast<unsigned>(m_bytes[m_pos]) |
                                              (static_cast<unsigned>(m_bytes[m_pos + 1]) << 8));
    m_pos += 2;
    return v;
}

std::uint32_t ObjectReader::u32()
{
    need(4, "a number");
    std::uint32_t v = 0;
    // Starts from the last byte, which is the highest: 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint32_t>(m_bytes[m_pos + static_cast<std::size_t>(i)]);
    m_pos += 4;
    return v;
}

double ObjectReader::f64()
{
    // Two statements fix the reading order; as operands of one expression the calls could run in
    // either order.
    const std::uint64_t low = u32();
    const std::uint64_t high = u32();
    return std::bit_cast<double>(low | (high << 32));
}

// Either fills the whole span or throws before writing to it.
void ObjectReader::raw(std::span<std::byte> into)
{
    need(into.size(), "a field");
    std::memcpy(into.data(), m_bytes.data() + m_pos, into.size());
    m_pos += into.size();
}

std::string ObjectReader::string()
{
    std::uint64_t n = u8();
    if (n == 0xFF) {
        n = u16();
        if (n == 0xFFFE)
            fail("a wide-character string is not supported");
        if (n == 0xFFFF)
            n = u32();
    }
    // The length is checked before the view is formed or memory reserved, so a false length of
    // gigabytes fails without an allocation.
    need(n, "a string");
    const auto* begin = reinterpret_cast<const char*>(m_bytes.data() + m_pos);
    m_pos += static_cast<std::size_t>(n);
    return cp1252ToUtf8(std::string_view(begin, static_cast<std::size_t>(n)));
}

int ObjectReader::settleLoadVersion()
{
    // -1 means that no version is set yet. The first call fixes the current schema, and later
    // calls return the same value even if the current schema changes.
    if (m_loadVersion == -1)
        m_loadVersion = m_currentSchema;
    return m_loadVersion;
}

} // namespace drawobj
