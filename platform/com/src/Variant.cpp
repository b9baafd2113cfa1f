// Variant.cpp -- VARIANT life cycle and element access to arrays held in VARIANTs.
#include <com/Variant.h>

#include <os/Numbers.h>

#include <cstring>

// Manages what a VARIANT owns and reads values out of it. The bits of vt decide ownership: a BSTR
// or an array held directly is freed on clearing and duplicated on copying, while anything marked
// VT_BYREF belongs to someone else and only its pointer is carried along. Copying and clearing
// recurse through the array functions, so arrays of VARIANTs may nest. A VARIANT has to be
// initialised before it is cleared or used as the target of a copy, since both read its old type.
void VariantInit(VARIANT* v)
{
    if (!v)
        return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->reserved_ = 0;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            if (v->parray)
                SafeArrayDestroy(v->parray);
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        }
    }
    // Resetting to VT_EMPTY drops the freed pointer, so a second clear does nothing.
    VariantInit(v);
    return S_OK;
}

static SAFEARRAY* copyArray(SAFEARRAY* src)
{
    // Passing the source's bound keeps its lower bound as well as its length.
    SAFEARRAY* dst = SafeArrayCreate(src->vt, 1, src->rgsabound);
    if (!dst)
        return nullptr;
    ULONG n = src->rgsabound[0].cElements;
    if (src->vt == VT_VARIANT) {
        for (ULONG i = 0; i < n; ++i)
            if (FAILED(VariantCopy(static_cast<VARIANT*>(dst->pvData) + i,
                                   static_cast<VARIANT*>(src->pvData) + i))) {
                // Slots not reached yet are still empty, so destroying the half-filled array
                // releases just the copies made so far. The same holds for the null slots of a
                // BSTR array.
                SafeArrayDestroy(dst);
                return nullptr;
            }
    } else if (src->vt == VT_BSTR) {
        for (ULONG i = 0; i < n; ++i) {
            BSTR s = static_cast<BSTR*>(src->pvData)[i];
            // A null string stays null and is not taken for a failed allocation.
            if (s && !(static_cast<BSTR*>(dst->pvData)[i] = SysAllocStringLen(s, SysStringLen(s)))) {
                SafeArrayDestroy(dst);
                return nullptr;
            }
        }
    } else {
        std::memcpy(dst->pvData, src->pvData, std::size_t(n) * src->cbElements);
    }
    return dst;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    // The new value is completed in a local before dest is touched. A failed allocation therefore
    // leaves dest unchanged, and src may even be an element of the array that clearing dest
    // destroys.
    VARIANT copy = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            copy.parray = src->parray ? copyArray(src->parray) : nullptr;
            if (src->parray && !copy.parray)
                return E_OUTOFMEMORY;
        } else if (src->vt == VT_BSTR && src->bstrVal) {
            copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        }
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

namespace com {

long arrayLength(const VARIANT& array)
{
    if (!(array.vt & VT_ARRAY) || (array.vt & VT_BYREF) || !array.parray)
        return 0;
    return static_cast<long>(array.parray->rgsabound[0].cElements);
}

bool arrayElement(const VARIANT& array, long i, VARIANT* out)
{
    // arrayLength is 0 for anything but a directly held, non-null array, so this check also
    // refuses scalars. out is left untouched on refusal.
    if (!out || i < 0 || i >= arrayLength(array))
        return false;
    SAFEARRAY* a = array.parray;
    // i counts from zero whatever the array's lower bound: with lower bound 1, i = 2 reads index
    // 3.
    LONG index = static_cast<LONG>(a->rgsabound[0].lLbound + i);
    if (a->vt == VT_VARIANT)
        return SUCCEEDED(SafeArrayGetElement(a, &index, out));
    VariantInit(out);
    if (a->vt == VT_BSTR) {
        out->vt = VT_BSTR;
        return SUCCEEDED(SafeArrayGetElement(a, &index, &out->bstrVal));
    }
    // A plain element is copied over the start of the value field, which VariantInit has zeroed,
    // so a narrow type leaves no stale bytes behind it.
    out->vt = a->vt;
    return SUCCEEDED(SafeArrayGetElement(a, &index, &out->reserved_));
}

} // namespace com

namespace com {

std::optional<std::string> variantText(const VARIANT& v)
{
    // The whole vt is compared, so a type combined with VT_ARRAY or VT_BYREF matches no case and
    // has no text.
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return std::string();
    case VT_BSTR:
        return fromBstr(v.bstrVal);
    case VT_BOOL:
        return std::string(v.boolVal ? "True" : "False");
    case VT_I1:
        return std::to_string(static_cast<int>(v.cVal));
    case VT_UI1:
        return std::to_string(static_cast<unsigned>(v.bVal));
    case VT_I2:
        return std::to_string(v.iVal);
    case VT_UI2:
        return std::to_string(v.uiVal);
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_UI4:
        return std::to_string(v.ulVal);
    case VT_R4:
        // Seven significant digits hide the noise of widening a float: 0.1f prints as 0.1, not
        // 0.100000001490116.
        return os::format("%.7g", static_cast<double>(v.fltVal));
    case VT_R8:
        return os::format("%.15g", v.dblVal);
    default:
        return std::nullopt;
    }
}

} // namespace com
