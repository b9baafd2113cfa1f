// HeaderValue.h -- CHeaderValue: the typed value of one extended-header item, with its text forms.
#pragma once

#include <com/Variant.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct xhdr_item;

/// The value of one extended-header item held in memory: its type code (the codec's xhdr_type),
/// its number of elements and the elements. Type 1 holds one-byte text (a byte is a character),
/// type 2 UTF-16 text, type 63 ("no value") nothing; every other type an array of count elements
/// in host byte order (types without an element size: an empty array). Copies are deep.
class CHeaderValue {
public:
    /// Type 63, count 1: no value.
    CHeaderValue();
    /// `count` elements of `type`, zeroed; strings empty.
    CHeaderValue(std::uint32_t type, std::uint32_t count);
    explicit CHeaderValue(std::string_view narrow);
    explicit CHeaderValue(std::u16string_view wide);
    /// A Boolean of one element.
    static CHeaderValue Boolean(std::uint8_t value);

    /// Drops the contents and allocates as the (type, count) constructor does.
    void Reset(std::uint32_t count, std::uint32_t type);
    /// Copies a codec item: texts up to their first zero, arrays decoded from little-endian.
    void SetFromItem(const xhdr_item& item);

    std::uint32_t GetType() const { return m_type; }
    std::uint32_t GetCount() const { return m_count; }
    /// Bytes of one element of `type`: 1 Boolean and Byte, 2 Short, 4 Float and Long, 8 Double,
    /// 0 for the string types, 63 and types without a rule.
    static std::uint32_t ElementSize(std::uint32_t type);
    /// True for the types a value element may hold (1, 2, 8, 25, 32, 36, 42, 44).
    static bool IsStoredType(std::uint32_t type);

    /// Bytes the value takes as item data: text + 1 (ASCII), 2 x units + 2 (Unicode), 0 (63),
    /// element size x count otherwise.
    std::uint32_t GetEncodedSize() const;
    /// What the codec writes as item data (host order): zero-terminated text or units, the array,
    /// or null for type 63 and empty arrays.
    const void* GetData() const;

    const std::string& Narrow() const { return m_narrow; }
    const std::u16string& Wide() const { return m_wide; }

    /// Element i of the array, read as its type. Callers keep i below the count.
    std::uint8_t GetByte(std::uint32_t i) const;
    std::int16_t GetShort(std::uint32_t i) const;
    std::int32_t GetLong(std::uint32_t i) const;
    float GetFloat(std::uint32_t i) const;
    double GetDouble(std::uint32_t i) const;
    void SetByte(std::uint32_t i, std::uint8_t v);
    void SetShort(std::uint32_t i, std::int16_t v);
    void SetLong(std::uint32_t i, std::int32_t v);
    void SetFloat(std::uint32_t i, float v);
    void SetDouble(std::uint32_t i, double v);

    /// The value as text: strings as they are (ASCII widened byte by byte), array elements joined
    /// by "," in base 8, 10 or 16 (any other base is 10); floating point "%g" whatever the base.
    std::u16string ToText(int base = 10) const;

    /// Element i as an automation value: the whole text for the string types (ASCII taken as one
    /// byte per character), a Boolean (true when the byte is not 0), an unsigned byte, a short, a
    /// long, a 4- or 8-byte float; empty for other types and for an element beyond the count.
    com::Variant ToVariant(std::uint32_t i) const;

    struct ParseResult {
        bool ok = false;
        std::uint32_t failedIndex = 0; ///< the element that failed, when !ok
    };
    /// Makes the value `type` from text: strings take it whole (ASCII: characters beyond U+00FF
    /// become '?'; a text stops at its first zero character); other types take one element per
    /// "," piece, empty pieces skipped, each converted by the type's rule. On failure the value
    /// has the new type and count and the elements converted so far.
    ParseResult FromText(std::u16string_view text, std::uint32_t type);

    friend bool operator==(const CHeaderValue&, const CHeaderValue&) = default;

private:
    std::uint32_t m_type;
    std::uint32_t m_count;
    std::string m_narrow;
    std::u16string m_wide;
    std::vector<std::uint8_t> m_array; // host order; its size is the byte size
};

namespace tagedit {

/// One element's conversions, as FromText applies them; false when the text does not convert.
bool ParseLong(std::u16string_view text, std::int32_t& value);
bool ParseDouble(std::u16string_view text, double& value);
bool ParseBoolean(std::u16string_view text, bool& value);

/// UTF-16 text widened from one-byte text (each byte the character of its value), and back
/// (characters beyond U+00FF become '?').
std::u16string WidenLatin1(std::string_view text);
std::string NarrowLatin1(std::u16string_view text);
/// UTF-8 text from one-byte text, each byte the character of its value.
std::string Latin1ToUtf8(std::string_view text);

} // namespace tagedit
