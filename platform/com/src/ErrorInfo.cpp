// ErrorInfo.cpp -- the per-thread error information object and its slot.
#include <com/ErrorInfo.h>

#include <new>

namespace {

// Keeps one error object per thread, carrying a failure's text beside its HRESULT. reportError
// creates the object and stores it through SetErrorInfo; GetErrorInfo moves it out, so each report
// is read at most once, by takeErrorText or another caller on the same thread.
class ErrorInfo final : public com::Object<IErrorInfo> {
public:
    ErrorInfo(REFGUID iid, std::string source, std::string text)
        : m_iid(iid), m_source(std::move(source)), m_text(std::move(text))
    { }
    HRESULT GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_POINTER;
        *guid = m_iid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return give(m_source, source); }
    HRESULT GetDescription(BSTR* description) override { return give(m_text, description); }

private:
    // Each call allocates a new string, which the caller must free.
    static HRESULT give(const std::string& text, BSTR* out)
    {
        if (!out)
            return E_POINTER;
        *out = com::toBstr(text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    GUID m_iid;
    std::string m_source;
    std::string m_text;
};

// The slot releases what it holds when the thread ends.
struct Slot {
    IErrorInfo* info = nullptr;
    ~Slot()
    {
        if (info)
            info->Release();
    }
};
thread_local Slot t_slot;

} // namespace

HRESULT SetErrorInfo(ULONG, IErrorInfo* info)
{
    // The new object is retained before the old one is released, so storing the object already in
    // the slot cannot destroy it. Null just empties the slot.
    if (info)
        info->AddRef();
    if (t_slot.info)
        t_slot.info->Release();
    t_slot.info = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = t_slot.info;
    // The slot's reference passes to the caller, hence no AddRef here.
    t_slot.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

namespace com {

HRESULT reportError(REFCLSID clsid, REFIID iid, HRESULT hr, std::string_view text)
{
    // If allocation fails, hr is still returned and the slot keeps its earlier content.
    auto* info = new (std::nothrow) ErrorInfo(iid, guidText(clsid), std::string(text));
    if (info) {
        info->AddRef();
        SetErrorInfo(0, info);
        // The slot now holds its own reference.
        info->Release();
    }
    return hr;
}

std::string takeErrorText()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {};
    BSTR text = nullptr;
    info->GetDescription(&text);
    info->Release();
    std::string out = fromBstr(text);
    SysFreeString(text);
    return out;
}

} // namespace com
