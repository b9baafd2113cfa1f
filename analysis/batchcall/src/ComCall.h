// ComCall.h -- calls into the trace-file servers: a failure code becomes an exception that the
// export catches, and its text is the one the log shows.
#pragma once

#include <com/ClassRegistry.h>
#include <com/Types.h>

#include <string>

namespace batchcall {

/// A failed server call.
struct ComError {
    HRESULT code;
};

/// Throws ComError for a failure code.
inline void Check(HRESULT hr)
{
    if (FAILED(hr))
        throw ComError{hr};
}

/// The text of a result code: the system's message without its final CR LF, else
/// "IDispatch error #n" for interface codes, else "Unknown error 0x...".
std::string ComErrorText(HRESULT code);
/// The reason of a failed server call for a report: the code's text, then the description the
/// server left for this thread, when it left one (taking it).
std::string ComFailureText(HRESULT code);

/// An interface of a new server object, created through its IUnknown and made running as a
/// local-server-capable class is; null when the class or the interface is missing.
template <class Interface>
Interface* CreateServer(REFCLSID clsid)
{
    OleInitialize(nullptr);
    IUnknown* unknown = nullptr;
    if (FAILED(
            CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown))) ||
        !unknown)
        return nullptr;
    Interface* out = nullptr;
    if (FAILED(OleRun(unknown)) ||
        FAILED(unknown->QueryInterface(Interface::iid(), reinterpret_cast<void**>(&out))))
        out = nullptr;
    unknown->Release();
    return out;
}

/// Releases a server object when the export ends, however it ends.
template <class Interface>
class ServerRef {
public:
    explicit ServerRef(Interface* p) : m_p(p) { }
    ~ServerRef()
    {
        if (m_p)
            m_p->Release();
    }
    ServerRef(const ServerRef&) = delete;
    ServerRef& operator=(const ServerRef&) = delete;
    explicit operator bool() const { return m_p != nullptr; }
    /// The object; an empty reference raises the invalid-pointer error at its first use.
    Interface* operator->() const
    {
        if (!m_p)
            throw ComError{E_POINTER};
        return m_p;
    }

private:
    Interface* m_p;
};

} // namespace batchcall
