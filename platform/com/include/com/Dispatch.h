// Dispatch.h -- late-bound calls by name: IDispatch, the type record that describes an interface's
// members once (names, dispatch ids, argument names and types), and the implementation of IDispatch
// over that record that every dual interface shares.
#pragma once

#include <com/Unknown.h>
#include <com/Variant.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using DISPID = LONG;
using MEMBERID = DISPID;
using LCID = DWORD;
using UINT = unsigned int;
using WORD = std::uint16_t;
using LPOLESTR = OLECHAR*;

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr MEMBERID MEMBERID_NIL = -1;

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006u);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000Eu);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHResult(0x8002802Bu);

// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00020401-0000-0000-C000-000000000046}
inline constexpr IID IID_ITypeInfo{0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

/// The arguments of a late-bound call: rgvarg holds them in reverse order (the last argument
/// first); the first cNamedArgs of them are the named ones, whose parameter ids are in
/// rgdispidNamedArgs.
struct DISPPARAMS {
    VARIANTARG* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

/// What a failing member reported, for a caller that asked for it (the strings are the caller's to
/// free).
struct EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    DWORD dwHelpContext = 0;
    void* pvReserved = nullptr;
    void* pfnDeferredFillIn = nullptr;
    HRESULT scode = 0;
};

namespace com {
struct TypeRecord;
}

/// The description of one interface, as GetTypeInfo hands it out.
struct ITypeInfo : IUnknown {
    static constexpr const IID& iid() { return IID_ITypeInfo; }
    /// Member and parameter ids of names (see IDispatch::GetIDsOfNames).
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
    /// The member's name, then its parameters' names; at most maxNames, *count receives how many.
    /// TYPE_E_ELEMENTNOTFOUND for an unknown id.
    virtual HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) = 0;
    /// MEMBERID_NIL: the interface's name and description; else the member's name (no description).
    /// Any out pointer may be null.
    virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext,
                                     BSTR* helpFile) = 0;
    /// The whole record (it lives as long as the program).
    virtual const com::TypeRecord& record() = 0;
};

/// Calls by name and dispatch id, with arguments in VARIANTs.
struct IDispatch : IUnknown {
    static constexpr const IID& iid() { return IID_IDispatch; }
    /// Lets com::Object answer for IDispatch on every interface derived from it.
    static constexpr const IID& dispatchIid() { return IID_IDispatch; }
    /// 1: type information is available.
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    /// The interface's type information (index 0 only: DISP_E_BADINDEX otherwise).
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    /// names[0] is a member (matched without regard to case), the others its parameters; ids get
    /// the member's dispatch id and the parameters' positions. DISP_E_UNKNOWNNAME when any name is
    /// unknown (its id is DISPID_UNKNOWN, the others are still filled).
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    /// Calls a member. Every argument is checked against the member's record before the call:
    /// DISP_E_MEMBERNOTFOUND (no member of that id and kind), DISP_E_BADPARAMCOUNT, DISP_E_PARAMNOTFOUND
    /// (a named argument the member lacks), DISP_E_TYPEMISMATCH (a value of another type, a fraction
    /// for an integer, a value for an out parameter) and DISP_E_OVERFLOW (a number beyond the
    /// parameter's range), the last three with the argument's index in rgvarg in *argErr. A member
    /// that fails gives DISP_E_EXCEPTION with its code and texts in *excepInfo when one is given,
    /// else its own code.
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) = 0;
};

namespace com {

/// Calls one member of an interface on an object with its arguments in parameter order, each a
/// VARIANT of the parameter's declared type (VT_BYREF | type for a pointer parameter).
using DispatchCall = HRESULT (*)(IDispatch* self, VARIANT* args);

struct ParamRecord {
    std::string name;
    VARTYPE type = VT_EMPTY; // VT_I1, VT_UI1, VT_I2, VT_I4, VT_BSTR, or VT_BYREF | one of those or VT_VARIANT
    bool out = false; // receives a value: the caller must pass a reference
    bool retval = false; // a property's value, returned in Invoke's result
};

enum class MemberKind : WORD {
    Method = DISPATCH_METHOD,
    PropertyGet = DISPATCH_PROPERTYGET,
    PropertyPut = DISPATCH_PROPERTYPUT,
};

struct MemberRecord {
    DISPID id = 0;
    std::string name;
    MemberKind kind = MemberKind::Method;
    std::vector<ParamRecord> params;
    DispatchCall call = nullptr;
};

/// The type library an interface belongs to.
struct TypeLibraryRecord {
    GUID guid;
    std::string name; // "RUVEXLib"
    std::string description; // "RUVEX 1.0 Type Library"
    WORD major = 1;
    WORD minor = 0;
};

struct TypeRecord {
    IID iid;
    std::string name; // "IRuvexFiles"
    std::string description; // "IRuvexFiles Interface"
    TypeLibraryRecord library;
    std::vector<MemberRecord> members;

    /// The member of this dispatch id and kind (a property has a get and a put of one id); null when
    /// there is none.
    const MemberRecord* find(DISPID id, MemberKind kind) const;
};

/// A parameter's name as a record lists it; out("bRet") marks a parameter that receives a value.
struct ParamName {
    ParamName(const char* text) : name(text) { }
    std::string name;
    bool out = false;
};
inline ParamName out(const char* name)
{
    ParamName p(name);
    p.out = true;
    return p;
}

namespace detail {

template <class T>
struct ArgType;
template <>
struct ArgType<LONG> {
    static constexpr VARTYPE vt = VT_I4;
    static LONG get(VARIANT& v) { return v.lVal; }
};
template <>
struct ArgType<SHORT> {
    static constexpr VARTYPE vt = VT_I2;
    static SHORT get(VARIANT& v) { return v.iVal; }
};
template <>
struct ArgType<char> {
    static constexpr VARTYPE vt = VT_I1;
    static char get(VARIANT& v) { return v.cVal; }
};
template <>
struct ArgType<unsigned char> {
    static constexpr VARTYPE vt = VT_UI1;
    static unsigned char get(VARIANT& v) { return v.bVal; }
};
template <>
struct ArgType<BSTR> {
    static constexpr VARTYPE vt = VT_BSTR;
    static BSTR get(VARIANT& v) { return v.bstrVal; }
};
template <>
struct ArgType<LONG*> {
    static constexpr VARTYPE vt = VT_BYREF | VT_I4;
    static LONG* get(VARIANT& v) { return v.plVal; }
};
template <>
struct ArgType<SHORT*> {
    static constexpr VARTYPE vt = VT_BYREF | VT_I2;
    static SHORT* get(VARIANT& v) { return v.piVal; }
};
template <>
struct ArgType<unsigned char*> {
    static constexpr VARTYPE vt = VT_BYREF | VT_UI1;
    static unsigned char* get(VARIANT& v) { return v.pbVal; }
};
template <>
struct ArgType<BSTR*> {
    static constexpr VARTYPE vt = VT_BYREF | VT_BSTR;
    static BSTR* get(VARIANT& v) { return v.pbstrVal; }
};
template <>
struct ArgType<VARIANT*> {
    static constexpr VARTYPE vt = VT_BYREF | VT_VARIANT;
    static VARIANT* get(VARIANT& v) { return v.pvarVal; }
};

template <auto Method>
struct Call;
template <class I, class... A, HRESULT (I::*Method)(A...)>
struct Call<Method> {
    static constexpr VARTYPE types[sizeof...(A) + 1] = {ArgType<A>::vt..., VT_EMPTY};
    static constexpr std::size_t count = sizeof...(A);
    static HRESULT call(IDispatch* self, VARIANT* args)
    {
        return callWith(static_cast<I*>(self), args, std::index_sequence_for<A...>{});
    }
    template <std::size_t... k>
    static HRESULT callWith(I* object, [[maybe_unused]] VARIANT* args, std::index_sequence<k...>)
    {
        return (object->*Method)(ArgType<A>::get(args[k])...);
    }
};

MemberRecord makeMember(DISPID id, const char* name, MemberKind kind, std::initializer_list<ParamName> names,
                        const VARTYPE* types, std::size_t count, DispatchCall call);

} // namespace detail

/// The record of a method; the argument types come from its signature, the names from the list (one
/// per parameter).
template <auto Method>
MemberRecord method(DISPID id, const char* name, std::initializer_list<ParamName> params)
{
    using C = detail::Call<Method>;
    return detail::makeMember(id, name, MemberKind::Method, params, C::types, C::count, &C::call);
}
/// A property's get accessor: its one parameter is the value, returned in Invoke's result.
template <auto Method>
MemberRecord propertyGet(DISPID id, const char* name)
{
    using C = detail::Call<Method>;
    return detail::makeMember(id, name, MemberKind::PropertyGet, {"pVal"}, C::types, C::count, &C::call);
}
/// A property's put accessor: its one parameter is the new value.
template <auto Method>
MemberRecord propertyPut(DISPID id, const char* name, const char* param)
{
    using C = detail::Call<Method>;
    return detail::makeMember(id, name, MemberKind::PropertyPut, {param}, C::types, C::count, &C::call);
}

/// IDispatch's calls over a record, for implementations of dual interfaces.
HRESULT dispatchGetTypeInfo(const TypeRecord& record, UINT index, ITypeInfo** info);
HRESULT dispatchGetIDsOfNames(const TypeRecord& record, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* ids);
HRESULT dispatchInvoke(const TypeRecord& record, IDispatch* self, DISPID id, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

/// Implements IDispatch for a dual interface I, which declares `static const com::TypeRecord&
/// typeRecord()`. A server's class derives from com::Object<com::DualInterface<I>, ...>.
template <class I>
class DualInterface : public I {
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override
    {
        return dispatchGetTypeInfo(I::typeRecord(), index, info);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return dispatchGetIDsOfNames(I::typeRecord(), riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override
    {
        return dispatchInvoke(I::typeRecord(), this, id, riid, flags, params, result, excepInfo, argErr);
    }
};

} // namespace com
