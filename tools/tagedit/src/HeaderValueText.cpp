// HeaderValueText.cpp -- a header value written as text and read back from text, element by element.
#include <tagedit/HeaderValue.h>

#include <os/Numbers.h>
#include <xhdr/xhdr.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cctype>
#include <cmath>

namespace tagedit {

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The element as ASCII for the C conversions; false when it holds any other character (no
// number has one, and a cut-off conversion must not read a look-alike digit).
bool toAscii(std::u16string_view text, std::string& out)
{
    out.clear();
    for (char16_t c : text) {
        if (c == 0 || c > 0x7E)
            return false;
        out.push_back(static_cast<char>(c));
    }
    return true;
}

std::u16string widenAscii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string elementText(const CHeaderValue& value, std::uint32_t i, int base)
{
    const char* prefix = base == 16 ? "0x" : base == 8 ? "0" : "";
    auto unsignedText = [&](unsigned long v) {
        return base == 16 ? os::format("0x%lx", v) : base == 8 ? os::format("0%lo", v) : os::format("%lu", v);
    };
    switch (value.GetType()) {
    case XHDR_BOOLEAN:
        return value.GetByte(i) ? "True" : "False";
    case XHDR_BYTE:
        return unsignedText(value.GetByte(i));
    case XHDR_SHORT:
        if (base == 16 || base == 8)
            return unsignedText(static_cast<std::uint16_t>(value.GetShort(i)));
        return os::format("%s%d", prefix, value.GetShort(i));
    case XHDR_LONG:
        if (base == 16 || base == 8)
            return unsignedText(static_cast<std::uint32_t>(value.GetLong(i)));
        return os::format("%s%d", prefix, static_cast<int>(value.GetLong(i)));
    case XHDR_FLOAT:
        return os::format("%g", static_cast<double>(value.GetFloat(i)));
    case XHDR_DOUBLE:
        return os::format("%g", value.GetDouble(i));
    default:
        return {};
    }
}

} // namespace

bool ParseLong(std::u16string_view text, std::int32_t& value)
{
    std::string ascii;
    if (!toAscii(trimmed(text), ascii) || ascii.empty())
        return false;
    // strtol skips leading blanks and takes a sign, a 0x prefix (hexadecimal) or a leading 0
    // (octal) by itself with base 0; a "long" here is 32 bits, as the file's values are.
    errno = 0;
    char* end = nullptr;
    const long v = os::strtol(ascii.c_str(), &end, 0);
    if (end == ascii.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool ParseDouble(std::u16string_view text, double& value)
{
    std::string ascii;
    if (!toAscii(trimmed(text), ascii) || ascii.empty())
        return false;
    // Whatever the C library's conversion takes: decimal and hexadecimal floating point, "inf",
    // "infinity" and "nan" in any case.
    errno = 0;
    char* end = nullptr;
    const double v = os::strtod(ascii.c_str(), &end);
    if (end == ascii.c_str() || *end != '\0' || errno == ERANGE)
        return false;
    value = v;
    return true;
}

bool ParseBoolean(std::u16string_view text, bool& value)
{
    std::string ascii;
    if (!toAscii(trimmed(text), ascii))
        return false;
    for (char& c : ascii)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ascii == "true" || ascii == "false") {
        value = ascii == "true";
        return true;
    }
    // A number in plain decimal notation: the words and hexadecimal forms of the C library's
    // conversion are no number here.
    for (char c : ascii)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e'))
            return false;
    double number = 0;
    if (!ParseDouble(text, number))
        return false;
    value = number != 0;
    return true;
}

std::u16string WidenLatin1(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string NarrowLatin1(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return out;
}

std::string Latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace tagedit

std::u16string CHeaderValue::ToText(int base) const
{
    if (m_type == XHDR_ASCII)
        return tagedit::WidenLatin1(m_narrow);
    if (m_type == XHDR_UNICODE)
        return m_wide;
    if (base != 8 && base != 16)
        base = 10;
    std::string text;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (i > 0)
            text += ',';
        // A type without elements of its own writes nothing, not even separators past its storage.
        if (ElementSize(m_type) != 0)
            text += tagedit::elementText(*this, i, base);
    }
    return tagedit::widenAscii(text);
}

CHeaderValue::ParseResult CHeaderValue::FromText(std::u16string_view text, std::uint32_t type)
{
    if (type == XHDR_ASCII) {
        *this = CHeaderValue(std::string_view(tagedit::NarrowLatin1(text)));
        return {true, 0};
    }
    if (type == XHDR_UNICODE) {
        *this = CHeaderValue(text);
        return {true, 0};
    }
    std::uint32_t count = 1;
    for (char16_t c : text)
        count += c == u',';
    Reset(count, type);

    std::uint32_t found = 0;
    std::size_t start = 0;
    while (found < count && start <= text.size()) {
        std::size_t comma = text.find(u',', start);
        if (comma == std::u16string_view::npos)
            comma = text.size();
        const std::u16string_view piece = text.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty())
            continue;
        const std::uint32_t i = found++;
        bool ok = true;
        switch (type) {
        case XHDR_BOOLEAN: {
            bool b = false;
            ok = tagedit::ParseBoolean(piece, b);
            if (ok)
                SetByte(i, b ? 1 : 0);
            break;
        }
        case XHDR_BYTE:
        case XHDR_SHORT:
        case XHDR_LONG: {
            std::int32_t v = 0;
            ok = tagedit::ParseLong(piece, v);
            if (type == XHDR_BYTE) {
                ok = ok && v >= 0 && v <= 255;
                if (ok)
                    SetByte(i, static_cast<std::uint8_t>(v));
            } else if (type == XHDR_SHORT) {
                ok = ok && v >= INT16_MIN && v <= INT16_MAX;
                if (ok)
                    SetShort(i, static_cast<std::int16_t>(v));
            } else if (ok) {
                SetLong(i, v);
            }
            break;
        }
        case XHDR_DOUBLE: {
            double v = 0;
            ok = tagedit::ParseDouble(piece, v);
            if (ok)
                SetDouble(i, v);
            break;
        }
        case XHDR_FLOAT: {
            double v = 0;
            ok = tagedit::ParseDouble(piece, v);
            // Zero is a float like any other; only magnitudes that a float would lose (beyond
            // the largest, or below the smallest normal one) are refused.
            ok = ok && std::fabs(v) <= FLT_MAX && (v == 0 || std::fabs(v) >= FLT_MIN);
            if (ok)
                SetFloat(i, static_cast<float>(v));
            break;
        }
        default:
            break;
        }
        if (!ok)
            return {false, i};
    }
    if (found < count)
        return {false, found == 0 ? 0 : found - 1};
    return {true, 0};
}
