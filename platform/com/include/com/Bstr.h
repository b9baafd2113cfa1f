// Bstr.h -- length-prefixed wide strings as the object interfaces pass them, and conversions to
// and from 8-bit text.
#pragma once

#include <com/Types.h>

#include <string>
#include <string_view>

using OLECHAR = wchar_t;
using BSTR = OLECHAR*;

/// Allocates a copy of a NUL-terminated text; null in gives null out.
BSTR SysAllocString(const OLECHAR* text);
/// Allocates len characters copied from text (or zeros when text is null), NUL-terminated.
BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t len);
/// Frees a string from the calls above; null is allowed.
void SysFreeString(BSTR text);
/// Number of characters (0 for null).
std::uint32_t SysStringLen(BSTR text);

namespace com {

/// A BSTR from 8-bit text: each byte becomes the character of the same code (the 8-bit code page is
/// Latin-1 here), so the conversion does not depend on the process's locale.
BSTR toBstr(std::string_view text);
/// 8-bit text from a BSTR: characters above 255 become '?'; null gives an empty text.
std::string fromBstr(const OLECHAR* text);

/// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::string_view text) : m_text(toBstr(text)) { }
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr& other) : m_text(SysAllocStringLen(other.m_text, SysStringLen(other.m_text))) { }
    Bstr& operator=(const Bstr& other)
    {
        if (this != &other) {
            SysFreeString(m_text);
            m_text = SysAllocStringLen(other.m_text, SysStringLen(other.m_text));
        }
        return *this;
    }
    BSTR get() const { return m_text; }
    /// The address to pass for a BSTR* out or in-out parameter; frees the current string first.
    BSTR* out()
    {
        SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    std::string str() const { return fromBstr(m_text); }

private:
    BSTR m_text = nullptr;
};

} // namespace com
