// VariantValue.h -- the tagged value itself and its life cycle, apart from the owning class and the
// array helpers: arrays hold such values, and a value may hold an array.
#pragma once

#include <com/Bstr.h>
#include <com/Types.h>

#include <cstdint>

struct SAFEARRAY;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

/// vt says which member holds the value. VT_ARRAY with no element type bits is taken as an array
/// whose element type the SAFEARRAY itself records (callers pass arrays of VARIANTs that way).
struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    std::uint16_t wReserved1 = 0, wReserved2 = 0, wReserved3 = 0;
    union {
        LONG lVal;
        BYTE bVal;
        char cVal;
        SHORT iVal;
        USHORT uiVal;
        ULONG ulVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        SAFEARRAY* parray;
        VARIANT* pvarVal;
        // By-reference values (vt is VT_BYREF | the type): the caller's storage.
        LONG* plVal;
        SHORT* piVal;
        BYTE* pbVal;
        char* pcVal;
        BSTR* pbstrVal;
        std::int64_t reserved_ = 0;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
/// Frees what the VARIANT owns (BSTR, SAFEARRAY) and sets it to VT_EMPTY; by-reference values are
/// not freed.
HRESULT VariantClear(VARIANT* v);
/// Clears dest and deep-copies src into it.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
