// AbifTagData.cpp -- tag data from and to VARIANTs, encoded by the tag's element type.
#include "AbifFormat.h"

#include <os/ByteOrder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ruvex {

namespace {

// Longest text a length-prefixed string can hold: its length is one byte.
constexpr std::size_t kMaxPString = 255;

bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// A VARIANT's value as a number; false for types that are not numbers.
bool numberOf(const VARIANT& v, double* out)
{
    switch (v.vt) {
    case VT_I2:
        *out = v.iVal;
        return true;
    case VT_UI1:
        *out = v.bVal;
        return true;
    case VT_UI2:
        *out = v.uiVal;
        return true;
    case VT_I4:
        *out = v.lVal;
        return true;
    case VT_UI4:
        *out = v.ulVal;
        return true;
    case VT_R4:
        *out = v.fltVal;
        return true;
    case VT_R8:
        *out = v.dblVal;
        return true;
    case VT_BOOL:
        *out = v.boolVal ? 1 : 0;
        return true;
    default:
        return false;
    }
}

// The integer a caller meant: truncated toward zero and wrapped to 32 bits as a C cast would be on
// the caller's side (values outside that range or not finite become 0).
std::int64_t integerOf(double d)
{
    if (!std::isfinite(d) || d <= -2147483649.0 || d >= 4294967296.0)
        return 0;
    return static_cast<std::int64_t>(d);
}

// Big-endian appends, the file's order.
void push16(std::vector<std::uint8_t>& b, std::int64_t v)
{
    b.resize(b.size() + 2);
    os::storeBE16(os::writableBytesOf(b), b.size() - 2, static_cast<std::uint16_t>(v));
}
void push32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.resize(b.size() + 4);
    os::storeBE32(os::writableBytesOf(b), b.size() - 4, v);
}
void push64(std::vector<std::uint8_t>& b, std::uint64_t v)
{
    b.resize(b.size() + 8);
    os::storeBE64(os::writableBytesOf(b), b.size() - 8, v);
}

std::string tagText(const AbifEntry& e)
{
    return e.tag() + " " + std::to_string(e.number);
}

// The values of a VARIANT that holds numbers: one for a scalar, every element for an array.
bool numbersOf(const AbifEntry& e, const VARIANT& value, std::vector<double>* out, std::string* error)
{
    if (value.vt & VT_ARRAY) {
        if (value.vt & VT_BYREF || !value.parray)
            return fail(error, "The data for tag " + tagText(e) + " is not a usable array");
        const long n = com::arrayLength(value);
        out->reserve(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            VARIANT element;
            VariantInit(&element);
            double d = 0;
            bool ok = com::arrayElement(value, i, &element) && numberOf(element, &d);
            VariantClear(&element);
            if (!ok)
                return fail(error, "Element " + std::to_string(i) + " of the data for tag " + tagText(e) +
                                       " is not a number");
            out->push_back(d);
        }
        return true;
    }
    double d = 0;
    if (!numberOf(value, &d))
        return fail(error, "The data for tag " + tagText(e) + " is of VARIANT type " +
                               std::to_string(value.vt) + ", which the tag cannot hold");
    out->push_back(d);
    return true;
}

bool setVariantArray(const std::vector<VARIANT>& elements, VARIANT* out, std::string* error)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
    if (!array)
        return fail(error, "The SafeArray Allocation Failed");
    for (std::size_t i = 0; i < elements.size(); ++i) {
        LONG index = static_cast<LONG>(i);
        if (FAILED(SafeArrayPutElement(array, &index, &elements[i]))) {
            SafeArrayDestroy(array);
            return fail(error, "Failed to store Intensity Value");
        }
    }
    VariantInit(out);
    out->vt = VT_ARRAY;
    out->parray = array;
    return true;
}

VARIANT make(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

} // namespace

bool encodeTagData(const AbifEntry& e, const VARIANT& given, std::vector<std::uint8_t>* bytes,
                   std::int32_t* count, std::string* error)
{
    const VARIANT* value = &given;
    if (given.vt == (VT_BYREF | VT_VARIANT)) {
        if (!given.pvarVal)
            return fail(error, "The data for tag " + tagText(e) + " is a null reference");
        value = given.pvarVal;
    }
    bytes->clear();
    if (value->vt == VT_EMPTY) {
        *count = -1;
        return true;
    }

    if (value->vt == VT_BSTR) {
        std::string text = com::fromBstr(value->bstrVal);
        switch (e.elementType) {
        case kPString:
            if (text.size() > kMaxPString)
                text.resize(kMaxPString);
            bytes->push_back(static_cast<std::uint8_t>(text.size()));
            bytes->insert(bytes->end(), text.begin(), text.end());
            *count = static_cast<std::int32_t>(bytes->size());
            return true;
        case kCString:
            bytes->assign(text.begin(), text.end());
            bytes->push_back(0);
            *count = static_cast<std::int32_t>(bytes->size());
            return true;
        case kChar:
            bytes->assign(text.begin(), text.end());
            *count = static_cast<std::int32_t>(bytes->size());
            return true;
        default:
            return fail(error, "Tag " + tagText(e) + " of element type " + std::to_string(e.elementType) +
                                   " cannot hold a text");
        }
    }

    std::vector<double> values;
    if (!numbersOf(e, *value, &values, error))
        return false;
    const std::size_t n = values.size();
    switch (e.elementType) {
    case kByte:
    case kChar:
    case kBool:
        for (double d : values)
            bytes->push_back(static_cast<std::uint8_t>(integerOf(d)));
        *count = static_cast<std::int32_t>(n);
        return true;
    case kShort:
    case kWord:
        for (double d : values)
            push16(*bytes, integerOf(d));
        *count = static_cast<std::int32_t>(n);
        return true;
    case kLong:
        for (double d : values)
            push32(*bytes, static_cast<std::uint32_t>(integerOf(d)));
        *count = static_cast<std::int32_t>(n);
        return true;
    case kFloat:
        for (double d : values) {
            push32(*bytes, std::bit_cast<std::uint32_t>(static_cast<float>(d)));
        }
        *count = static_cast<std::int32_t>(n);
        return true;
    case kDouble:
        for (double d : values) {
            push64(*bytes, std::bit_cast<std::uint64_t>(d));
        }
        *count = static_cast<std::int32_t>(n);
        return true;
    case kDate:
        // Callers give a date as [month + 256 x day, year]; the file holds year, month, day.
        if (n == 0 || n % 2 != 0)
            return fail(error, "A date for tag " + tagText(e) + " needs two values per date, got " +
                                   std::to_string(n));
        for (std::size_t i = 0; i < n; i += 2) {
            // month + 256 x day is the little-endian pair month, day.
            push16(*bytes, integerOf(values[i + 1]));
            bytes->resize(bytes->size() + 2);
            os::storeLE16(os::writableBytesOf(*bytes), bytes->size() - 2,
                          static_cast<std::uint16_t>(integerOf(values[i])));
        }
        *count = static_cast<std::int32_t>(n / 2);
        return true;
    case kTime:
        // Callers give a time as [hundredths, seconds, minutes, hours]; the file holds them from the
        // hours down.
        if (n == 0 || n % 4 != 0)
            return fail(error, "A time for tag " + tagText(e) + " needs four values per time, got " +
                                   std::to_string(n));
        for (std::size_t i = 0; i < n; i += 4)
            for (int k = 3; k >= 0; --k)
                bytes->push_back(
                    static_cast<std::uint8_t>(integerOf(values[i + static_cast<std::size_t>(k)])));
        *count = static_cast<std::int32_t>(n / 4);
        return true;
    case kThumb:
        if (n == 0 || n % 10 != 0)
            return fail(error, "A thumbprint for tag " + tagText(e) + " needs ten bytes per element, got " +
                                   std::to_string(n));
        for (double d : values)
            bytes->push_back(static_cast<std::uint8_t>(integerOf(d)));
        *count = static_cast<std::int32_t>(n / 10);
        return true;
    case kPString: {
        std::size_t len = n > kMaxPString ? kMaxPString : n;
        bytes->push_back(static_cast<std::uint8_t>(len));
        for (std::size_t i = 0; i < len; ++i)
            bytes->push_back(static_cast<std::uint8_t>(integerOf(values[i])));
        *count = static_cast<std::int32_t>(bytes->size());
        return true;
    }
    default:
        return fail(error, "Tag " + tagText(e) + " has element type " + std::to_string(e.elementType) +
                               ", which this server does not write");
    }
}

bool decodeTagData(const AbifEntry& e, std::span<const std::uint8_t> data, VARIANT* out, std::string* error)
{
    std::vector<VARIANT> elements;
    const std::span<const std::byte> raw = os::bytesOf(data);
    const std::size_t size = data.size();
    const std::size_t declared = e.count > 0 ? static_cast<std::size_t>(e.count) : 0;
    auto limit = [&](std::size_t width) { return std::min(declared, size / width); };
    switch (e.elementType) {
    case kShort: {
        const std::size_t n = limit(2);
        if (n == 1 && e.inlineData()) {
            VariantInit(out);
            out->vt = VT_I2;
            out->iVal = static_cast<SHORT>(os::loadBE16(raw));
            return true;
        }
        for (std::size_t i = 0; i < n; ++i) {
            VARIANT v = make(VT_I2);
            v.iVal = static_cast<SHORT>(os::loadBE16(raw, 2 * i));
            elements.push_back(v);
        }
        break;
    }
    case kWord:
        for (std::size_t i = 0, n = limit(2); i < n; ++i) {
            VARIANT v = make(VT_I4);
            v.lVal = os::loadBE16(raw, 2 * i);
            elements.push_back(v);
        }
        break;
    case kLong:
        for (std::size_t i = 0, n = limit(4); i < n; ++i) {
            VARIANT v = make(VT_I4);
            v.lVal = static_cast<std::int32_t>(os::loadBE32(raw, 4 * i));
            elements.push_back(v);
        }
        break;
    case kFloat:
        for (std::size_t i = 0, n = limit(4); i < n; ++i) {
            VARIANT v = make(VT_R4);
            v.fltVal = os::loadBEFloat(raw, 4 * i);
            elements.push_back(v);
        }
        break;
    case kDouble:
        for (std::size_t i = 0, n = limit(8); i < n; ++i) {
            VARIANT v = make(VT_R8);
            v.dblVal = os::loadBEDouble(raw, 8 * i);
            elements.push_back(v);
        }
        break;
    case kDate:
        for (std::size_t i = 0, n = limit(4); i < n; ++i) {
            VARIANT monthDay = make(VT_I2);
            monthDay.iVal = static_cast<SHORT>(os::loadLE16(raw, 4 * i + 2));
            VARIANT year = make(VT_I2);
            year.iVal = static_cast<SHORT>(os::loadBE16(raw, 4 * i));
            elements.push_back(monthDay);
            elements.push_back(year);
        }
        break;
    case kTime:
        for (std::size_t i = 0, n = limit(4); i < n; ++i)
            for (int k = 3; k >= 0; --k) {
                VARIANT v = make(VT_UI1);
                v.bVal = data[4 * i + static_cast<std::size_t>(k)];
                elements.push_back(v);
            }
        break;
    case kPString: {
        // The text without its length byte, never beyond the data.
        std::size_t len = size ? std::min<std::size_t>(data[0], size - 1) : 0;
        for (std::size_t i = 0; i < len; ++i) {
            VARIANT v = make(VT_UI1);
            v.bVal = data[1 + i];
            elements.push_back(v);
        }
        break;
    }
    default:
        // Bytes, characters, booleans, thumbprints and types this server does not interpret: the
        // raw bytes.
        for (std::uint8_t b : data) {
            VARIANT v = make(VT_UI1);
            v.bVal = b;
            elements.push_back(v);
        }
        break;
    }
    return setVariantArray(elements, out, error);
}

} // namespace ruvex
