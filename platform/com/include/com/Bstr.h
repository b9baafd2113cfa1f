// Bstr.h -- length-prefixed wide strings as the object interfaces pass them, and conversions to
// and from UTF-8 text and one-byte text.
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

/// A BSTR (UTF-16: characters beyond U+FFFF as surrogate pairs) from UTF-8 text, as file names and
/// messages are held here; a byte that is not part of valid UTF-8 becomes U+FFFD. Null when out of
/// memory.
BSTR toBstr(std::string_view utf8);
/// UTF-8 text from a BSTR, for file names and messages. Surrogate pairs are joined; a unit above
/// U+FFFF is taken as the character itself (wide literals hold whole characters); a lone surrogate
/// becomes U+FFFD. Null gives an empty text.
std::string fromBstr(const OLECHAR* text);
/// One-byte text from a BSTR, for text stored inside files whose formats hold one byte per
/// character: characters up to U+00FF become that byte. A character beyond it is refused: false,
/// with a text naming the character and its position, and *out untouched.
bool oneByteFromBstr(const OLECHAR* text, std::string* out, std::string* error);

/// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    /// From UTF-8 text.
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
    /// The text as UTF-8.
    std::string str() const { return fromBstr(m_text); }

private:
    BSTR m_text = nullptr;
};

} // namespace com
