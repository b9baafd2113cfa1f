// AbifTagData.cpp -- tag data from and to VARIANTs, encoded by the tag's element type.
#include "AbifFormat.h"

#include <os/ByteOrder.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace ruvex {

namespace {

// Longest text a length-prefixed string can hold: its length is one byte.
constexpr std::size_t kMaxPString = 255;

// Returns false in every case, so a caller can report and leave in one statement. A null `error`
// only drops the text.
bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// A VARIANT's value as a number; false for types that are not numbers.
bool numberOf(const VARIANT& v, double* out)
{
    // The type must match exactly, so a reference to a number (VT_BYREF with a number type) is
    // refused. Each accepted type, up to 32-bit integers and doubles, converts to a double without
    // loss.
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
    // VARIANT_TRUE is -1; it becomes 1 here so that it passes the 0 to 255 check of a boolean tag.
    case VT_BOOL:
        *out = v.boolVal ? 1 : 0;
        return true;
    default:
        return false;
    }
}

// to_chars gives the shortest text that reads back as the same double, whatever the locale. The
// longest takes 24 characters, so the buffer suffices. No terminator is written, hence the string
// is built from two pointers.
std::string numberText(double d)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, d).ptr;
    return std::string(text, end);
}

std::string tagText(const AbifEntry& e)
{
    return e.tag() + " " + std::to_string(e.number);
}

std::string elementText(const AbifEntry& e, std::size_t i)
{
    return "Tag " + tagText(e) + ", element " + std::to_string(i) + ": ";
}

// Element i as an integer in [low, high]; a fraction or a value beyond the range is refused with a
// text naming tag, element and value (what: the type it must fit).
bool integerIn(const AbifEntry& e, std::size_t i, double d, long long low, long long high, const char* what,
               long long* out, std::string* error)
{
    // Both checks must precede the cast below, because converting a NaN or a double outside the
    // range of long long is undefined.
    if (!std::isfinite(d) || d != std::trunc(d))
        return fail(error,
                    elementText(e, i) + numberText(d) + " is not a whole number, which " + what + " needs");
    if (d < static_cast<double>(low) || d > static_cast<double>(high))
        return fail(error, elementText(e, i) + numberText(d) + " does not fit " + what + " (" +
                               std::to_string(low) + " to " + std::to_string(high) + ")");
    *out = static_cast<long long>(d);
    return true;
}

// Every value as an integer in [low, high], each appended by put.
template <class Put>
bool integersIn(const AbifEntry& e, const std::vector<double>& values, long long low, long long high,
                const char* what, std::string* error, Put put)
{
    // Stops at the first bad value, by which time `put` has already appended the earlier ones.
    // After a false result the caller's bytes are incomplete and must not be written.
    for (std::size_t i = 0; i < values.size(); ++i) {
        long long v = 0;
        if (!integerIn(e, i, values[i], low, high, what, &v, error))
            return false;
        put(v);
    }
    return true;
}

// 2024 and 2000 are leap years, 1900 is not.
bool leapYear(long long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `month` must already be 1 to 12, since it indexes the table directly. encodeDates checks that
// before it calls.
int daysInMonth(long long month, long long year)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// Big-endian appends, the file's order.
void push16(std::vector<std::uint8_t>& b, std::int64_t v)
{
    // The vector grows first and the value then goes into its last two bytes. Only the low 16 bits
    // are kept, so signed and unsigned callers share this: -2 is stored as FF FE.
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

// The values of a VARIANT that holds numbers: one for a scalar, every element for an array.
bool numbersOf(const AbifEntry& e, const VARIANT& value, std::vector<double>* out, std::string* error)
{
    if (value.vt & VT_ARRAY) {
        // With VT_BYREF the union holds a pointer to the array pointer, so parray could not be
        // used as it stands.
        if (value.vt & VT_BYREF || !value.parray)
            return fail(error, "The data for tag " + tagText(e) + " is not a usable array");
        const long n = com::arrayLength(value);
        out->reserve(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            VARIANT element;
            VariantInit(&element);
            double d = 0;
            bool ok = com::arrayElement(value, i, &element) && numberOf(element, &d);
            // Cleared before the result is looked at, so an element that owns memory, such as a
            // string, is released on the failure path too. The number is already in `d`.
            VariantClear(&element);
            if (!ok)
                return fail(error, "Element " + std::to_string(i) + " of the data for tag " + tagText(e) +
                                       " is not a number");
            out->push_back(d);
        }
        return true;
    }
    // A scalar counts as a list of one, so a tag of shorts takes 5 and an array holding only 5
    // alike.
    double d = 0;
    if (!numberOf(value, &d))
        return fail(error, "The data for tag " + tagText(e) + " is of VARIANT type " +
                               std::to_string(value.vt) + ", which the tag cannot hold");
    out->push_back(d);
    return true;
}

// A VT_ARRAY of n VARIANT elements, each set in place by fill(element, i): no element is built
// apart and copied in, which is most of what reading a trace costs.
template <class Fill>
bool variantArray(std::size_t n, VARIANT* out, std::string* error, Fill fill)
{
    // `fill` must set both the type and the value of its element. With n = 0 the result is an
    // empty array, not an error.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(n));
    if (!array)
        return fail(error, "The SafeArray Allocation Failed");
    auto* elements = static_cast<VARIANT*>(array->pvData);
    for (std::size_t i = 0; i < n; ++i)
        fill(elements[i], i);
    // VariantInit does not release what `*out` held before, so callers must pass a VARIANT with
    // nothing to free. The new array then belongs to `*out`; when the allocation fails, `*out` is
    // left alone.
    VariantInit(out);
    out->vt = VT_ARRAY;
    out->parray = array;
    return true;
}

// A text for a tag of text elements: length-prefixed, zero-ended or bare.
bool encodeText(const AbifEntry& e, const VARIANT* value, std::vector<std::uint8_t>* bytes,
                std::int32_t* count, std::string* error)
{
    // Texts in the file hold one byte per character.
    std::string text, why;
    // The conversion can fail, and its reason is then reported with the tag's name.
    if (!com::oneByteFromBstr(value->bstrVal, &text, &why))
        return fail(error, "Tag " + tagText(e) + ": " + why);
    // The count is the number of bytes stored, including a length byte or ending zero. "ABC"
    // becomes 03 41 42 43 with count 4, 41 42 43 00 with count 4, or 41 42 43 with count 3.
    switch (e.elementType) {
    case kPString:
        // A longer text is cut to 255 characters without an error, because the length byte cannot
        // express more.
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
        // A text is never parsed as a number, so "12" for a tag of shorts is refused.
        return fail(error, "Tag " + tagText(e) + " of element type " + std::to_string(e.elementType) +
                               " cannot hold a text");
    }
}

// Callers give a date as [month + 256 x day, year]; the file holds year, month, day. Only dates of
// the calendar are written: other readers refuse a file with any other.
bool encodeDates(const AbifEntry& e, const std::vector<double>& values, std::vector<std::uint8_t>* bytes,
                 std::int32_t* count, std::string* error)
{
    // 15 March 2024 arrives as [3843, 2024], since 3 + 256 x 15 = 3843, and is stored as 07 E8 03
    // 0F with count 1.
    const std::size_t n = values.size();
    if (n == 0 || n % 2 != 0)
        return fail(error,
                    "A date for tag " + tagText(e) + " needs two values per date, got " + std::to_string(n));
    for (std::size_t i = 0; i < n; i += 2) {
        long long monthDay = 0, year = 0;
        if (!integerIn(e, i, values[i], 0, 65535, "a month and day", &monthDay, error) ||
            !integerIn(e, i + 1, values[i + 1], 1, 9999, "a year", &year, error))
            return false;
        // The bound of 65535 above makes month and day one byte each: 3843 splits into 3 and 15.
        const long long month = monthDay & 0xFF, day = monthDay >> 8;
        // This has to stand before the day check, which looks the month up in a table of twelve.
        if (month < 1 || month > 12)
            return fail(error, elementText(e, i) + numberText(values[i]) + " holds month " +
                                   std::to_string(month) + ", which is not 1 to 12");
        // 29 February passes for 2024 and is refused for 2023.
        if (day < 1 || day > daysInMonth(month, year))
            return fail(error, elementText(e, i) + numberText(values[i]) + " holds day " +
                                   std::to_string(day) + ", which month " + std::to_string(month) + " of " +
                                   std::to_string(year) + " does not have");
        push16(*bytes, year);
        // month + 256 x day is the little-endian pair month, day.
        bytes->resize(bytes->size() + 2);
        os::storeLE16(os::writableBytesOf(*bytes), bytes->size() - 2, static_cast<std::uint16_t>(monthDay));
    }
    *count = static_cast<std::int32_t>(n / 2);
    return true;
}

// Callers give a time as [hundredths, seconds, minutes, hours]; the file holds them from the hours
// down.
bool encodeTimes(const AbifEntry& e, const std::vector<double>& values, std::vector<std::uint8_t>* bytes,
                 std::int32_t* count, std::string* error)
{
    const std::size_t n = values.size();
    auto pushByte = [&](long long v) { bytes->push_back(static_cast<std::uint8_t>(v)); };
    // 13:45:30.25 arrives as [25, 30, 45, 13] and is stored as 0D 2D 1E 19 with count 1. An
    // incomplete group or an empty list is refused.
    if (n == 0 || n % 4 != 0)
        return fail(error,
                    "A time for tag " + tagText(e) + " needs four values per time, got " + std::to_string(n));
    // Both tables follow the caller's order, hundredths first, so `k` indexes them and the values
    // alike.
    static constexpr long long kLimit[4] = {99, 59, 59, 23};
    static constexpr const char* kPart[4] = {"hundredths of a second", "seconds", "minutes", "an hour"};
    for (std::size_t i = 0; i < n; i += 4)
        for (int k = 3; k >= 0; --k) {
            long long v = 0;
            const std::size_t at = i + static_cast<std::size_t>(k);
            if (!integerIn(e, at, values[at], 0, kLimit[k], kPart[k], &v, error))
                return false;
            pushByte(v);
        }
    *count = static_cast<std::int32_t>(n / 4);
    return true;
}

// Numbers for a tag of number elements, each checked against its element type.
bool encodeNumbers(const AbifEntry& e, const std::vector<double>& values, std::vector<std::uint8_t>* bytes,
                   std::int32_t* count, std::string* error)
{
    // An empty array is accepted by the plain number types and gives no bytes and count 0.
    // Thumbprints, dates and times refuse it, and a length-prefixed string becomes a single length
    // byte of 0.
    const std::size_t n = values.size();
    auto pushByte = [&](long long v) { bytes->push_back(static_cast<std::uint8_t>(v)); };
    auto push16bit = [&](long long v) { push16(*bytes, v); };
    switch (e.elementType) {
    case kByte:
    case kBool:
        if (!integersIn(e, values, 0, 255, "a byte", error, pushByte))
            return false;
        *count = static_cast<std::int32_t>(n);
        return true;
    // -1 and 255 are both stored as FF, and reading returns them as 255.
    case kChar:
        // Characters come as signed or unsigned bytes; either reading of the byte is taken.
        if (!integersIn(e, values, -128, 255, "a character", error, pushByte))
            return false;
        *count = static_cast<std::int32_t>(n);
        return true;
    // Shorts and words use the same two bytes but different ranges: 40000 is refused here and
    // stored as 9C 40 for kWord.
    case kShort:
        if (!integersIn(e, values, -32768, 32767, "a 16-bit integer", error, push16bit))
            return false;
        *count = static_cast<std::int32_t>(n);
        return true;
    case kWord:
        if (!integersIn(e, values, 0, 65535, "an unsigned 16-bit integer", error, push16bit))
            return false;
        *count = static_cast<std::int32_t>(n);
        return true;
    case kLong:
        if (!integersIn(e, values, -2147483648LL, 2147483647LL, "a 32-bit integer", error,
                        [&](long long v) { push32(*bytes, static_cast<std::uint32_t>(v)); }))
            return false;
        *count = static_cast<std::int32_t>(n);
        return true;
    case kFloat:
        for (std::size_t i = 0; i < n; ++i) {
            // Checked before the narrowing, because casting a double beyond the range of float is
            // undefined. A value within the range is rounded to the nearest float or a neighbour.
            if (!std::isfinite(values[i]) || std::fabs(values[i]) > std::numeric_limits<float>::max())
                return fail(error,
                            elementText(e, i) + numberText(values[i]) + " does not fit a 32-bit float");
            push32(*bytes, std::bit_cast<std::uint32_t>(static_cast<float>(values[i])));
        }
        *count = static_cast<std::int32_t>(n);
        return true;
    case kDouble:
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(values[i]))
                return fail(error, elementText(e, i) + numberText(values[i]) + " is not a finite number");
            push64(*bytes, std::bit_cast<std::uint64_t>(values[i]));
        }
        *count = static_cast<std::int32_t>(n);
        return true;
    // One element is ten bytes, so 20 values give 20 bytes and count 2.
    case kThumb:
        if (n == 0 || n % 10 != 0)
            return fail(error, "A thumbprint for tag " + tagText(e) + " needs ten bytes per element, got " +
                                   std::to_string(n));
        if (!integersIn(e, values, 0, 255, "a byte", error, pushByte))
            return false;
        *count = static_cast<std::int32_t>(n / 10);
        return true;
    case kPString: {
        // Values after the first 255 are dropped before the check, so a bad one among them raises
        // no error. The length byte goes in ahead of the values, and the count includes it.
        std::vector<double> kept(values.begin(),
                                 values.begin() + static_cast<std::ptrdiff_t>(std::min(n, kMaxPString)));
        bytes->push_back(static_cast<std::uint8_t>(kept.size()));
        if (!integersIn(e, kept, 0, 255, "a byte", error, pushByte))
            return false;
        *count = static_cast<std::int32_t>(bytes->size());
        return true;
    }
    case kDate:
        return encodeDates(e, values, bytes, count, error);
    case kTime:
        return encodeTimes(e, values, bytes, count, error);
    default:
        return fail(error, "Tag " + tagText(e) + " has element type " + std::to_string(e.elementType) +
                               ", which this server does not write");
    }
}

} // namespace

// Only the entry's name, number and element type are used; its old count and data size play no
// part. When this returns false, `*bytes` may hold a partial result and `*count` may be unset.
bool encodeTagData(const AbifEntry& e, const VARIANT& given, std::vector<std::uint8_t>* bytes,
                   std::int32_t* count, std::string* error)
{
    const VARIANT* value = &given;
    // Scripting callers often pass a variable as a reference to a VARIANT. One such level is
    // followed, no more.
    if (given.vt == (VT_BYREF | VT_VARIANT)) {
        if (!given.pvarVal)
            return fail(error, "The data for tag " + tagText(e) + " is a null reference");
        value = given.pvarVal;
    }
    // The helpers append to the vector, so leftovers from an earlier call would end up in front of
    // the new data.
    bytes->clear();
    // Handled before numbersOf, which would refuse VT_EMPTY as not a number. The -1 also sets it
    // apart from an empty array, whose count is 0.
    if (value->vt == VT_EMPTY) {
        *count = -1;
        return true;
    }
    // Only a BSTR takes the text path. An array of character codes goes through the numbers, even
    // for a text tag.
    if (value->vt == VT_BSTR)
        return encodeText(e, value, bytes, count, error);
    std::vector<double> values;
    if (!numbersOf(e, *value, &values, error))
        return false;
    return encodeNumbers(e, values, bytes, count, error);
}

bool decodeTagData(const AbifEntry& e, std::span<const std::uint8_t> data, VARIANT* out, std::string* error)
{
    const std::span<const std::byte> raw = os::bytesOf(data);
    const std::size_t size = data.size();
    // A negative count is treated as 0, since the cast alone would turn it into a huge one.
    const std::size_t declared = e.count > 0 ? static_cast<std::size_t>(e.count) : 0;
    // The smaller of the declared count and the elements that fit wins, which keeps the reads
    // inside `data`. A count of 10 over 7 bytes of shorts gives 3.
    auto limit = [&](std::size_t width) { return std::min(declared, size / width); };
    auto set = [](VARIANT& v, VARTYPE vt) -> VARIANT& {
        v.vt = vt;
        return v;
    };
    switch (e.elementType) {
    case kShort: {
        const std::size_t n = limit(2);
        // A single short in the data field comes back as a plain VT_I2, not as an array of one.
        // Callers must be ready for both forms.
        if (n == 1 && e.inlineData()) {
            VariantInit(out);
            set(*out, VT_I2).iVal = static_cast<SHORT>(os::loadBE16(raw));
            return true;
        }
        return variantArray(n, out, error, [&](VARIANT& v, std::size_t i) {
            set(v, VT_I2).iVal = static_cast<SHORT>(os::loadBE16(raw, 2 * i));
        });
    }
    // Widened to 32 bits because a VT_I2 would turn 40000 negative.
    case kWord:
        return variantArray(limit(2), out, error, [&](VARIANT& v, std::size_t i) {
            set(v, VT_I4).lVal = os::loadBE16(raw, 2 * i);
        });
    case kLong:
        return variantArray(limit(4), out, error, [&](VARIANT& v, std::size_t i) {
            set(v, VT_I4).lVal = static_cast<std::int32_t>(os::loadBE32(raw, 4 * i));
        });
    case kFloat:
        return variantArray(limit(4), out, error, [&](VARIANT& v, std::size_t i) {
            set(v, VT_R4).fltVal = os::loadBEFloat(raw, 4 * i);
        });
    case kDouble:
        return variantArray(limit(8), out, error, [&](VARIANT& v, std::size_t i) {
            set(v, VT_R8).dblVal = os::loadBEDouble(raw, 8 * i);
        });
    case kDate:
        // Two values per date: [month + 256 x day, year].
        return variantArray(2 * limit(4), out, error, [&](VARIANT& v, std::size_t i) {
            // i / 2 picks the date and i % 2 the half of it. The bytes 07 E8 03 0F give 3843 for i
            // = 0 and 2024 for i = 1, the form encodeDates takes.
            const std::size_t at = 4 * (i / 2);
            set(v, VT_I2).iVal =
                static_cast<SHORT>(i % 2 == 0 ? os::loadLE16(raw, at + 2) : os::loadBE16(raw, at));
        });
    // The index runs backwards within each group of four: i = 5 reads byte 4 + 3 - 1 = 6, the
    // seconds of the second time.
    case kTime:
        // Four values per time, from the hundredths up.
        return variantArray(4 * limit(4), out, error, [&](VARIANT& v, std::size_t i) {
            set(v, VT_UI1).bVal = data[4 * (i / 4) + 3 - i % 4];
        });
    // The entry's count is not consulted. A length byte of 200 over four bytes of data yields
    // three characters, and no data at all yields an empty array.
    case kPString: {
        // The text without its length byte, never beyond the data.
        const std::size_t len = size ? std::min<std::size_t>(data[0], size - 1) : 0;
        return variantArray(len, out, error,
                            [&](VARIANT& v, std::size_t i) { set(v, VT_UI1).bVal = data[1 + i]; });
    }
    // The size of the data alone sets the length here. A zero-ended string keeps its ending zero,
    // and a thumbprint gives ten separate bytes.
    default:
        // Bytes, characters, booleans, thumbprints and types this server does not interpret: the
        // raw bytes.
        return variantArray(size, out, error,
                            [&](VARIANT& v, std::size_t i) { set(v, VT_UI1).bVal = data[i]; });
    }
}

} // namespace ruvex
