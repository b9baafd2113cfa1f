// SafeArray.cpp -- one-dimensional SAFEARRAYs of plain values, BSTRs and VARIANTs.
#include <com/SafeArray.h>

#include <com/Bstr.h>
#include <com/VariantValue.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Builds one-dimensional arrays whose descriptor and data block are separate allocations, and
// moves elements in and out by copy. The element type fixed at creation decides everything later:
// the slot size, whether a copy is deep, and what destruction has to free. Put and get turn the
// caller's index into a byte offset through one shared bounds check. Direct access to the data
// raises a lock count, and an array can be destroyed only once that count is back to zero.
ULONG elementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_R8:
        return 8;
    case VT_UI1:
        return 1;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

bool offsetOf(SAFEARRAY* a, const LONG* index, std::size_t* offset)
{
    if (!a || !index)
        return false;
    // The subtraction is done in 64 bits because a LONG could overflow with a far negative lower
    // bound. With lower bound 1 and 3 elements, index 3 gives 2 and passes, while index 0 gives -1
    // and index 4 gives 3, both refused.
    long long i = static_cast<long long>(*index) - a->rgsabound[0].lLbound;
    if (i < 0 || i >= static_cast<long long>(a->rgsabound[0].cElements))
        return false;
    *offset = static_cast<std::size_t>(i) * a->cbElements;
    return true;
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, USHORT cDims, const SAFEARRAYBOUND* bounds)
{
    ULONG size = elementSize(vt);
    // An element type without a known size comes back as 0 and must be refused here, before the
    // limit check below divides by it.
    if (cDims != 1 || !bounds || size == 0)
        return nullptr;
    // Arrays stay well below what a 32-bit count of bytes can address.
    if (bounds[0].cElements > 0x7FFFFFFFu / size)
        return nullptr;
    auto* a = new (std::nothrow) SAFEARRAY;
    if (!a)
        return nullptr;
    a->vt = vt;
    a->cbElements = size;
    a->rgsabound[0] = bounds[0];
    std::size_t bytes = std::size_t(bounds[0].cElements) * size;
    // An empty array still asks for one byte, since calloc may return null for zero bytes and that
    // would look like a failure. The zero fill matters too: BSTR slots start as null, so
    // destroying or overwriting an unused slot is harmless.
    a->pvData = std::calloc(bytes ? bytes : 1, 1);
    if (!a->pvData) {
        delete a;
        return nullptr;
    }
    // VARIANT slots are constructed in place, so that a later VariantCopy into a slot or
    // VariantClear of it finds a proper object.
    if (vt == VT_VARIANT)
        for (ULONG i = 0; i < bounds[0].cElements; ++i)
            new (static_cast<VARIANT*>(a->pvData) + i) VARIANT();
    return a;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count)
{
    SAFEARRAYBOUND bound{count, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* a)
{
    if (!a)
        return E_INVALIDARG;
    // A non-zero count means that a caller still holds the data pointer, so nothing is freed and
    // the array stays usable.
    if (a->cLocks)
        return DISP_E_ARRAYISLOCKED;
    ULONG n = a->rgsabound[0].cElements;
    if (a->vt == VT_VARIANT)
        for (ULONG i = 0; i < n; ++i)
            VariantClear(static_cast<VARIANT*>(a->pvData) + i);
    else if (a->vt == VT_BSTR)
        for (ULONG i = 0; i < n; ++i)
            SysFreeString(static_cast<BSTR*>(a->pvData)[i]);
    std::free(a->pvData);
    delete a;
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* a, const LONG* index, const void* value)
{
    std::size_t offset;
    if (!a || !value)
        return E_INVALIDARG;
    if (!offsetOf(a, index, &offset))
        return DISP_E_BADINDEX;
    char* slot = static_cast<char*>(a->pvData) + offset;
    // VariantCopy also releases what the slot held before.
    if (a->vt == VT_VARIANT)
        return VariantCopy(reinterpret_cast<VARIANT*>(slot), static_cast<const VARIANT*>(value));
    if (a->vt == VT_BSTR) {
        // For a BSTR array, value is the BSTR itself and not a pointer to one, unlike every other
        // element type. SafeArrayGetElement does take a pointer to a BSTR.
        BSTR src = const_cast<BSTR>(static_cast<const OLECHAR*>(value));
        BSTR copy = SysAllocStringLen(src, SysStringLen(src));
        if (!copy)
            return E_OUTOFMEMORY;
        BSTR* dst = reinterpret_cast<BSTR*>(slot);
        // The old string goes only after the copy has succeeded, so running out of memory leaves
        // the slot as it was.
        SysFreeString(*dst);
        *dst = copy;
        return S_OK;
    }
    std::memcpy(slot, value, a->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* a, const LONG* index, void* value)
{
    std::size_t offset;
    if (!a || !value)
        return E_INVALIDARG;
    if (!offsetOf(a, index, &offset))
        return DISP_E_BADINDEX;
    char* slot = static_cast<char*>(a->pvData) + offset;
    if (a->vt == VT_VARIANT) {
        auto* out = static_cast<VARIANT*>(value);
        // The caller's VARIANT may be uninitialised, and VariantCopy would otherwise clear it
        // according to a random type. Whatever it owned before is therefore not released here.
        VariantInit(out);
        return VariantCopy(out, reinterpret_cast<VARIANT*>(slot));
    }
    if (a->vt == VT_BSTR) {
        // The caller receives its own copy and has to free it; a null slot is handed out as null.
        BSTR src = *reinterpret_cast<BSTR*>(slot);
        *static_cast<BSTR*>(value) = src ? SysAllocStringLen(src, SysStringLen(src)) : nullptr;
        return S_OK;
    }
    std::memcpy(value, slot, a->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* a, unsigned dim, LONG* bound)
{
    if (!a || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = a->rgsabound[0].lLbound;
    return S_OK;
}

// The upper bound is inclusive: lower bound 1 with 3 elements gives 3, and an empty array gives
// one less than its lower bound.
HRESULT SafeArrayGetUBound(SAFEARRAY* a, unsigned dim, LONG* bound)
{
    if (!a || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound =
        static_cast<LONG>(static_cast<long long>(a->rgsabound[0].lLbound) + a->rgsabound[0].cElements - 1);
    return S_OK;
}

unsigned SafeArrayGetDim(SAFEARRAY* a)
{
    return a ? a->cDims : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* a, VARTYPE* vt)
{
    if (!a || !vt)
        return E_INVALIDARG;
    *vt = a->vt;
    return S_OK;
}

// Each successful call needs one SafeArrayUnaccessData, because the locks are counted.
HRESULT SafeArrayAccessData(SAFEARRAY* a, void** data)
{
    if (!a || !data)
        return E_INVALIDARG;
    ++a->cLocks;
    *data = a->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* a)
{
    if (!a)
        return E_INVALIDARG;
    if (a->cLocks == 0)
        return E_UNEXPECTED;
    --a->cLocks;
    return S_OK;
}
