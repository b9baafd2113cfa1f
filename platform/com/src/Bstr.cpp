// Bstr.cpp -- BSTR allocation (a 32-bit byte length before the characters) and 8-bit conversions.
#include <com/Bstr.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {
// The length word sits in a header as large as the strictest alignment, so the characters that
// follow are aligned for any use.
constexpr std::size_t kHeader = alignof(std::max_align_t);
} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t len)
{
    if (len > (std::numeric_limits<std::uint32_t>::max() / sizeof(OLECHAR)) - 1)
        return nullptr;
    auto* block =
        static_cast<unsigned char*>(std::malloc(kHeader + (std::size_t(len) + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    std::uint32_t bytes = len * static_cast<std::uint32_t>(sizeof(OLECHAR));
    std::memcpy(block + kHeader - sizeof bytes, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kHeader);
    if (text)
        std::memcpy(chars, text, std::size_t(len) * sizeof(OLECHAR));
    else
        std::memset(chars, 0, std::size_t(len) * sizeof(OLECHAR));
    chars[len] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<std::uint32_t>(std::wcslen(text)));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - kHeader);
}

std::uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return bytes / static_cast<std::uint32_t>(sizeof(OLECHAR));
}

namespace com {

BSTR toBstr(std::string_view text)
{
    BSTR out = SysAllocStringLen(nullptr, static_cast<std::uint32_t>(text.size()));
    if (!out)
        return nullptr;
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
    return out;
}

std::string fromBstr(const OLECHAR* text)
{
    std::string out;
    if (!text)
        return out;
    std::uint32_t len = SysStringLen(const_cast<BSTR>(text));
    out.reserve(len);
    for (std::uint32_t i = 0; i < len; ++i) {
        auto c = static_cast<std::uint32_t>(text[i]);
        out.push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    return out;
}

} // namespace com
