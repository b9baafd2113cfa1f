// SafeArray.h -- one-dimensional self-describing arrays as the object interfaces pass them inside
// VARIANTs.
#pragma once

#include <com/Types.h>

struct SAFEARRAYBOUND {
    ULONG cElements = 0;
    LONG lLbound = 0;
};

/// Only one dimension is supported. Elements are owned by the array: destroying it clears VARIANT
/// elements and frees BSTR elements.
struct SAFEARRAY {
    USHORT cDims = 1;
    USHORT fFeatures = 0;
    ULONG cbElements = 0;
    ULONG cLocks = 0;
    void* pvData = nullptr;
    SAFEARRAYBOUND rgsabound[1];
    VARTYPE vt = 0;
};

/// Creates an array of cDims == 1 dimension of elements of type vt (VT_I2, VT_UI1, VT_I4, VT_R4,
/// VT_R8, VT_BSTR, VT_VARIANT), zero-filled; null for other types, other dimensions or no memory.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, USHORT cDims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
/// Frees the array and its elements. E_INVALIDARG for null, DISP_E_ARRAYISLOCKED while accessed.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
/// Copies *value in (a VARIANT or BSTR element is deep-copied). DISP_E_BADINDEX outside the bounds.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const void* value);
/// Copies the element out (a VARIANT or BSTR element as a new copy the caller frees).
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, void* value);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, unsigned dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, unsigned dim, LONG* bound);
unsigned SafeArrayGetDim(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
