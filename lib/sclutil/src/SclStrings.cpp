// SclStrings.cpp -- number checks and conversions, byte order, line trimming and string search.
#include <sclutil/SclUtil.h>

#include "SclText.h"

#include <cstring>

using namespace sclutil::detail;

// Number checks, conversions and string helpers for callers that hold plain char pointers, built
// on the token functions of SclText. Null text is answered, not read: the checks and CStrToFloat
// give 0, GetStrPos gives -1, and TrimLeadingSpaceTabs just returns.
unsigned short ByteSwap(unsigned short value)
{
    std::byte b[2];
    os::storeLE16(b, 0, value);
    return os::loadBE16(b);
}

int IsNumeric(const char* text)
{
    if (!text)
        return 0;
    return isNumericToken(text) ? 1 : 0;
}

int IsInteger(const char* text)
{
    if (!text || !*text)
        return 0;
    int digits = 0, others = 0;
    for (const char* p = text; *p; ++p) {
        if (*p >= '0' && *p <= '9')
            ++digits;
        else
            ++others;
    }
    return digits >= 1 && others <= 1 ? 1 : 0;
}

int CStrToFloat(const char* text, float* value)
{
    // The work area of the conversion held 1024 bytes; longer texts are refused, not cut.
    if (!text || std::strlen(text) >= 1024 || !IsNumeric(text))
        return 0;
    if (value)
        *value = static_cast<float>(tokenValue(text));
    return 1;
}

// The buffer needs room for count + 1 bytes, because the terminator goes after the copied text:
// count 4 with "abcdef" writes "abcd" and a NUL.
int CStrToMBCS(const std::string* text, char* buffer, unsigned count)
{
    if (!buffer)
        return 1;
    std::size_t n = 0;
    if (text) {
        // Never read past the string's own characters.
        n = std::min<std::size_t>(count, text->size());
        std::memcpy(buffer, text->data(), n);
    }
    buffer[n] = '\0';
    return 1;
}

void TrimLeadingSpaceTabs(char* line)
{
    if (!line)
        return;
    char c = line[0];
    // The first character decides: ",A" is left alone, while " ,=A" loses all its leading
    // separators and becomes "A".
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
        return;
    std::size_t skip = 0;
    while (line[skip] != '\0' && isSclSeparator(line[skip]))
        ++skip;
    std::memmove(line, line + skip, std::strlen(line + skip) + 1);
}

int GetStrPos(const char* text, const char* part)
{
    if (!text || !part)
        return -1;
    // Only the first 1024 characters are searched, ignoring ASCII case; an empty part is found at
    // 0.
    std::string hay = upperCopy(std::string_view(text, strnlen(text, 1024)));
    std::string needle = upperCopy(part);
    std::size_t pos = hay.find(needle);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}
