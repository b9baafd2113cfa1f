// HeaderValue.cpp -- storage of a typed header value and its exchange with the codec's items.
#include <tagedit/HeaderValue.h>

#include <os/ByteOrder.h>
#include <xhdr/xhdr.h>

#include <bit>
#include <cstring>

// A value lives in one of three stores chosen by its type: narrow text, wide text, or a byte array
// holding numeric elements in the machine's own representation. Items from the codec are converted
// on the way in, and the typed getters and setters then copy elements in and out of the array by
// index. GetData and GetEncodedSize describe the active store for writing, and ToVariant turns a
// text or a single element into an automation value. A default value has the end type and no
// storage.
CHeaderValue::CHeaderValue() : CHeaderValue(XHDR_END, 1) { }

CHeaderValue::CHeaderValue(std::uint32_t type, std::uint32_t count) : m_type(type), m_count(count)
{
    // The product is formed in size_t because 32 bits could wrap: 0x20000000 doubles need 2^32
    // bytes. Types without a fixed element size get an empty array whatever the count.
    m_array.assign(std::size_t{ElementSize(type)} * count, 0);
}

CHeaderValue::CHeaderValue(std::string_view narrow) : m_type(XHDR_ASCII), m_count(1)
{
    // Text stops at its first zero, so the stored length agrees with what a reader of the C string
    // sees: "ab\0cd" is kept as "ab". Without a zero, find gives npos and the whole text is taken.
    m_narrow.assign(narrow.substr(0, narrow.find('\0')));
}

CHeaderValue::CHeaderValue(std::u16string_view wide) : m_type(XHDR_UNICODE), m_count(1)
{
    m_wide.assign(wide.substr(0, wide.find(u'\0')));
}

CHeaderValue CHeaderValue::Boolean(std::uint8_t value)
{
    CHeaderValue v(XHDR_BOOLEAN, 1);
    // The byte is stored as given, not reduced to 0 or 1.
    v.m_array[0] = value;
    return v;
}

// Takes the count first, the reverse of the constructor's order; both are 32-bit integers, so a
// swapped call would still compile.
void CHeaderValue::Reset(std::uint32_t count, std::uint32_t type)
{
    *this = CHeaderValue(type, count);
}

std::uint32_t CHeaderValue::ElementSize(std::uint32_t type)
{
    switch (type) {
    case XHDR_BOOLEAN:
    case XHDR_BYTE:
        return 1;
    case XHDR_SHORT:
        return 2;
    case XHDR_FLOAT:
    case XHDR_LONG:
        return 4;
    case XHDR_DOUBLE:
        return 8;
    default:
        // Zero marks a type without fixed-size elements, text included, which is why IsStoredType
        // names the two text types separately.
        return 0;
    }
}

bool CHeaderValue::IsStoredType(std::uint32_t type)
{
    return type == XHDR_ASCII || type == XHDR_UNICODE || ElementSize(type) != 0;
}

void CHeaderValue::SetFromItem(const xhdr_item& item)
{
    if (item.type == XHDR_ASCII) {
        // The codec checked that the payload ends with a zero.
        *this = CHeaderValue(std::string_view(reinterpret_cast<const char*>(item.data)));
        return;
    }
    if (item.type == XHDR_UNICODE) {
        std::u16string units;
        // The codec checked that the payload ends with a zero unit; units are little-endian and
        // need not be aligned.
        for (const std::uint8_t* p = item.data;; p += 2) {
            const auto u = static_cast<char16_t>(os::loadLE16(os::bytesOf(std::span(p, 2))));
            if (u == 0)
                break;
            units.push_back(u);
        }
        *this = CHeaderValue(std::u16string_view(units));
        return;
    }
    *this = CHeaderValue(item.type, item.type == XHDR_END ? 1 : item.count);
    const std::uint32_t size = ElementSize(item.type);
    // An item without data keeps the zeros the constructor filled in.
    if (size == 0 || !item.data)
        return;
    // Elements pass through the codec's readers and the typed setters instead of a block copy, so
    // the array ends up with native values.
    for (std::uint32_t i = 0; i < m_count; ++i) {
        switch (item.type) {
        case XHDR_SHORT:
            SetShort(i, xhdr_short_at(item.data, i));
            break;
        case XHDR_LONG:
            SetLong(i, xhdr_long_at(item.data, i));
            break;
        case XHDR_FLOAT:
            SetFloat(i, xhdr_float_at(item.data, i));
            break;
        case XHDR_DOUBLE:
            SetDouble(i, xhdr_double_at(item.data, i));
            break;
        default:
            m_array[i] = item.data[i];
            break;
        }
    }
}

std::uint32_t CHeaderValue::GetEncodedSize() const
{
    switch (m_type) {
    case XHDR_ASCII:
        // Terminators are counted: "abc" takes 4 bytes as narrow text and 8 as wide text.
        return static_cast<std::uint32_t>(m_narrow.size() + 1);
    case XHDR_UNICODE:
        return static_cast<std::uint32_t>(2 * m_wide.size() + 2);
    case XHDR_END:
        return 0;
    default:
        return static_cast<std::uint32_t>(m_array.size());
    }
}

// The pointer leads into this object's own storage, so changing or destroying the value can
// invalidate it. Text is zero-terminated and yields a pointer even when empty; an empty array
// yields null.
const void* CHeaderValue::GetData() const
{
    switch (m_type) {
    case XHDR_ASCII:
        return m_narrow.c_str();
    case XHDR_UNICODE:
        return m_wide.c_str();
    case XHDR_END:
        return nullptr;
    default:
        return m_array.empty() ? nullptr : m_array.data();
    }
}

namespace {

// Copying bytes avoids alignment and aliasing trouble in a byte vector. The index is not checked:
// element 2 of a 4-byte type is read from bytes 8 to 11, which must exist.
template <class T>
T load(const std::vector<std::uint8_t>& array, std::uint32_t i)
{
    T v;
    std::memcpy(&v, array.data() + std::size_t{i} * sizeof(T), sizeof(T));
    return v;
}

template <class T>
void store(std::vector<std::uint8_t>& array, std::uint32_t i, T v)
{
    std::memcpy(array.data() + std::size_t{i} * sizeof(T), &v, sizeof(T));
}

} // namespace

// Serves booleans as well as bytes. Like the other accessors it checks neither the index nor
// m_type, so the caller must match both.
std::uint8_t CHeaderValue::GetByte(std::uint32_t i) const
{
    return m_array[i];
}
std::int16_t CHeaderValue::GetShort(std::uint32_t i) const
{
    return load<std::int16_t>(m_array, i);
}
std::int32_t CHeaderValue::GetLong(std::uint32_t i) const
{
    return load<std::int32_t>(m_array, i);
}
float CHeaderValue::GetFloat(std::uint32_t i) const
{
    return load<float>(m_array, i);
}
double CHeaderValue::GetDouble(std::uint32_t i) const
{
    return load<double>(m_array, i);
}
void CHeaderValue::SetByte(std::uint32_t i, std::uint8_t v)
{
    m_array[i] = v;
}
// Writes within the existing storage only; type and count have to be set beforehand, by Reset for
// example.
void CHeaderValue::SetShort(std::uint32_t i, std::int16_t v)
{
    store(m_array, i, v);
}
void CHeaderValue::SetLong(std::uint32_t i, std::int32_t v)
{
    store(m_array, i, v);
}
void CHeaderValue::SetFloat(std::uint32_t i, float v)
{
    store(m_array, i, v);
}
void CHeaderValue::SetDouble(std::uint32_t i, double v)
{
    store(m_array, i, v);
}

namespace {

com::Variant textVariant(std::u16string_view units)
{
    com::Variant v;
    // Each 16-bit unit becomes one wchar_t, so surrogate pairs are not combined where wchar_t is
    // wider.
    std::wstring wide(units.begin(), units.end());
    v.vt = VT_BSTR;
    // The length is passed explicitly, so empty text still gives an allocated string of length
    // zero.
    v.bstrVal = SysAllocStringLen(wide.data(), static_cast<std::uint32_t>(wide.size()));
    return v;
}

} // namespace

com::Variant CHeaderValue::ToVariant(std::uint32_t i) const
{
    // Text is a single element, so the index is ignored for both text types.
    if (m_type == XHDR_ASCII)
        return textVariant(tagedit::WidenLatin1(m_narrow));
    if (m_type == XHDR_UNICODE)
        return textVariant(m_wide);
    com::Variant v;
    // An index past the end, or a type without elements, returns the variant as constructed.
    if (i >= m_count || ElementSize(m_type) == 0)
        return v;
    switch (m_type) {
    case XHDR_BOOLEAN:
        v.vt = VT_BOOL;
        // VARIANT_TRUE is -1, so a stored 1 has to be mapped and cannot be copied across.
        v.boolVal = GetByte(i) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case XHDR_BYTE:
        v.vt = VT_UI1;
        v.bVal = GetByte(i);
        break;
    case XHDR_SHORT:
        v.vt = VT_I2;
        v.iVal = GetShort(i);
        break;
    case XHDR_LONG:
        v.vt = VT_I4;
        v.lVal = GetLong(i);
        break;
    case XHDR_FLOAT:
        v.vt = VT_R4;
        v.fltVal = GetFloat(i);
        break;
    case XHDR_DOUBLE:
        v.vt = VT_R8;
        v.dblVal = GetDouble(i);
        break;
    default:
        break;
    }
    return v;
}
