// Guid.cpp -- GUID text form and ordering.
#include <com/Types.h>
#include <os/ByteOrder.h>
#include <os/Numbers.h>

#include <cstdio>
#include <cstring>

namespace com {

// Converts GUIDs to and from their text form and orders them for use as map keys. guidText always
// writes braces and upper-case digits, 38 characters that fit the buffer with their terminator.
std::string guidText(REFGUID g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// Takes the text with or without braces, in either digit case. A null out merely checks the form,
// and a failure leaves out untouched.
bool parseGuid(const std::string& text, GUID* out)
{
    std::string s = text;
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return false;
    std::uint8_t bytes[16];
    size_t pos = 0;
    for (int i = 0; i < 16; ++i) {
        // Hyphens fall only between whole bytes: after four bytes pos is 8, a hyphen, so byte 4 is
        // read from 9 and 10.
        if (s[pos] == '-')
            ++pos;
        int hi = os::hexDigit(s[pos]), lo = os::hexDigit(s[pos + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        pos += 2;
    }
    GUID g;
    // The text form spells the first three fields most significant byte first.
    const std::span<const std::byte> b = os::bytesOf(bytes);
    g.Data1 = os::loadBE32(b, 0);
    g.Data2 = os::loadBE16(b, 4);
    g.Data3 = os::loadBE16(b, 6);
    std::memcpy(g.Data4, bytes + 8, 8);
    if (out)
        *out = g;
    return true;
}

bool GuidLess::operator()(const GUID& a, const GUID& b) const
{
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3;
    // memcmp compares unsigned bytes, giving the same order as the text form.
    return std::memcmp(a.Data4, b.Data4, 8) < 0;
}

} // namespace com
