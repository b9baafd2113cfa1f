// LateBound.h -- (tests only) calls an object's members by name through IDispatch, as a scripting
// client that knows nothing but the names would.
#pragma once

#include <com/Dispatch.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testkit {

/// A VARIANT that refers to the caller's storage (VT_BYREF | vt).
template <class T>
VARIANT byRef(VARTYPE vt, T* target)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | vt;
    v.plVal = reinterpret_cast<LONG*>(target);
    return v;
}

inline VARIANT longValue(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

class LateBound {
public:
    explicit LateBound(IUnknown* object)
    {
        EXPECT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_dispatch)), S_OK);
    }
    ~LateBound()
    {
        if (m_dispatch)
            m_dispatch->Release();
    }
    LateBound(const LateBound&) = delete;
    LateBound& operator=(const LateBound&) = delete;

    /// The member's dispatch id; DISPID_UNKNOWN when the object does not know the name.
    DISPID id(const std::string& name)
    {
        std::wstring wide(name.begin(), name.end());
        LPOLESTR names[] = {wide.data()};
        DISPID id = DISPID_UNKNOWN;
        m_dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
        return id;
    }
    /// Calls the member with the arguments in natural order; the VARIANTs are handed over (cleared
    /// afterwards). A property put passes its value as the named argument DISPID_PROPERTYPUT.
    HRESULT call(const std::string& name, std::vector<VARIANT> args, WORD flags = DISPATCH_METHOD,
                 VARIANT* result = nullptr)
    {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID put = DISPID_PROPERTYPUT;
        const bool isPut = flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), isPut ? &put : nullptr, static_cast<UINT>(reversed.size()),
                          isPut ? 1u : 0u};
        argErr = 99;
        const HRESULT hr =
            m_dispatch->Invoke(id(name), GUID_NULL, 0, flags, &params, result, nullptr, &argErr);
        for (VARIANT& v : reversed)
            VariantClear(&v);
        return hr;
    }
    UINT argErr = 99;

private:
    IDispatch* m_dispatch = nullptr;
};

} // namespace testkit
