// Variant.h -- the tagged value that the object interfaces pass data in.
#pragma once

#include <com/Bstr.h>
#include <com/SafeArray.h>
#include <com/VariantValue.h>

#include <optional>
#include <string>

namespace com {

/// Owns one VARIANT; cleared on destruction.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    explicit Variant(SHORT value)
    {
        vt = VT_I2;
        iVal = value;
    }
    explicit Variant(std::string_view text)
    {
        vt = VT_BSTR;
        bstrVal = toBstr(text);
    }
    ~Variant() { VariantClear(this); }
    Variant(const Variant& other) : VARIANT() { VariantCopy(this, &other); }
    Variant& operator=(const Variant& other)
    {
        if (this != &other)
            VariantCopy(this, &other);
        return *this;
    }
};

/// The text of a plain value, as converting it to a string gives it: text as it is (UTF-8),
/// integers in decimal, 4-byte floats to 7 and 8-byte floats to 15 significant digits with "." as
/// the decimal point whatever the locale, Booleans "True" or "False", empty and null "". Nothing
/// for arrays, errors, nested and by-reference values.
std::optional<std::string> variantText(const VARIANT& v);

/// Element i of a one-dimensional array in a VARIANT as a VARIANT of its own (works for arrays of
/// VARIANTs and of plain element types); false when out of range or not an array.
bool arrayElement(const VARIANT& array, long i, VARIANT* out);
/// Number of elements of a one-dimensional array in a VARIANT (0 when it is not an array).
long arrayLength(const VARIANT& array);

} // namespace com
