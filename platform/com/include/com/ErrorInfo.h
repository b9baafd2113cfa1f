// ErrorInfo.h -- the per-thread error information that a failing method leaves for its caller.
#pragma once

#include <com/Bstr.h>
#include <com/Unknown.h>

#include <exception>
#include <new>
#include <string_view>

// {1CF2B120-547D-101B-8E65-08002B2BD119}
inline constexpr IID IID_IErrorInfo{
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

/// What a failing method reported: the interface it failed on, the class as source, and the text.
struct IErrorInfo : IUnknown {
    static constexpr const IID& iid() { return IID_IErrorInfo; }
    virtual HRESULT GetGUID(GUID* guid) = 0;
    /// The source: the class identifier's registry text.
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
};

/// Replaces the calling thread's error information (null clears it); the thread takes a reference.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
/// Hands the thread's error information to the caller (with its reference) and clears it; S_FALSE
/// and null when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

namespace com {

/// Sets the thread's error information to text from the class clsid on interface iid and returns
/// hr, so a method can end with `return com::reportError(...)`.
HRESULT reportError(REFCLSID clsid, REFIID iid, HRESULT hr, std::string_view text);
/// Runs a method body so that no exception leaves the object: running out of memory becomes
/// E_OUTOFMEMORY, any other exception E_FAIL, each with its text in the error information.
template <class Body>
HRESULT guarded(REFCLSID clsid, REFIID iid, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return reportError(clsid, iid, E_OUTOFMEMORY, "Not enough memory");
    } catch (const std::exception& e) {
        return reportError(clsid, iid, E_FAIL, e.what());
    } catch (...) {
        return reportError(clsid, iid, E_FAIL, "Unexpected failure");
    }
}

/// The description of the thread's error information (taking it, as GetErrorInfo does); empty when
/// there is none.
std::string takeErrorText();

} // namespace com
